#pragma once

#include "keys/key_prompts.h"

#include <deque>

namespace test {

/// A user who answers the key prompt from a script; an empty entry cancels. It is the form in use for as long
/// as it lives. A question for which no answer is left throws nobody_to_ask.
class ScriptedKeyPrompts : public velkarn::KeyPrompts {
public:
    std::deque<std::optional<velkarn::KeyChoice>> answers;
    std::vector<velkarn::KeyQuestion> questions;

    void AddPassword(const dori::xstring& password);
    void AddKeyFile(const dori::xstring& path);
    void AddCancel() { answers.emplace_back(); }

    std::optional<velkarn::KeyChoice> AskKey(const velkarn::KeyQuestion& question) override;

private:
    velkarn::ScopedKeyPrompts installed_{*this};
};

} // namespace test
