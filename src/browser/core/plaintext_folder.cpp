#include "browser/core/plaintext_folder.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "browser/core/messages.h"
#include "platform/file_io.h"
#include "shred/shredder.h"
#include "suite/velkarn_error.h"

#include <map>
#include <set>
#include <utility>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarn::browser {
namespace {

/// 72 random bits: nobody can guess the name and take it first.
constexpr int kFolderNameLength = 12;

PlaintextRecord RecordNewFolder()
{
    const xstring parent = FetchTempDir();
    const xstring name = MakeTempName(parent, kFolderNameLength);
    if (name.empty())
        throw win_error(ErrorCode::CannotMake, parent + u" : ");
    PlaintextRecord record = PlaintextRecord::Create(NormalPath(JoinPath(parent, name)));
    if (const auto made = platform::MakeFolder(record.folder().native(), kPrivateFolderMode); !made) {
        record.Remove();
        Check(made, u"DirCreate : ", record.folder());
    }
    return record;
}

/// Whether a record that outlived its run names a folder that a run made for copies, or the place of one
/// that was never made: a name of that form right in this user's temporary folder, where nobody else can
/// swap it, and there a folder of the user's own, not a link. A record that was planted or has come from
/// elsewhere must not make us destroy what it names.
bool IsPlaceOfCopies(const xstring& folder)
{
    constexpr std::string_view kNameLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const xstring parent = FetchTempDir();
    const std::string name = GetFileName(folder).native();
    if (folder != NormalPath(JoinPath(parent, xstring::from_native(name))) ||
        name.size() != kFolderNameLength || name.find_first_not_of(kNameLetters) != std::string::npos)
        return false;
    const auto top = platform::OpenFolder(parent.native(), platform::Links::Follow);
    if (!top)
        return false;
    const auto above = platform::Stat(top->get());
    const unsigned me = geteuid();
    if (!above || (above->owner != me && above->owner != 0) ||
        ((above->mode & (S_IWGRP | S_IWOTH)) != 0 && (above->mode & S_ISVTX) == 0))
        return false;
    const auto status = platform::Stat({top->get(), name});
    if (!status)
        return status.error() == ENOENT;
    return status->kind == FileKind::Folder && status->owner == me && !status->mount_root;
}

} // namespace

PlaintextFolder::PlaintextFolder() : record_(RecordNewFolder()) {}

PlaintextFolder::~PlaintextFolder()
{
    try {
        Shred();
    } catch (const std::exception& error) {
        TellError(error);
    }
}

void PlaintextFolder::Shred()
{
    if (std::exchange(settled_, true))
        return;
    try {
        ShredRecordedFolder(record_);
    } catch (generic_error& error) {
        error.add_prefix(Format(u"%s \"%s\"", GetMessageText("BROWSER.ERR_SHREDDING_FAILURE"), path()));
        throw;
    }
}

void PlaintextFolder::NoteChanges()
{
    if (record_.holds_edits())
        return;
    try {
        record_.MarkEdits();
    } catch (const std::exception& error) {
        TellError(error);
    }
}

void PlaintextFolder::Keep()
{
    settled_ = true;
    NoteChanges();
}

std::vector<xstring> PlaintextFolder::Receive(IStorageAgent& storage,
                                              const std::vector<const IEncryptedItem*>& items,
                                              const ProgressCallback& progress)
{
    std::vector<xstring> paths;
    std::set<xstring> names;
    std::map<std::pair<IEncryptedDirectory*, xstring>, std::vector<const IEncryptedItem*>> runs;
    for (const IEncryptedItem* item : items) {
        const xstring name = item->GetName();
        const bool free = names.insert(name).second && !PathExists(JoinPath(path(), name));
        const xstring folder = free ? path() : CreateTempDir(path());
        paths.push_back(JoinPath(folder, name));
        runs[{item->GetDirectory(), folder}].push_back(item);
    }
    const ScopedModeWord deleted_too(storage, ModeWord::ReadDeleted);
    for (const auto& [route, run] : runs)
        route.first->RunExtract(run, route.second, {{}, {}, progress});
    return paths;
}

void ShredRecordedFolder(PlaintextRecord& record)
{
    // A record may outlive its folder by a moment: the shredder renames what it queues.
    if (GetFileKind(record.folder()) != FileKind::Missing)
        AsyncShredder().Shred(record.folder());
    record.Remove();
}

std::vector<PlaintextRecord> ShredFoldersOfEndedRuns()
{
    std::vector<PlaintextRecord> kept;
    for (PlaintextRecord& record : ClaimRecordsOfEndedRuns()) {
        try {
            if (!IsPlaceOfCopies(record.folder()))
                throw velkarn_error("BROWSER.ERR_NOT_A_COPIES_FOLDER", record.folder());
            const bool exists = GetFileKind(record.folder()) == FileKind::Folder;
            // A copy saved in its program after its run was gone holds the only copy of that change.
            if (exists && !record.holds_edits() && record.FolderChangedSince())
                record.MarkEdits();
            if (exists && record.holds_edits())
                kept.push_back(std::move(record));
            else
                ShredRecordedFolder(record);
        } catch (const std::exception& error) {
            // It stays on record, for the start after this run.
            TellError(error);
        }
    }
    return kept;
}

} // namespace velkarn::browser
