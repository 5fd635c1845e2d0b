#pragma once

#include "yubikeylist/list/yubikey_storage.h"

namespace velkarn::tokmere {

/// The program's one list, and whether it has changes that its file lacks.
class CTokmereDoc {
public:
    /// Both need an empty document, and leave it empty when they throw.
    void OnNewDocument(const xstring& path);
    void OnOpenDocument(const xstring& path, bool read_only);
    /// Closes the list, after asking about its changes. On Cancel or an error it stays open.
    bool SaveModified();
    /// Closes the list, storing its changes without asking: for when the program must end unasked. On an
    /// error it stays open.
    void SaveUnattended();
    /// Replaces any file but the list itself.
    void Export(const xstring& path) const;

    yubikey::yubikey_storage& list() { return list_; }
    bool is_open() const { return list_.is_open(); }
    const xstring& path() const { return path_; }
    bool read_only() const { return read_only_; }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag() { modified_ = true; }

private:
    yubikey::yubikey_storage list_;
    xstring path_;
    bool read_only_ = false;
    bool modified_ = false;
};

} // namespace velkarn::tokmere
