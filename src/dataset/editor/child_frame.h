#pragma once

#include "dataset/editor/documents.h"

#include <QSplitter>

#include <set>

class QTabWidget;

namespace velkarn {
class FolderTree;
}

namespace velkarn::dastrel {

class CBackupProps;
class CFileList;

/// The window of one document: folder tree and legend on the left, file list and properties on the right.
class CChildFrame final : public QSplitter {
public:
    explicit CChildFrame(std::unique_ptr<CDastrelDoc> document);
    ~CChildFrame() override;

    CDastrelDoc& document() const { return *document_; }

    /// These three say whether the changes are now saved, or given up. Failures are shown.
    bool Save();
    bool SaveAs();
    bool SaveModified();
    /// For a program that must end now with nobody to ask: a new script goes to the scripts folder under its
    /// name, or under the first "name (N)" that is free there. Failures are thrown.
    void SaveUnattended();

    void CalcSize();
    void Encrypt();
    /// Moves the focus on by `step` panes.
    void NextPane(int step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddPropertyTabs();
    QIcon MarkOf(const xstring& path, platform::FileKind kind);
    void RestorePaneSizes();
    void SavePaneSizes() const;
    void CommitEdits();
    bool SaveTo(const xstring& path);
    /// An encrypted fileset takes along the script of its name in that folder, which must be this one as it
    /// is now.
    bool SaveIntoFilesetFolder();

    std::unique_ptr<CDastrelDoc> document_;
    FolderTree* tree_;
    CFileList* list_;
    QSplitter* right_;
    QTabWidget* properties_;
    CBackupProps* grid_ = nullptr; ///< A fileset has none.
    std::set<xstring> reported_;   ///< The paths whose bad entries the user has been told of.
    bool laid_out_ = false;
};

/// The list's share of `height`: what is wanted, as long as that leaves a quarter to the properties.
int FitListHeight(int wanted, int height);

} // namespace velkarn::dastrel
