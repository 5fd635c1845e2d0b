#pragma once

#include "browser/core/browser_doc.h"

namespace velkarn::browser {

/// A backup, or an encrypted fileset, which is one that only its script may change.
class CBackupDoc final : public CBrowserDoc {
public:
    explicit CBackupDoc(DocumentDialogs& dialogs) : CBrowserDoc(dialogs) {}

    bool IsBackup() const override { return true; }
    xstring GetKindText() const override;

    /// Edit > Backup too.
    void OnEditEncrypt() override;
    bool CanBackupHere() const;
    void OnEditBackupHere();
    void AddItems(const std::vector<xstring>& paths, Sources sources) override;
    /// Files each path under its own target and folder.
    void BackupItems(const std::vector<xstring>& paths, Sources sources);
    /// Puts items back where they were taken from.
    void RestoreItems(const Objects& objects);
    bool CanRefresh() const { return IsWritable(); }
    /// Stores again every file that is newer on disk.
    void OnEditRefresh();

private:
    void OnOpened() override;
    CEncryptedFolder* ChooseFirstFolder() const override;
    /// The stored file that has the name of this folder on disk, or of one above it.
    const CEncryptedObject* FindFileInTheWay(const xstring& folder) const;

    bool fileset_ = false;
};

} // namespace velkarn::browser
