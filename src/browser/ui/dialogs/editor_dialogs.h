#pragma once

#include "browser/core/editor/view_files.h"

namespace velkarn::browser {

/// "openWithDialog", "externalEditorDialog" and "reencryptDialog".
class QtEditorDialogs final : public EditorDialogs {
public:
    std::optional<DesktopEntry> ChooseProgram(const xstring& file_name) override;
    void WaitForEditors(const std::function<EditorsState()>& state) override;
    ReencryptAnswer AskToReencrypt(bool offer_rename) override;
    void ShowKeptCopies(const xstring& text, Severity severity) override;
};

} // namespace velkarn::browser
