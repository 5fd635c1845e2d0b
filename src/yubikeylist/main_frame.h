#pragma once

#include "ui/recent_files.h"
#include "yubikeylist/list_view.h"

#include <QMainWindow>

namespace velkarn {
struct ActionSpec;
}

namespace velkarn::tokmere {

/// The program's window: the document, its view, and the commands.
class CMainFrame : public QMainWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    /// Closes the open list first; the user may refuse that.
    void OpenDocumentFile(const xstring& path, bool read_only = false);
    /// When the program ends unasked: CTokmereDoc::SaveUnattended, with its error shown.
    void SaveUnattended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddCommands();
    QAction* AddCommand(const ActionSpec& spec, std::function<void()> run,
                        std::function<bool()> enabled = {});

    void OnFileNew();
    void OnFileOpen();
    void OnFileExport();
    void CreateDocumentFile(const xstring& path);
    bool CloseDocument();
    void ShowDocument();
    void UpdateFrame();

    CTokmereDoc document_;
    RecentFiles recent_;
    CTokmereView* view_;
    std::vector<std::pair<QAction*, std::function<bool()>>> enabling_rules_;
};

} // namespace velkarn::tokmere
