#pragma once

#include "base/settings_node.h"
#include "base/settings_store.h"
#include "base/xset.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace dori {

/// One settings file of one layer as this process has it in memory.
///
/// Locks are taken in this order: the layer's, the record's, the file's named mutex. The record's lock guards
/// the tree and the handles' paths; the named mutex keeps other processes out between reading the file and
/// writing it.
class settings_file_record {
public:
    using handle_path = std::vector<xstring_nocase>;

    settings_file_record(SETTINGS_LAYER layer, const xstring& folder, const xstring& name);

    uint32_t id() const { return id_; }

    /// The first read. Returns the complaint to show the user, or an empty text.
    xstring load(SettingsLoadErrorMode mode);
    /// Reads the file again if it exists, and brings back the nodes that handles stand on.
    void reload();
    bool is_own_stamp(uint32_t stamp);

    void attach(const handle_path& path);
    void detach(const handle_path& path);
    void discard();

    /// These run a handle's operation on the root; `operation` names it in the error for a discarded file.
    template <class Reader>
    auto read(const xstring& operation, Reader reader)
    {
        std::lock_guard lock(lock_);
        require_attached(operation);
        return reader(root_);
    }
    /// Takes in what other processes wrote first. The editor returns whether there is something to save.
    void change(const xstring& operation, const std::function<bool(settings_node&)>& editor);

private:
    void require_attached(const xstring& operation) const;
    void read_file();
    bool restore_handle_nodes();
    void save();
    void announce() const;

    const SETTINGS_LAYER layer_;
    const xstring key_;
    const uint32_t id_;
    const xstring path_;

    std::mutex lock_;
    settings_node root_;
    /// The bytes that the tree stands for. Times and inode numbers repeat too easily to tell a change by
    /// them.
    std::optional<SecretBytes> contents_;
    uint32_t stamp_ = 0;
    xset<const handle_path*> handles_;
    bool discarded_ = false;
};

/// A stamp names its layer in these bits.
inline constexpr uint32_t kStampLayerMask = 3;

/// The process's record of that file, loaded at the first call.
std::shared_ptr<settings_file_record> LoadSettingsFile(const xstring& name, SETTINGS_LAYER layer);

} // namespace dori
