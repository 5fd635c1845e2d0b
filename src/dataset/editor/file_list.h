#pragma once

#include "ui/file_list_view.h"
#include "ui/folder_watcher.h"

namespace velkarn::dastrel {

/// The entries of one folder, each with its mark. It follows the disk by itself, and keeps its columns and
/// its order in the settings.
class CFileList final : public FileListView {
public:
    struct Handlers {
        /// Never called while painting.
        std::function<QIcon(const FileEntry&)> mark_of;
        std::function<void(const FileEntry&)> on_mark_clicked;
        std::function<void(const xstring& folder)> on_folder_opened;
    };

    explicit CFileList(Handlers handlers);
    ~CFileList() override;

    /// The empty path shows the places.
    void ShowFolder(const xstring& folder);
    void RefreshMarks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MarkedModel;

    void Fill();
    void Open(const FileEntry& entry);

    Handlers handlers_;
    xstring folder_;
    FolderWatcher watcher_;
};

} // namespace velkarn::dastrel
