#include "dataset/lib/file_list.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/wildcards.h"
#include "dataset/lib/size_estimator.h"
#include "platform/beneath.h"
#include "platform/file_io.h"
#include "platform/mounts.h"
#include "suite/velkarn_error.h"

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

/// A folder that the walk has open for listing, and how it was reached: from the folder that an entry of
/// the selection leads to, through no link.
struct Place {
    const xstring* top;
    platform::FileId top_id;
    xstring relative; ///< Empty for the top itself.
    platform::FileId id;
    platform::Descriptor folder;
};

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
        ProcessFolder(u"/", root.own.value_or(action::exclude_path), root, nullptr);
        for (const auto& [path, entry] : selected) {
            if (found_.contains(entry))
                list_.found_selected = true;
            else
                list_.missing.insert(path);
        }
    }

private:
    /// `in` is the folder whose listing holds `path`; null for what an entry names.
    void Process(const xstring& path, FileKind kind, action chosen, const Entry& entry, const Place* in)
    {
        if (kind != FileKind::Missing)
            found_.insert(&entry);
        if (kind == FileKind::Folder)
            return ProcessFolder(path, chosen, entry, in);
        // Files that are left out are tested too, or a folder full of them would not stop when asked.
        CheckAbort();
        if (kind == FileKind::File || kind == FileKind::Link)
            ProcessFile(path, chosen, in);
        // The walk follows no link of its own accord, but the script's paths may lead through one.
        if (kind == FileKind::Link && !entry.below.empty() && DirExists(path))
            ProcessFolder(path, action::exclude_path, entry, nullptr);
    }

    void ProcessFolder(const xstring& folder, action chosen, const Entry& entry, const Place* in)
    {
        Show(folder);
        const Patterns patterns = PatternsIn(folder, entry);
        if (chosen == action::exclude_path && patterns.empty())
            return ProcessEntries(folder, entry);
        const FileStatus seen = in ? Look(*in, folder) : GetFileStatus(folder, Links::Follow);
        if (IsPseudoFolder(folder, seen.id.device))
            return;
        if (chosen == action::include_path && entry.below.empty()) {
            Take(folder, in, seen);
            if (block_)
                CountWholeFolder(folder, in);
            return;
        }

        const std::optional<Place> place = OpenToList(folder, chosen, in, seen);
        if (!place)
            return;
        const std::size_t objects_before = list_.objects.size();
        for (const platform::FolderEntry& item : ListOrLeaveToRun(folder, *place, chosen, in, seen)) {
            xstring name = xstring::from_native(item.name);
            const auto listed = entry.below.find(name);
            const Entry& child = listed == entry.below.end() ? kNoEntry : listed->second;
            // A pattern that matches something is there, also where another entry decides about it.
            const std::vector<const Entry*> matched = MatchPatterns(name, patterns);
            found_.insert(matched.begin(), matched.end());
            std::optional<action> own = child.own;
            if (!own && !matched.empty())
                own = matched.front()->own;
            Process(JoinPath(folder, name), item.kind, own.value_or(Inherited(chosen, item.kind)), child,
                    &*place);
        }
        if (chosen == action::include_path) {
            CountFolder();
            if (list_.objects.size() == objects_before) {
                list_.empty_folders.insert(folder);
                Note(folder, in, seen);
            }
        }
    }

    /// A folder that an entry names is opened by its path, and what lies below it from there. A selected
    /// folder that is closed to us, or that is no longer the folder that its listing showed, becomes an
    /// object, so that the run names it and applies the job's error policy.
    std::optional<Place> OpenToList(const xstring& folder, action chosen, const Place* in,
                                    const FileStatus& seen)
    {
        platform::Result<platform::Descriptor> opened =
            in ? platform::OpenFolderBeneath(in->folder.get(), GetFileName(folder).native())
               : platform::OpenFolder(folder.native(), platform::Links::Follow);
        const bool left_to_run = opened ? Check(platform::Stat(opened->get()), folder).id != seen.id
                                        : opened.error() == EACCES ||
                                              (in && (opened.error() == ELOOP || opened.error() == EXDEV ||
                                                      opened.error() == ENOTDIR || opened.error() == ENOENT));
        if (left_to_run && chosen != action::exclude_path) {
            Take(folder, in, seen);
            return std::nullopt;
        }
        if (left_to_run && opened)
            throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", folder);
        Place place{.folder = Check(std::move(opened), folder)};
        if (in) {
            place.top = in->top;
            place.top_id = in->top_id;
            place.relative = Below(*in, folder);
        } else {
            place.top = &folder;
            place.top_id = seen.id;
        }
        place.id = seen.id;
        return place;
    }

    std::vector<platform::FolderEntry> ListOrLeaveToRun(const xstring& folder, const Place& place,
                                                        action chosen, const Place* in,
                                                        const FileStatus& seen)
    {
        auto entries = platform::ListFolder(place.folder.get());
        if (!entries && entries.error() == EACCES && chosen != action::exclude_path) {
            Take(folder, in, seen);
            return {};
        }
        return Check(std::move(entries), folder);
    }

    /// For a folder that is not selected itself, and so need not be readable.
    void ProcessEntries(const xstring& folder, const Entry& entry)
    {
        for (const auto& [name, child] : entry.below) {
            const xstring path = JoinPath(folder, name);
            Process(path, GetFileKind(path), child.own.value_or(action::exclude_path), child, nullptr);
        }
    }

    void ProcessFile(const xstring& path, action chosen, const Place* in)
    {
        if (chosen == action::exclude_path)
            return;
        if (chosen == action::check_path || chosen == action::check_files) {
            const xstring name = GetFileName(path);
            if (MatchesAnyMask(name, selection_.exclude_masks) &&
                !MatchesAnyMask(name, selection_.include_masks))
                return;
        }
        if (!in) {
            list_.objects.insert(path);
            if (block_)
                CountFile(path, GetFileStatus(path));
            return;
        }
        const FileStatus status = Look(*in, path);
        Take(path, in, status);
        if (block_)
            CountFile(path, status);
    }

    /// What is at the name in the open folder now; Missing when it has gone.
    static FileStatus Look(const Place& in, const xstring& path)
    {
        auto status = platform::Stat({in.folder.get(), GetFileName(path).native()});
        return status ? *std::move(status) : FileStatus{};
    }

    static xstring Below(const Place& in, const xstring& path)
    {
        return in.relative.empty() ? GetFileName(path) : in.relative + u'/' + GetFileName(path);
    }

    void Take(const xstring& path, const Place* in, const FileStatus& status)
    {
        list_.objects.insert(path);
        Note(path, in, status);
    }

    void Note(const xstring& path, const Place* in, const FileStatus& status)
    {
        if (in)
            list_.listed.insert_or_assign(path, ListedSource{.top = *in->top,
                                                             .top_id = in->top_id,
                                                             .relative = Below(*in, path),
                                                             .folder_id = in->id,
                                                             .status = status});
    }

    bool IsPseudoFolder(const xstring& folder, std::uint64_t device)
    {
        const auto [known, is_new] = pseudo_devices_.try_emplace(device);
        if (is_new)
            known->second = platform::IsPseudoFileSystem(folder.native());
        return known->second;
    }

    void CountWholeFolder(const xstring& folder, const Place* in)
    {
        auto opened = in ? platform::OpenFolderBeneath(in->folder.get(), GetFileName(folder).native())
                         : platform::OpenFolder(folder.native(), platform::Links::Follow);
        if (opened)
            CountTree(folder, opened->get());
        else if (opened.error() != EACCES)
            Check(std::move(opened), folder);
    }

    /// What is closed to us counts as nothing; the run reports it. Below the folder, no link is followed.
    void CountTree(const xstring& folder, int open_folder)
    {
        Show(folder);
        auto entries = platform::ListFolder(open_folder);
        if (!entries && entries.error() == EACCES)
            return;
        for (const platform::FolderEntry& item : Check(std::move(entries), folder)) {
            const xstring path = JoinPath(folder, xstring::from_native(item.name));
            if (item.kind != FileKind::File && item.kind != FileKind::Link && item.kind != FileKind::Folder)
                continue;
            auto status = platform::Stat({open_folder, item.name});
            if (item.kind != FileKind::Folder) {
                CountFile(path, status ? *status : FileStatus{});
            } else if (status && status->kind == FileKind::Folder &&
                       !IsPseudoFolder(path, status->id.device)) {
                CountFolder();
                auto below = platform::OpenFolderBeneath(open_folder, item.name);
                if (below)
                    CountTree(path, below->get());
                else if (below.error() != EACCES)
                    Check(std::move(below), path);
            }
        }
    }

    void CountFile(const xstring& path, const FileStatus& status)
    {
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
