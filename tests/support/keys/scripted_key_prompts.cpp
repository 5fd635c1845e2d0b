#include "support/keys/scripted_key_prompts.h"

#include "suite/prompts.h"

#include <gmock/gmock.h>

namespace test {

using namespace velkarn;

void ScriptedKeyPrompts::AddPassword(const xstring& password)
{
    answers.push_back(KeyChoice{.password = password});
}

void ScriptedKeyPrompts::AddKeyFile(const xstring& path)
{
    answers.push_back(KeyChoice{.source = KeySource::KeyFile, .file = path});
}

std::optional<KeyChoice> ScriptedKeyPrompts::AskKey(const KeyQuestion& question)
{
    questions.push_back(question);
    if (answers.empty())
        ThrowNobodyToAsk();
    std::optional<KeyChoice> answer = std::move(answers.front());
    answers.pop_front();
    if (answer) {
        EXPECT_THAT(question.sources, testing::Contains(answer->source))
            << "That kind of key was not offered.";
    }
    return answer;
}

} // namespace test
