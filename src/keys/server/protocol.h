#pragma once

#include "components/key_request.h"

#include <optional>
#include <string>

/// What the key server and its clients agree on.
///
/// A client binds the datagram socket WindowPath(), sends its 16-byte request to AuthorizerPath() and
/// receives the server's 8-byte answer. It then connects to the packet socket PipePath(), where each request
/// gets one reply.
namespace velkarn::key_server {

/// The named mutex that the server holds while it runs.
inline constexpr const char* kServerMutex = "CELLARIN_ACTIVE_MUTEX";
inline constexpr const char* kServerProgram = "Cellarin";

inline constexpr std::size_t kMaxMessageSize = 65064;
inline constexpr std::size_t kMaxStoredBlockSize = 65000;
inline constexpr int kHandshakeTimeoutMs = 1000;
inline constexpr int kConnectTimeoutMs = 15000;

std::string AuthorizerPath();

/// Both halves together are the secret of a session.
struct Handshake {
    std::array<std::uint8_t, 16> request{}; ///< The client's process id, then random bytes.
    std::array<std::uint8_t, 8> answer{};   ///< Random.

    /// A fresh request of this process.
    static Handshake Start();
    ~Handshake() { Wipe(this, sizeof *this); }

    int ClientPid() const;
    xstring WindowTitle() const;
    /// Needs the answer.
    xstring PipeName() const;
    std::string WindowPath() const;
    std::string PipePath() const;
};

enum class RequestCode : std::uint8_t { FetchByReference = 1, Match = 2, FetchByName = 3 };

struct KeyServerRequest {
    RequestCode code = RequestCode::Match;
    KeyParameters parameters{};
    ItemReference reference{}; ///< FetchByReference
    Bytes stored_block{};      ///< Match
    xstring name{};            ///< FetchByName

    /// Nothing when it would exceed kMaxMessageSize.
    std::optional<SecretBytes> Serialize() const;
    /// Throws for an unknown code or a message that is cut short.
    static KeyServerRequest Parse(ByteView message);
};

/// The whole reply to a request that failed.
inline constexpr std::array<std::uint8_t, 1> kRefusal = {0};

/// An accepted request's reply. The key travels masked, and is held here in the clear.
struct KeyServerReply {
    SecretBytes key;
    std::uint8_t kind = 0;
    std::uint8_t rights = 0;
    Bytes stored_block; ///< Not in the reply to a match.

    /// Throws when the stored block is too large for a message.
    SecretBytes Serialize(const KeyServerRequest& request, const Handshake& handshake) const;
    /// Throws for a refusal or a message that is cut short.
    static KeyServerReply Parse(ByteView message, const KeyServerRequest& request,
                                const Handshake& handshake);
};

SecretBytes ComputeReplyMask(const KeyParameters& parameters, const Handshake& handshake);

} // namespace velkarn::key_server
