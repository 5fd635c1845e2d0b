#pragma once

#include "keys/key_prompts.h"

namespace velkarn {

/// Asks for keys in a dialog named "keyDialog", on the GUI thread.
class QtKeyPrompts final : public KeyPrompts {
public:
    std::optional<KeyChoice> AskKey(const KeyQuestion& question) override;
};

} // namespace velkarn
