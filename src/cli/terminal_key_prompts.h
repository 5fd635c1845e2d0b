#pragma once

#include "keys/key_prompts.h"

#include <mutex>

namespace velkarn {

/// Asks on the controlling terminal for a password, a key file's path, or both. An empty password leads on to
/// the other kinds of key, where there are any.
class TerminalKeyPrompts final : public KeyPrompts {
public:
    std::optional<KeyChoice> AskKey(const KeyQuestion& question) override;

private:
    std::mutex one_at_a_time_;
};

} // namespace velkarn
