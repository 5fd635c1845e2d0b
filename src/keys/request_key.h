#pragma once

#include "components/key_request.h"

#include <optional>

/// Answers a key-block request from what the record holds, from the key server, or by asking the user.
namespace velkarn {

namespace key_server {
class Client;
}

struct KeyRequestContext {
    /// When given, the first new key that the user chooses is kept here and serves later requests unasked.
    std::optional<KeyMaterial>* new_key = nullptr;
    /// The program's own client when null.
    key_server::Client* server = nullptr;
    /// Nothing at hand and no server answers for the user.
    bool ask_user = false;
    /// key_rights bits. A key from the server that lacks any of them does not end the search: the user's own
    /// material may be an alternative with more rights.
    std::uint8_t required_rights = 0;
};

/// Fills the record, and returns the answer (key_answer, or the kind bits) that it also writes into the
/// identifier. Cached passwords and the key file in `key_name` are used before anybody is asked; a new key is
/// made of them, so clear the passwords that an earlier request left. Throws for a damaged key block, a
/// missing component and when there is nobody to ask; other failures are answers. A new key may be deferred
/// (KeyRequest::may_defer), and the answer and the identifier are then left for it.
std::uint8_t RequestKeyMaterial(KeyRequest& request, const KeyRequestContext& context = {});

/// The two halves of RequestKeyMaterial: for an existing key block and for a new one.
std::uint8_t AskKeyMaterial(KeyRequest& request, const KeyRequestContext& context);
std::uint8_t AskKeyMaterialWithCellarin(KeyRequest& request, const KeyRequestContext& context);

/// Throws the error that a failed answer stands for; does nothing for any other.
void ThrowKeyRequestError(std::uint8_t answer);
/// Also throws user_abort for a cancelled one.
void RequireKeyAnswer(std::uint8_t answer);

/// Runs `then` at once, or, when the answer has been deferred, once it has come.
void AndThen(KeyRequest& request, std::function<void(KeyRequest&)> then);

/// Runs the part of a request that involves the user, and turns its errors into answers.
std::uint8_t AnswerOf(const std::function<std::uint8_t()>& prompt);

} // namespace velkarn
