#include "engines/storage/leftovers.h"

#include "base/error.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "platform/file_io.h"
#include "shred/shredder.h"
#include "suite/catalogue.h"
#include "suite/prompts.h"

#include <algorithm>

namespace velkarn::storage {

void Leftovers::Clear(int folder, const xstring& path) noexcept
{
    Clear(folder, path, path);
}

void Leftovers::Clear(int folder, const xstring& path, const xstring& told_as) noexcept
try {
    std::size_t cleared = 0;
    std::vector<xstring> to_shred;
    std::vector<Leftover> shredded;
    for (Leftover& leftover : FindLeftovers(folder)) {
        if (leftover.kind == platform::FileKind::Folder) {
            ClearFolder(folder, path, leftover);
            continue;
        }
        if (leftover.contents == TemporaryContents::Ciphertext || leftover.kind != platform::FileKind::File) {
            // Only what the listing found: a name can change hands between the look and the removal.
            const platform::At entry(folder, leftover.name.native());
            if (const auto status = platform::Stat(entry); status && status->id == leftover.id)
                cleared += static_cast<bool>(platform::RemoveFile(entry));
        } else {
            to_shred.push_back(JoinPath(path, leftover.name));
            shredded.push_back(std::move(leftover));
        }
    }
    if (!to_shred.empty()) {
        // The shredder works by path: each must still lead where the folder's own listing led.
        for (std::size_t index = to_shred.size(); index-- > 0;) {
            const auto status = platform::Stat(to_shred[index].native());
            if (!status || status->id != shredded[index].id)
                to_shred.erase(to_shred.begin() + static_cast<std::ptrdiff_t>(index));
        }
        Shredder shredder;
        shredder.ShredEach(to_shred, kDefaultPasses, ShredReport::Silent);
        cleared += static_cast<std::size_t>(std::ranges::count_if(to_shred, [](const xstring& shred_path) {
            return platform::Stat(shred_path.native()).error() == ENOENT;
        }));
    }
    if (cleared > 0) {
        count_ += cleared;
        if (std::ranges::find(folders_, told_as) == folders_.end())
            folders_.push_back(told_as);
    }
} catch (const std::exception&) {
    // What is left waits for the next run.
}

/// A folder where a run parked files that were to replace others holds temporaries of that run alone, and
/// the user knows them as left in the folder that holds it.
void Leftovers::ClearFolder(int folder, const xstring& path, const Leftover& leftover) noexcept
{
    const platform::At entry(folder, leftover.name.native());
    const auto inner = platform::EnterFolder(entry, Links::NoFollow);
    if (!inner)
        return;
    if (const auto status = platform::Stat(inner->get()); !status || status->id != leftover.id)
        return;
    Clear(inner->get(), JoinPath(path, leftover.name), path);
    // The name too may have changed hands while it was cleared.
    if (const auto status = platform::Stat(entry); status && status->id == leftover.id)
        (void)platform::RemoveFolder(entry);
}

void Leftovers::Tell() noexcept
try {
    if (count_ == 0)
        return;
    const xstring text = GetMessageText("COMMON.LEFTOVERS_CLEARED", static_cast<unsigned>(count_)) + u"\n" +
                         AbridgeLines(folders_);
    count_ = 0;
    folders_.clear();
    GetPrompts().ShowMessage(LookupMessage("COMMON.LEFTOVERS_TITLE"), text, Severity::Information);
} catch (const std::exception&) {
    // Nobody can be told; the files are gone all the same.
}

void ClearLeftoversIn(const xstring& folder) noexcept
try {
    const auto opened = platform::OpenFolder(folder.native(), Links::Follow);
    if (!opened)
        return;
    Leftovers leftovers;
    leftovers.Clear(opened->get(), WithoutTrailingSlash(folder));
    leftovers.Tell();
} catch (const std::exception&) {
}

} // namespace velkarn::storage
