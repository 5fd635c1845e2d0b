#include "dataset/lib/file_list.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/wildcards.h"
#include "dataset/lib/size_estimator.h"
#include "platform/mounts.h"

#include <algorithm>

namespace velkarn::dslib {
namespace {

/// The script's entries, arranged like the folders that they name.
struct Entry {
    std::optional<action> own; ///< Nothing for a folder that only leads to entries.
    std::map<xstring, Entry> below;
};

const Entry kNoEntry;

/// Also lists the entries that select something, with their paths, once each.
void ArrangeEntries(const ActionMap& actions, Entry& root,
                    std::vector<std::pair<xstring, const Entry*>>& selected)
{
    for (const auto& [path, kind] : actions) {
        if (path.empty())
            continue;
        Entry* entry = &root;
        for (const xstring& name : NormalPath(path).split(u"/"))
            entry = &entry->below[name];
        if (entry->own)
            continue;
        entry->own = kind;
        if (kind != action::exclude_path)
            selected.emplace_back(path, entry);
    }
}

using Patterns = std::vector<std::pair<xstring, const Entry*>>;

/// An entry that names something as it stands is no pattern.
Patterns PatternsIn(const xstring& folder, const Entry& entry)
{
    Patterns patterns;
    for (const auto& [name, child] : entry.below)
        if (child.own && HasWildcards(name) && !PathExists(JoinPath(folder, name)))
            patterns.emplace_back(name, &child);
    return patterns;
}

/// Every pattern that `name` matches; the first of them decides, unless the name has an entry of its own.
std::vector<const Entry*> MatchPatterns(const xstring& name, const Patterns& patterns)
{
    std::vector<const Entry*> matched;
    for (const auto& [pattern, entry] : patterns)
        if (MatchFilePattern(name, pattern))
            matched.push_back(entry);
    return matched;
}

bool MatchesAnyMask(const xstring& name, const MaskSet& masks)
{
    return std::ranges::any_of(masks, [&](const xstring& mask) { return MatchFileMask(name, mask); });
}

action Inherited(action of_folder, FileKind kind)
{
    const bool files_only = of_folder == action::include_files || of_folder == action::check_files;
    return files_only && kind == FileKind::Folder ? action::exclude_path : of_folder;
}

class Walk {
public:
    Walk(const Selection& selection, statistics* block, FileList& list)
        : selection_(selection), block_(block), list_(list)
    {
        if (block)
            estimator_.emplace();
    }

    void Run()
    {
        Entry root;
        std::vector<std::pair<xstring, const Entry*>> selected;
        ArrangeEntries(selection_.actions, root, selected);
        found_.insert(&root);
        ProcessFolder(u"/", root.own.value_or(action::exclude_path), root);
        for (const auto& [path, entry] : selected) {
            if (found_.contains(entry))
                list_.found_selected = true;
            else
                list_.missing.insert(path);
        }
    }

private:
    void Process(const xstring& path, FileKind kind, action chosen, const Entry& entry)
    {
        if (kind != FileKind::Missing)
            found_.insert(&entry);
        if (kind == FileKind::Folder)
            return ProcessFolder(path, chosen, entry);
        // Files that are left out are tested too, or a folder full of them would not stop when asked.
        CheckAbort();
        if (kind == FileKind::File || kind == FileKind::Link)
            ProcessFile(path, chosen);
        // The walk follows no link of its own accord, but the script's paths may lead through one.
        if (kind == FileKind::Link && !entry.below.empty() && DirExists(path))
            ProcessFolder(path, action::exclude_path, entry);
    }

    void ProcessFolder(const xstring& folder, action chosen, const Entry& entry)
    {
        Show(folder);
        const Patterns patterns = PatternsIn(folder, entry);
        if (chosen == action::exclude_path && patterns.empty())
            return ProcessEntries(folder, entry);
        if (IsPseudoFolder(folder))
            return;
        if (chosen == action::include_path && entry.below.empty()) {
            list_.objects.insert(folder);
            if (block_)
                CountTree(folder);
            return;
        }

        const std::size_t objects_before = list_.objects.size();
        for (const DirEntry& item : ListOrLeaveToRun(folder, chosen)) {
            const auto listed = entry.below.find(item.name);
            const Entry& child = listed == entry.below.end() ? kNoEntry : listed->second;
            // A pattern that matches something is there, also where another entry decides about it.
            const std::vector<const Entry*> matched = MatchPatterns(item.name, patterns);
            found_.insert(matched.begin(), matched.end());
            std::optional<action> own = child.own;
            if (!own && !matched.empty())
                own = matched.front()->own;
            Process(JoinPath(folder, item.name), item.kind, own.value_or(Inherited(chosen, item.kind)),
                    child);
        }
        if (chosen == action::include_path) {
            CountFolder();
            if (list_.objects.size() == objects_before)
                list_.empty_folders.insert(folder);
        }
    }

