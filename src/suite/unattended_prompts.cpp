#include "suite/unattended_prompts.h"

#include <cstdio>

namespace velkarn {
namespace {

class HiddenProgress : public zad::ProgressWindow {
public:
    void SetText(const xstring&) override {}
    void SetProgress(int, int) override {}
    bool cancelled() const override { return false; }
};

class HiddenWorkingBox : public zad::WorkingBox {
public:
    void show(bool) override {}
};

bool IsControl(char16_t unit)
{
    return unit < u' ' || (unit >= 0x7F && unit < 0xA0);
}

} // namespace

void UnattendedPrompts::ShowMessage(const xstring& title, const xstring& text, Severity)
{
    std::fprintf(stderr, "%s\n", PrintableText(title.empty() ? text : title + u": " + text).c_str());
}

Answer UnattendedPrompts::AskQuestion(const xstring&, const xstring&, Choices, Severity)
{
    ThrowNobodyToAsk();
}

ErrorAnswer UnattendedPrompts::AskAboutError(const xstring&, const xstring&)
{
    ThrowNobodyToAsk();
}

ReplaceButton UnattendedPrompts::AskReplace(const ReplaceQuestion&)
{
    ThrowNobodyToAsk();
}

std::optional<xstring> UnattendedPrompts::AskNewName(const xstring&)
{
    ThrowNobodyToAsk();
}

std::unique_ptr<zad::ProgressWindow> UnattendedPrompts::OpenProgressWindow(const xstring&, bool)
{
    return std::make_unique<HiddenProgress>();
}

std::unique_ptr<zad::WorkingBox> UnattendedPrompts::OpenWorkingBox(const xstring&)
{
    return std::make_unique<HiddenWorkingBox>();
}

std::string PrintableText(xstring text)
{
    for (int i = 0; i < text.length(); ++i)
        if (IsControl(text[i]) && text[i] != u'\n' && text[i] != u'\t')
            text[i] = u'?';
    return text.native();
}

void PrintLine(const xstring& text)
{
    std::puts(PrintableText(text).c_str());
    std::fflush(stdout);
}

void PrintText(const xstring& text)
{
    std::fputs(PrintableText(text).c_str(), stdout);
    std::fflush(stdout);
}

} // namespace velkarn
