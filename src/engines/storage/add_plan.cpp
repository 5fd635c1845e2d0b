#include "engines/storage/add_plan.h"

#include "engines/storage/source_file.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/file_time.h"
#include "base/path.h"
#include "base/targets.h"
#include "platform/mounts.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace velkarn::storage {
namespace {

constexpr std::size_t kEntriesPerLooker = 2048;
constexpr std::size_t kMaxLookers = 8;

// The step of the times that a file system keeps. Where the type does not tell, that of FAT, the coarsest
// in common use; where it keeps nanoseconds, the kernel still takes the time from a clock that moves in
// ticks.
constexpr std::int64_t kCoarsestTimeStepMs = 2000;
constexpr std::int64_t kTickTimeStepMs = 20;

std::int64_t TimeStepMsOf(const std::string& type)
{
    static constexpr std::string_view kFine[] = {"ext2",     "ext3",  "ext4",  "xfs", "btrfs",
                                                 "f2fs",     "tmpfs", "ramfs", "zfs", "overlay",
                                                 "bcachefs", "jfs",   "nilfs2"};
    return std::ranges::find(kFine, type) != std::end(kFine) ? kTickTimeStepMs : kCoarsestTimeStepMs;
}

platform::Timestamp Before(const platform::Timestamp& time, std::int64_t milliseconds)
{
    const std::int64_t nanoseconds =
        static_cast<std::int64_t>(time.nanoseconds) - milliseconds % 1000 * 1'000'000;
    const std::int64_t borrow = nanoseconds < 0 ? 1 : 0;
    return {time.seconds - milliseconds / 1000 - borrow,
            static_cast<std::uint32_t>(nanoseconds + borrow * 1'000'000'000)};
}

struct PlannedKey {
    const Node* parent;
    std::u16string_view name;

    bool operator==(const PlannedKey&) const = default;
};

/// What the planner knows of a job it planned: storing may rewrite the job's node at any time, but never its
/// parent or name.
struct PlannedName {
    const AddJob* job;
    platform::Timestamp modified;
    std::uint64_t size;
};

PlannedKey KeyOf(const PlannedKey& key)
{
    return key;
}

PlannedKey KeyOf(const PlannedName& planned)
{
    return {planned.job->node->parent, planned.job->node->name.view()};
}

struct HashPlanned {
    using is_transparent = void;

    std::size_t operator()(const auto& planned) const
    {
        const PlannedKey key = KeyOf(planned);
        return std::hash<std::u16string_view>()(key.name) ^ std::hash<const Node*>()(key.parent);
    }
};

struct SamePlanned {
    using is_transparent = void;

    bool operator()(const auto& one, const auto& other) const { return KeyOf(one) == KeyOf(other); }
};

xstring FolderOfTarget(TargetNumber target)
{
    return WithoutTrailingSlash(GetTargetPath(static_cast<TARGETS>(target)));
}

/// Carries what the receiver of planned jobs threw past the steps that ask about failures.
struct ReceiverFailed {
    std::exception_ptr failure;
};

class Planner {
public:
    Planner(Archive& archive, Folders folders, Dialogue& dialogue, AddReport& report,
            std::deque<AddJob>& jobs, const PlannedJob& planned)
        : archive_(archive), folders_(folders), dialogue_(dialogue), report_(report), jobs_(jobs),
          planned_job_(planned)
    {}

    void AddSource(Node& folder, const ListedSource& source)
    {
        if (source.relative.empty())
            AddNamed(folder, source.top);
        else
            AddListed(folder, source);
    }

    /// Hands over every job that is not the last, or all of them.
    void HandOver(bool all)
    {
        try {
            while (handed_ + (all ? 0 : 1) < jobs_.size())
                planned_job_(jobs_[handed_++]);
        } catch (...) {
            throw ReceiverFailed{std::current_exception()};
        }
    }

private:
    /// A source that the user named is taken by its path.
    void AddNamed(Node& folder, const xstring& given)
    {
        Guard(given, [&] {
            const xstring path = report_.sources.emplace_back(WithRealParent(given));
            const FileStatus status = Check(platform::Stat(path.native()), path);
            if (IsPassedOver(path, status))
                return;
            const std::shared_ptr<const WalkedFolder> in =
                status.kind == FileKind::File ? ParentOfSource(path) : nullptr;
            if (archive_.IsAllTargets(folder))
                AddUnderTarget(path, status, in);
            else
                AddObject(folder, IsRootDir(path) ? xstring(u"File System") : GetFileName(path), path, status,
                          in);
        });
    }

    /// What the caller's walk found below a top is planned like what this walk finds there: with what that
    /// walk saw, and with the folder that it saw it in. Whatever is read of it now is read through that
    /// folder.
    void AddListed(Node& folder, const ListedSource& listed)
    {
        const std::shared_ptr<const WalkedFolder> in = ListedIn(listed);
        const xstring path =
            report_.sources.emplace_back(JoinPath(xstring::from_native(in->top), listed.relative));
        Guard(path, [&] {
            const FileStatus& status = listed.status;
            if (status.kind == FileKind::Missing)
                throw win_error(ErrorCode::FileNotFound, path);
            if (IsPassedOver(path, status))
                return;
            std::string link_target;
            if (status.kind != FileKind::File)
                OpenListedTop(*in);
            if (status.kind == FileKind::Link) {
                const platform::Descriptor parent =
                    in->relative.empty() ? platform::Descriptor()
                                         : OpenSeenFolder(top_.get(), in->relative, in->id, ParentDir(path),
                                                          platform::FolderUse::Enter);
                const int holder = in->relative.empty() ? top_.get() : parent.get();
                const std::string name = GetFileName(path).native();
                auto seen = platform::Stat({holder, name});
                if (!seen)
                    ThrowIfReplaced(seen.error(), path);
                if (Check(std::move(seen), path).id != status.id)
                    throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
                link_target = Check(platform::ReadLink({holder, name}), path);
            }
            const std::string* target = status.kind == FileKind::Link ? &link_target : nullptr;
            if (archive_.IsAllTargets(folder))
                AddUnderTarget(path, status, in, target);
            else
                AddObject(folder, GetFileName(path), path, status, in, nullptr, target);
        });
    }

    /// The folder that holds a listed object, as its walk saw it. Its top is written with every link
    /// resolved, as this walk writes the folder of a source, while that leads to the folder that the walk
    /// saw; else as it was named, so that what is told of its objects names where the user has them rather
    /// than where a link now leads. Whether it still leads there is told when the folder is opened.
    std::shared_ptr<const WalkedFolder> ListedIn(const ListedSource& listed)
    {
        const xstring folder = ParentDir(listed.relative);
        const auto [place, is_new] = listed_folders_.try_emplace({listed.top, folder});
        if (is_new) {
            const auto [top, is_new_top] = real_tops_.try_emplace(listed.top);
            if (is_new_top) {
                const xstring real = RealPath(listed.top);
                const auto now = platform::Stat(real.native());
                top->second = (now && now->id == listed.top_id ? real : NormalPath(listed.top)).native();
            }
            place->second = std::make_shared<const WalkedFolder>(
                WalkedFolder{top->second, listed.top_id, folder.native(), listed.folder_id});
        }
        return place->second;
    }

    /// Opens the top of a listed object, for what is to be listed or read below it now.
    void OpenListedTop(const WalkedFolder& in)
    {
        if (top_ && top_of_ == in.top && top_id_ == in.top_id)
            return;
        const xstring path = xstring::from_native(in.top);
        top_ = {};
        top_of_.clear();
        auto opened = platform::OpenFolder(in.top);
        if (!opened)
            ThrowIfReplaced(opened.error(), path);
        platform::Descriptor top = Check(std::move(opened), path);
        if (Check(platform::Stat(top.get()), path).id != in.top_id)
            throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
        top_ = std::move(top);
        top_of_ = in.top;
        top_id_ = in.top_id;
    }
    template <class Step>
    void Guard(const xstring& path, Step step)
    {
        try {
            step();
        } catch (const generic_error&) {
            dialogue_.ReportFailure(path, std::current_exception(), report_.failed);
        }
    }

    /// What the file system of a file keeps of times tells which of them may stay through a change.
    platform::Timestamp SettledBefore(const xstring& path, const FileStatus& status)
    {
        const auto [device, is_new] = time_steps_.try_emplace(status.id.device);
        if (is_new) {
            const auto mount = platform::MountOf(ParentDir(path).native());
            device->second = mount ? TimeStepMsOf(mount->type) : kCoarsestTimeStepMs;
        }
        return Before(started_, device->second);
    }

    bool IsPassedOver(const xstring& path, const FileStatus& status)
    {
        if (archive_.file().Is(status.id))
            return true;
        const auto [device, is_new] = pseudo_devices_.try_emplace(status.id.device);
        if (is_new)
            device->second = platform::IsPseudoFileSystem(
                (status.kind == FileKind::Folder ? path : ParentDir(path)).native());
        if (!device->second && status.kind != FileKind::Special)
            return false;
        report_.passed_over.push_back(path);
        return true;
    }

    /// A file that was given is opened again in the folder that holds it, which is where the user named it.
    std::shared_ptr<const WalkedFolder> ParentOfSource(const xstring& path)
    {
        const std::string parent = ParentDir(path).native();
        if (!source_parent_ || source_parent_->top != parent) {
            const platform::FileId id = Check(platform::Stat(parent), xstring::from_native(parent)).id;
            source_parent_ = std::make_shared<const WalkedFolder>(WalkedFolder{parent, id, {}, id});
        }
        return source_parent_;
    }

    void AddUnderTarget(const xstring& path, const FileStatus& status,
                        const std::shared_ptr<const WalkedFolder>& in,
                        const std::string* link_target = nullptr)
    {
        const TargetPath split = ChooseTarget(path, status.kind == FileKind::Folder);
        const auto target = static_cast<TargetNumber>(split.target);
        Node* folder = &archive_.Root(target);
        std::vector<xstring> names = split.rest.split(u"/");
        if (names.empty())
            return MergeFolder(*folder, path, status, nullptr);

        names.pop_back();
        xstring on_disk = FolderOfTarget(target);
        for (const xstring& name : names) {
            on_disk = JoinPath(on_disk, name);
            folder = &ImpliedFolder(*folder, name, on_disk);
        }
        AddObject(*folder, GetFileName(path), path, status, in, nullptr, link_target);
    }

    /// A path that the backup already holds stays with that target, even if an inner one has come to fit.
    TargetPath ChooseTarget(const xstring& path, bool is_folder)
    {
        for (const auto& [target, root] : archive_.catalog().roots()) {
            const xstring base = FolderOfTarget(target);
            if (!IsAbsolutePath(base) || !IsPathWithin(path, base) || path == base)
                continue;
            const xstring rest = path.substring(base.length());
            const Node* node = root;
            for (const xstring& name : rest.split(u"/"))
                node = node ? Find(*node, name) : nullptr;
            if (node && !node->implied)
                return {static_cast<TARGETS>(target), rest};
        }
        if (is_folder)
            return SplitTargetPath(path).value();
        TargetPath split = SplitTargetPath(ParentDir(path)).value();
        split.rest = JoinPath(split.rest, GetFileName(path));
        return split;
    }

    Node& ImpliedFolder(Node& parent, const xstring& name, const xstring& on_disk)
    {
        if (Node* existing = Find(parent, name)) {
            if (!existing->is_folder())
                throw velkarn_error("STORAGE.ERR_NAME_TAKEN", existing->Path());
            return *existing;
        }
        Node& folder = *Plan(parent, name, {}, GetFileStatus(on_disk, Links::Follow)).node;
        folder.implied = true;
        return folder;
    }

    /// The names planned in the first listing of a folder that this add brings. Each is free, since the
    /// folder holds nothing else yet, and they are entered into `planned_` only when a later source looks
    /// there.
    using FreshNames = std::vector<PlannedName>;

    /// `in` is the folder that the walk found the object in; null for a source.
    void AddObject(Node& parent, xstring wanted, const xstring& path, const FileStatus& status,
                   const std::shared_ptr<const WalkedFolder>& in, FreshNames* fresh = nullptr,
                   const std::string* link_target = nullptr)
    {
        Node* existing = nullptr;
        if (!fresh) {
            // Sources may overlap. Storing never writes the path.
            const PlannedName* planned = FindPlanned(parent, wanted);
            if (planned && planned->job->source.path == path)
                return;
            existing = planned ? planned->job->node.get() : parent.Find(wanted.view());
        }
        const bool is_folder = status.kind == FileKind::Folder;
        // Most names are free, and a folder merges into one of its name.
        if (existing && !(is_folder && existing->is_folder())) {
            std::optional<xstring> name = SettleName(parent, wanted, path, status);
            if (!name) {
                report_.skipped.push_back(path);
                return;
            }
            wanted = *std::move(name);
            existing = nullptr; // A settled name is free, or what has it is replaced.
        }
        if (status.kind == FileKind::Link) {
            xstring target = xstring::from_native(
                link_target ? *link_target : Check(platform::ReadLink(path.native()), path));
            Plan(parent, std::move(wanted), path, status, fresh).node->link_target = std::move(target);
        } else if (!is_folder) {
            AddJob& job = Plan(parent, std::move(wanted), path, status, fresh);
            job.walked_in = in;
            job.settled_before = SettledBefore(path, status);
        } else if (existing && existing->is_folder()) {
            MergeFolder(*existing, path, status, in.get());
        } else {
            const Listing listing = List(path, status, in.get());
            AddEntries(*Plan(parent, std::move(wanted), path, status, fresh).node, path, listing, true);
        }
    }

    std::optional<xstring> SettleName(const Node& parent, const xstring& wanted, const xstring& path,
                                      const FileStatus& status)
    {
        const bool is_folder = status.kind == FileKind::Folder;
        return dialogue_.SettleName(
            wanted,
            [&] {
                return ConflictingFile{path, status.modified, is_folder ? 0 : status.size};
            },
            [&](const xstring& candidate) -> std::optional<ConflictingFile> {
                const PlannedName* planned = FindPlanned(parent, candidate);
                const Node* holder = planned ? planned->job->node.get() : parent.Find(candidate.view());
                if (!holder || (is_folder && holder->is_folder() && candidate == wanted))
                    return std::nullopt;
                return planned ? ConflictingFile{holder->Path(), planned->modified, planned->size}
                               : ConflictingFile{holder->Path(), holder->modified, holder->content.size, true,
                                                 holder->time_unsettled};
            });
    }

    struct ListedEntry {
        std::string name;
        platform::Result<FileStatus> status = platform::Failure{ENOENT};
        std::string link_target; ///< Read while the folder was open.
    };

    /// The names with what each one is. The folder is not kept open, so that depth costs no descriptors.
    struct Listing {
        std::shared_ptr<const WalkedFolder> walked;
        std::vector<ListedEntry> entries;
    };

    /// Opens the folder where the walk saw it: a source by its path, and what lies below one from the
    /// source through no link.
    platform::Descriptor OpenListed(const xstring& path, const FileStatus& status, const WalkedFolder* in,
                                    WalkedFolder& walked)
    {
        if (!in) {
            auto opened = platform::OpenFolder(path.native());
            if (!opened)
                ThrowIfReplaced(opened.error(), path);
            top_of_.clear();
            top_ = Check(std::move(opened), path);
            if (Check(platform::Stat(top_.get()), path).id != status.id)
                throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
            walked = {path.native(), status.id, {}, status.id};
            return Check(platform::OpenFolder({top_.get(), "."}), path);
        }
        const std::string name = GetFileName(path).native();
        walked = {in->top, in->top_id, in->relative.empty() ? name : in->relative + '/' + name, status.id};
        return OpenSeenFolder(top_.get(), walked.relative, walked.id, path);
    }

    Listing List(const xstring& path, const FileStatus& status, const WalkedFolder* in)
    {
        if (folders_ == Folders::Bare)
            return {};
        dialogue_.ShowText(path);
        WalkedFolder walked;
        const platform::Descriptor folder = OpenListed(path, status, in, walked);
        std::vector<platform::FolderEntry> entries = Check(platform::ListFolder(folder.get()), path);
        Listing listing{std::make_shared<const WalkedFolder>(std::move(walked)), {}};
        listing.entries.reserve(entries.size());
        for (platform::FolderEntry& entry : entries)
            listing.entries.push_back({std::move(entry.name)});
        // Each look waits on the file system, so a large folder is looked through by several threads.
        std::vector<ListedEntry>& listed = listing.entries;
        const std::size_t lookers =
            std::clamp<std::size_t>(listed.size() / kEntriesPerLooker, 1, kMaxLookers);
        const auto look = [&](std::size_t part) {
            const std::size_t end = listed.size() * (part + 1) / lookers;
            for (std::size_t index = listed.size() * part / lookers; index < end; ++index) {
                ListedEntry& entry = listed[index];
                entry.status = platform::Stat({folder.get(), entry.name});
                if (entry.status && entry.status->kind == FileKind::Link) {
                    if (auto target = platform::ReadLink({folder.get(), entry.name}))
                        entry.link_target = *std::move(target);
                    else
                        entry.status = target.failure();
                }
            }
        };
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < lookers; ++part) {
            try {
                threads.emplace_back(look, part);
            } catch (const std::system_error&) {
                look(part); // with no thread to spare, only later
            }
        }
        look(0);
        threads.clear();
        return listing;
    }

    void MergeFolder(Node& folder, const xstring& path, const FileStatus& status, const WalkedFolder* in)
    {
        const Listing listing = List(path, status, in);
        AddJob& job = NewJob(path, status);
        job.folder = &folder;
        job.folder_mode = static_cast<std::uint16_t>(status.mode);
        AddEntries(folder, path, listing, false);
    }

    void AddEntries(Node& folder, const xstring& folder_path, const Listing& listing, bool is_new)
    {
        FreshNames* fresh = nullptr;
        if (is_new) {
            fresh = &fresh_names_[&folder];
            fresh->reserve(listing.entries.size());
        } else if (const std::size_t wanted = planned_.size() + listing.entries.size();
                   wanted > planned_.max_load_factor() * static_cast<float>(planned_.bucket_count())) {
            // Growing by the size of each folder would rehash everything for each one.
            planned_.reserve(std::max(wanted, 2 * planned_.size()));
        }
        for (const ListedEntry& entry : listing.entries) {
            xstring name = xstring::from_native(entry.name);
            const xstring path = JoinPath(folder_path, name);
            Guard(path, [&] {
                const FileStatus status = Check(entry.status, path);
                if (!IsPassedOver(path, status))
                    AddObject(folder, std::move(name), path, status, listing.walked, fresh,
                              &entry.link_target);
            });
        }
    }

    /// Every job before this one is complete.
    AddJob& NewJob(const xstring& path, const FileStatus& status)
    {
        HandOver(false);
        AddJob& job = jobs_.emplace_back();
        job.source.path = path;
        NoteStatus(status, job.source);
        return job;
    }

    /// The job may be changed until the next one is planned.
    AddJob& Plan(Node& parent, xstring name, const xstring& path, const FileStatus& status,
                 FreshNames* fresh = nullptr)
    {
        RequireValidName(name);
        RequireDepth(parent.Depth() + 1, name);
        AddJob& job = NewJob(path, status);
        Node& node = *(job.node = std::make_unique<Node>());
        node.kind = status.kind == FileKind::Folder ? NodeKind::Folder
                    : status.kind == FileKind::Link ? NodeKind::Link
                                                    : NodeKind::File;
        node.parent = &parent;
        node.name = std::move(name);
        node.mode = static_cast<std::uint16_t>(status.mode);
        node.modified = status.modified;
        if (node.kind == NodeKind::File)
            node.content.size = status.size;
        const PlannedName planned{&job, node.modified, node.content.size};
        if (fresh) {
            fresh->push_back(planned);
        } else if (const auto [place, is_new] = planned_.insert(planned); !is_new) {
            planned_.erase(place); // the answer was to replace it
            planned_.insert(planned);
        }
        return job;
    }

    const PlannedName* FindPlanned(const Node& parent, const xstring& name)
    {
        if (const auto names = fresh_names_.find(&parent); names != fresh_names_.end()) {
            planned_.insert(names->second.begin(), names->second.end());
            FreshNames().swap(names->second); // it stays, should the folder's listing still be under way
        }
        const auto found = planned_.find(PlannedKey{&parent, name.view()});
        return found == planned_.end() ? nullptr : &*found;
    }

    /// What will have the name once the jobs so far are done. Only its kind, name, parent and `implied` are
    /// safe to read.
    Node* Find(const Node& parent, const xstring& name)
    {
        const PlannedName* planned = FindPlanned(parent, name);
        return planned ? planned->job->node.get() : parent.Find(name);
    }

    Archive& archive_;
    Folders folders_;
    Dialogue& dialogue_;
    AddReport& report_;
    std::deque<AddJob>& jobs_;
    const PlannedJob& planned_job_;
    std::size_t handed_ = 0;
    std::unordered_set<PlannedName, HashPlanned, SamePlanned> planned_;
    std::unordered_map<const Node*, FreshNames> fresh_names_;
    std::map<std::uint64_t, bool> pseudo_devices_;
    std::map<std::uint64_t, std::int64_t> time_steps_;
    const platform::Timestamp started_ = CurrentTime();
    platform::Descriptor top_; ///< The folder of the source at hand.
    std::string top_of_;       ///< When that is the top of listed sources.
    platform::FileId top_id_;
    std::shared_ptr<const WalkedFolder> source_parent_;
    std::map<std::pair<xstring, xstring>, std::shared_ptr<const WalkedFolder>> listed_folders_;
    std::map<xstring, std::string> real_tops_;
};

} // namespace

void PlanAdd(Archive& archive, Node& folder, const std::vector<ListedSource>& sources, Folders folders,
             Dialogue& dialogue, AddReport& report, std::deque<AddJob>& jobs, const PlannedJob& planned)
{
    Planner planner(archive, folders, dialogue, report, jobs, planned);
    try {
        for (const ListedSource& source : sources)
            planner.AddSource(folder, source);
        planner.HandOver(true);
    } catch (const ReceiverFailed& receiver) {
        std::rethrow_exception(receiver.failure);
    }
}

void NoteStatus(const platform::FileStatus& status, StoredSource& source)
{
    source.kind = status.kind;
    source.id = status.id;
    source.size = status.size;
    source.modified = status.modified;
    source.changed = status.changed;
}

} // namespace velkarn::storage
