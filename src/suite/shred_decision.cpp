#include "suite/shred_decision.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "suite/verification.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace velkarn {
namespace {

std::mutex key_files_mutex;
std::vector<platform::FileId> key_files;

bool IsKeyFile(const platform::FileId& id)
{
    const std::scoped_lock lock(key_files_mutex);
    return std::ranges::find(key_files, id) != key_files.end();
}

bool IsUnchanged(const StoredSource& stored, const FileStatus& now)
{
    if (now.kind != stored.kind || now.id != stored.id)
        return false;
    // A folder is judged by what it holds.
    return now.kind == FileKind::Folder ||
           (now.size == stored.size && now.modified == stored.modified && now.changed == stored.changed);
}

class Judge {
public:
    explicit Judge(const std::vector<AddReport>& reports)
    {
        for (const AddReport& report : reports) {
            for (const StoredSource& source : report.stored) {
                if (report.receipt && source.item_number < report.receipt->kept.size() &&
                    report.receipt->kept[source.item_number])
                    committed_.emplace(source.path.view(), &source);
            }
        }
    }

    /// True when the whole object goes; it then stands for all below it in the decision.
    bool Consider(const xstring& path)
    {
        const std::optional<FileStatus> now = FindFileStatus(path);
        if (!now || !IsCommitted(path, *now) || IsKeyFile(now->id))
            return Keep(path);
        if (now->kind == FileKind::Folder && !ConsiderContents(path))
            return false;
        decision.shred.push_back(path);
        return true;
    }

    ShredDecision decision;

private:
    bool Keep(const xstring& path)
    {
        decision.kept.push_back(path);
        return false;
    }

    bool IsCommitted(const xstring& path, const FileStatus& now) const
    {
        const auto [first, last] = committed_.equal_range(path.view());
        for (auto entry = first; entry != last; ++entry) {
            if (IsUnchanged(*entry->second, now))
                return true;
        }
        return false;
    }

    bool ConsiderContents(const xstring& folder)
    {
        std::vector<DirEntry> entries;
        try {
            entries = ListDir(folder);
        } catch (const generic_error&) {
            return Keep(folder);
        }
        const std::size_t before = decision.shred.size();
        bool all = true;
        for (const DirEntry& entry : entries)
            all &= Consider(JoinPath(folder, entry.name));
        if (all)
            decision.shred.resize(before);
        return all;
    }

    std::multimap<std::u16string_view, const StoredSource*> committed_;
};

bool LiesBelowAnother(xstring path, const std::set<xstring>& sources)
{
    while (IsAbsolutePath(path) && !IsRootDir(path)) {
        path = ParentDir(path);
        if (sources.contains(path))
            return true;
    }
    return false;
}

} // namespace

void SpareKeyFile(const xstring& path)
{
    const std::optional<FileStatus> status = FindFileStatus(path, Links::Follow);
    if (!status || IsKeyFile(status->id))
        return;
    const std::scoped_lock lock(key_files_mutex);
    key_files.push_back(status->id);
}

ShredDecision DecideShredding(const std::vector<AddReport>& reports, const xstring& storage_path,
                              Verification verification, const ProgressCallback& progress)
{
    std::set<xstring> sources;
    bool committed = false;
    for (const AddReport& report : reports) {
        sources.insert(report.sources.begin(), report.sources.end());
        committed |= report.receipt && !report.receipt->kept.empty();
    }
    if (committed && verification == Verification::Needed)
        VerifyStorageFile(storage_path, progress);

    Judge judge(reports);
    for (const xstring& source : sources) {
        if (!LiesBelowAnother(source, sources) && PathExists(source))
            judge.Consider(source);
    }
    return std::move(judge.decision);
}

} // namespace velkarn
