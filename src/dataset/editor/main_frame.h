#pragma once

#include "dataset/editor/documents.h"
#include "ui/recent_files.h"

#include <QMainWindow>

class QStackedWidget;
class QTabWidget;

namespace velkarn::dastrel {

class CChildFrame;

/// Dastrel's main window: the menus, and a tab for each open script.
class CMainFrame final : public QMainWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    /// Brings the script's tab to the front when it is open already. Throws when it cannot be read.
    void OpenDocumentFile(const xstring& path);
    /// Null while no script is open.
    CChildFrame* ActiveChild() const;
    /// When the program ends unasked: saves every changed script (CChildFrame::SaveUnattended). What cannot
    /// be saved is reported, and the others are still saved.
    void SaveAllUnattended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddCommands();
    void AddDocumentMenu();
    void OnFileNew();
    void OnToolsSettings();
    void AddDocument(std::unique_ptr<CDastrelDoc> document);
    /// False when the user keeps it open.
    bool CloseDocument(int tab);
    CChildFrame* ChildAt(int tab) const;
    void UpdateFrame();

    RecentFiles recent_;
    QStackedWidget* client_;
    QTabWidget* tabs_;
    QAction* save_ = nullptr;
    QList<QAction*> document_commands_;
    int new_backups_ = 0;
    int new_filesets_ = 0;
};

} // namespace velkarn::dastrel
