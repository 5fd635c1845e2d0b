#include "browser/ui/dialogs/selection_scanner.h"

#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/mounts.h"

namespace velkarn::browser {
namespace {

void operator+=(ItemCounts& sum, const ItemCounts& counts)
{
    sum.folders += counts.folders;
    sum.files += counts.files;
    sum.size += counts.size;
}

} // namespace

void CSelectionScanner::SetSelection(const std::vector<xstring>& paths)
{
    {
        const std::scoped_lock lock(mutex_);
        std::map<xstring, Counts> selected;
        for (const xstring& path : paths) {
            if (auto known = items_.extract(path))
                selected.insert(std::move(known));
            else if (selected.emplace(path, std::make_shared<ItemCounts>()).second)
                waiting_.insert(path);
        }
        for (const auto& [path, counts] : items_)
            waiting_.erase(path);
        items_ = std::move(selected);
    }
    start();
    work_.set();
}

ItemCounts CSelectionScanner::Totals() const
{
    const std::scoped_lock lock(mutex_);
    ItemCounts totals;
    for (const auto& [path, counts] : items_)
        totals += *counts;
    return totals;
}

void CSelectionScanner::run()
{
    while (!stop_requested())
        if (!CountNext())
            work_.wait();
}

bool CSelectionScanner::CountNext()
{
    std::unique_lock lock(mutex_);
    if (waiting_.empty())
        return false;
    const xstring path = std::move(waiting_.extract(waiting_.begin()).value());
    const std::weak_ptr<ItemCounts> counts = items_.at(path);
    lock.unlock();
    Count(path, counts);
    return true;
}

/// False as soon as the count is no longer wanted.
bool CSelectionScanner::Count(const xstring& path, const std::weak_ptr<ItemCounts>& counts)
{
    const FileStatus status = FindFileStatus(path).value_or(FileStatus());
    if (status.kind != FileKind::Folder)
        return Add(counts, {.files = 1, .size = status.kind == FileKind::File ? status.size : 0});
    if (!Add(counts, {.folders = 1}))
        return false;

    std::vector<platform::FolderEntry> entries;
    if (const auto folder = platform::OpenFolder(path.native());
        folder && !platform::IsPseudoFileSystem(path.native()))
        entries = platform::ListFolder(folder->get()).value_or({});
    for (const platform::FolderEntry& entry : entries)
        if (!Count(JoinPath(path, xstring::from_native(entry.name)), counts))
            return false;
    return true;
}

bool CSelectionScanner::Add(const std::weak_ptr<ItemCounts>& counts, const ItemCounts& found)
{
    const std::scoped_lock lock(mutex_);
    const Counts selected = counts.lock();
    if (selected)
        *selected += found;
    return selected && !stop_requested();
}

} // namespace velkarn::browser
