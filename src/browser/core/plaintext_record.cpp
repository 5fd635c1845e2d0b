#include "browser/core/plaintext_record.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "platform/file_io.h"
#include "platform/run_mark.h"
#include "suite/folders.h"

#include <string_view>

namespace velkarn::browser {
namespace {

// A record is the state, of a fixed width so that it can be changed in place, then the folder's bytes.
constexpr std::string_view kOpen = "open \n";
constexpr std::string_view kEdits = "edits\n";
static_assert(kOpen.size() == kEdits.size());

constexpr int kRandomLength = 12;
constexpr std::size_t kMarkLength = 16;
constexpr char kMarkEnd = '-';

xstring RecordFolder()
{
    const xstring folder = GetSettingsDir(OptionLayer::User) + u"Plaintext Folders";
    if (!DirExists(folder))
        DirCreate(folder, kPrivateFolderMode);
    return folder;
}

/// The run that a record's name gives as answerable for it.
std::string MarkOf(const std::string& name)
{
    return name.size() > kMarkLength && name[kMarkLength] == kMarkEnd ? name.substr(0, kMarkLength)
                                                                      : std::string();
}

} // namespace

PlaintextRecord::PlaintextRecord(xstring file, xstring folder, bool edits)
    : file_(std::move(file)), folder_(std::move(folder)), edits_(edits)
{}

PlaintextRecord PlaintextRecord::Create(const xstring& folder)
{
    const xstring records = RecordFolder();
    const xstring name =
        MakeTempName(records, kRandomLength, xstring::from_native(platform::ThisRunMark() + kMarkEnd));
    if (name.empty())
        throw win_error(ErrorCode::CannotMake, records + u" : ");
    const xstring file = JoinPath(records, name);
    FileSave(file, AsBytes(std::string(kOpen) + std::string(folder.native())), kPrivateFileMode);
    return {file, folder, false};
}

void PlaintextRecord::MarkEdits()
{
    xfile record(file_, Access::Write, Disposition::OpenExisting, Share::Read);
    record.write_at(0, AsBytes(kEdits));
    record.flush();
    edits_ = true;
}

namespace {

bool WrittenSince(const xstring& folder, const platform::Timestamp& since, int depth)
{
    // Copies lie in the folder, or in a folder of their own inside it when their names clash.
    constexpr int kDeepest = 64;
    for (const DirEntry& entry : ListDir(folder)) {
        const xstring path = JoinPath(folder, entry.name);
        const auto status = platform::Stat(path.native());
        if (!status)
            continue;
        if (status->kind == FileKind::File && status->modified > since)
            return true;
        if (status->kind == FileKind::Folder && (depth == kDeepest || WrittenSince(path, since, depth + 1)))
            return true;
    }
    return false;
}

} // namespace

bool PlaintextRecord::FolderChangedSince() const
{
    const auto written = platform::Stat(file_.native());
    // Where nothing can be told, the folder is taken to hold changes: only the user may then shred it.
    if (!written)
        return true;
    try {
        return WrittenSince(folder_, written->modified, 0);
    } catch (const std::exception&) {
        return true;
    }
}

void PlaintextRecord::Remove()
{
    if (FileExists(file_))
        xfile::delete_file(file_);
}

std::vector<PlaintextRecord> ClaimRecordsOfEndedRuns()
{
    const xstring records = RecordFolder();
    std::vector<PlaintextRecord> claimed;
    for (const DirEntry& entry : ListDir(records)) {
        const std::string name = entry.name.native();
        if (entry.kind != FileKind::File || !platform::IsRunGone(MarkOf(name)))
            continue;
        // Whoever renames it first has it.
        const xstring file =
            JoinPath(records, xstring::from_native(platform::ThisRunMark() + name.substr(kMarkLength)));
        if (!platform::Rename(JoinPath(records, entry.name).native(), file.native()))
            continue;
        const SecretBytes contents = FileLoad(file);
        const std::string_view text = AsChars(contents);
        const std::string_view state = text.substr(0, kOpen.size());
        const std::string_view folder = text.substr(state.size());
        if ((state != kOpen && state != kEdits) || folder.empty()) {
            // Cut short before any folder was made for it.
            xfile::delete_file(file);
            continue;
        }
        claimed.push_back({file, xstring::from_native(folder), state == kEdits});
    }
    return claimed;
}

} // namespace velkarn::browser