    /// A selected folder that is closed to us becomes an object, so that the run names it and applies the
    /// job's error policy.
    std::vector<DirEntry> ListOrLeaveToRun(const xstring& folder, action chosen)
    try {
        return ListDir(folder);
    } catch (const win_error& error) {
        if (error.code() != ErrorCode::AccessDenied || chosen == action::exclude_path)
            throw;
        list_.objects.insert(folder);
        return {};
    }

    /// For a folder that is not selected itself, and so need not be readable.
    void ProcessEntries(const xstring& folder, const Entry& entry)
    {
        for (const auto& [name, child] : entry.below) {
            const xstring path = JoinPath(folder, name);
            Process(path, GetFileKind(path), child.own.value_or(action::exclude_path), child);
        }
    }

    void ProcessFile(const xstring& path, action chosen)
    {
        if (chosen == action::exclude_path)
            return;
        if (chosen == action::check_path || chosen == action::check_files) {
            const xstring name = GetFileName(path);
            if (MatchesAnyMask(name, selection_.exclude_masks) &&
                !MatchesAnyMask(name, selection_.include_masks))
                return;
        }
        list_.objects.insert(path);
        if (block_)
            CountFile(path);
    }

    bool IsPseudoFolder(const xstring& folder)
    {
        const auto [device, is_new] =
            pseudo_devices_.try_emplace(GetFileStatus(folder, Links::Follow).id.device);
        if (is_new)
            device->second = platform::IsPseudoFileSystem(folder.native());
        return device->second;
    }

    /// What is closed to us counts as nothing; the run reports it.
    void CountTree(const xstring& folder)
    try {
        Show(folder);
        for (const DirEntry& item : ListDir(folder)) {
            const xstring path = JoinPath(folder, item.name);
            if (item.kind == FileKind::File || item.kind == FileKind::Link) {
                CountFile(path);
            } else if (item.kind == FileKind::Folder && !IsPseudoFolder(path)) {
                CountFolder();
                CountTree(path);
            }
        }
    } catch (const win_error& error) {
        if (error.code() != ErrorCode::AccessDenied)
            throw;
    }

    void CountFile(const xstring& path)
    {
        const FileStatus status = GetFileStatus(path);
        const std::uint64_t size = status.kind == FileKind::File ? status.size : 0;
        const std::uint64_t estimate = estimator_->EstimateCompressedSize(path, size);
        Report([&](WalkProgress& progress) {
            ++progress.files;
            progress.bytes += size;
            progress.estimated_bytes += estimate;
        });
    }

    void CountFolder()
    {
        Report([](WalkProgress& progress) { ++progress.folders; });
    }

    void CheckAbort()
    {
        Report([](WalkProgress&) {});
    }

    void Show(const xstring& folder)
    {
        Report([&](WalkProgress& progress) { progress.current_path = folder; });
    }

    template <class Change>
    void Report(Change change)
    {
        if (block_)
            block_->update([&](WalkProgress& progress) {
                if (progress.abort_requested)
                    throw user_abort();
                change(progress);
            });
    }

    const Selection& selection_;
    statistics* block_;
    FileList& list_;
    std::optional<SizeEstimator> estimator_;
    std::map<std::uint64_t, bool> pseudo_devices_;
    std::set<const Entry*> found_;
};

} // namespace

WalkProgress statistics::snapshot() const
{
    const std::lock_guard lock(lock_);
    return progress_;
}

void statistics::request_abort()
{
    update([](WalkProgress& progress) { progress.abort_requested = true; });
}

FileList GetFileList(const Selection& selection)
{
    FileList list;
    Walk(selection, nullptr, list).Run();
    return list;
}

FileList GetFileList(const Selection& selection, statistics& block)
{
    FileList list;
    std::exception_ptr error;
    try {
        Walk(selection, &block, list).Run();
    } catch (...) {
        error = std::current_exception();
    }
    block.update([&](WalkProgress& progress) {
        progress.error = error;
        progress.done = true;
    });
    return list;
}

} // namespace velkarn::dslib
