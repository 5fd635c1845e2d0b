#pragma once

#include "components/storage_agent.h"

namespace velkarn::browser {

/// A private temporary folder for decrypted copies. It is shredded with the object at the latest.
class PlaintextFolder {
public:
    PlaintextFolder();
    ~PlaintextFolder();
    PlaintextFolder(const PlaintextFolder&) = delete;
    PlaintextFolder& operator=(const PlaintextFolder&) = delete;

    const xstring& path() const { return path_; }
    /// Decrypts the items, deleted ones too, and returns the path of each. An item whose name is taken gets a
    /// sub-folder of its own. Any failure is thrown.
    std::vector<xstring> Receive(IStorageAgent& storage, const std::vector<const IEncryptedItem*>& items,
                                 const ProgressCallback& progress);
    void Shred();
    /// It holds the only copy of something, and so stays.
    void Keep() { settled_ = true; }

private:
    const xstring path_;
    bool settled_ = false;
};

} // namespace velkarn::browser
