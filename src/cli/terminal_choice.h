#pragma once

#include "cli/terminal.h"
#include "suite/catalogue.h"

#include <vector>

/// A question on the terminal that is answered from a numbered list.
namespace velkarn {

inline constexpr std::size_t kChoicesInRow = 3;

template <class Value>
struct Choice {
    Value value;
    xstring label;
};

/// A choice is typed as its number, its label, or a beginning that only its label has.
template <class Value>
std::optional<Value> MatchChoice(const std::vector<Choice<Value>>& choices, const xstring& typed)
{
    std::vector<Value> begun;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const xstring_nocase label = choices[i].label;
        if (typed == Format(u"%u", i + 1) || label == typed)
            return choices[i].value;
        if (!typed.empty() && label.starts_with(typed))
            begun.push_back(choices[i].value);
    }
    return begun.size() == 1 ? std::optional<Value>(begun.front()) : std::nullopt;
}

template <class Value>
Value Choose(const xstring& question, const std::vector<Choice<Value>>& choices, Value dismissed)
{
    xstring text = u"\n" + question;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const bool row_ends = (i + 1) % kChoicesInRow == 0 || i + 1 == choices.size();
        if (i % kChoicesInRow == 0)
            text += u'\n';
        text += Format(row_ends ? u"  %u) %s" : u"  %u) %-20s", i + 1, choices[i].label);
    }
    TellUser(text);
    while (auto typed = AskLine(GetMessageText("ZAD.TERMINAL_CHOICE", choices.size())))
        if (const auto value = MatchChoice(choices, typed->trim()))
            return *value;
    return dismissed;
}

} // namespace velkarn
