#pragma once

#include "base/temp_files.h"
#include "base/xstring.h"

#include <vector>

namespace velkarn::storage {

/// Clears what runs that are gone left in the folders that a run of ours writes to: temporaries that hold
/// ciphertext are removed, those that may hold plaintext are shredded. Nothing here ever throws: what cannot
/// go stays for the next one.
class Leftovers {
public:
    Leftovers() = default;
    Leftovers(const Leftovers&) = delete;
    Leftovers& operator=(const Leftovers&) = delete;

    /// The folder is open as `folder` and known to the user as `path`.
    void Clear(int folder, const xstring& path) noexcept;
    /// Says once, through the prompts, how many went and from which folders, if any did.
    void Tell() noexcept;

    std::size_t count() const { return count_; }

private:
    /// What goes is told as gone from `told_as`.
    void Clear(int folder, const xstring& path, const xstring& told_as) noexcept;
    void ClearFolder(int folder, const xstring& path, const Leftover& leftover) noexcept;

    std::size_t count_ = 0;
    std::vector<xstring> folders_;
};

/// Clear and Tell for one folder, named by its path.
void ClearLeftoversIn(const xstring& folder) noexcept;

} // namespace velkarn::storage
