#pragma once

#include "suite/catalogue.h"
#include "suite/prompts.h"

// The Browser's boxes, under its own title.
namespace velkarn::browser {

void Tell(const xstring& text, Severity severity);
void TellError(const std::exception& error);
/// A heading and the first few paths.
xstring ListPaths(const xstring& heading, const std::vector<xstring>& paths);
/// Shows that list, unless there are no paths.
void TellAboutPaths(const xstring& heading, const std::vector<xstring>& paths);
/// Whether the answer was Yes or OK.
bool Confirm(const xstring& text, Severity severity, Choices choices = Choices::YesNo);
[[nodiscard]] std::unique_ptr<zad::WorkingBox> ShowWorking(const char* key);

/// The name without the blanks around it; nothing, after saying why, when an item cannot have it.
std::optional<xstring> AcceptTypedName(const xstring& typed);

} // namespace velkarn::browser
