// Encrypt and Backup.

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "browser/core/messages.h"
#include "browser/core/source_shredding.h"
#include "browser/operations/operation_steps.h"
#include "browser/operations/target_name.h"
#include "platform/file_io.h"
#include "suite/callbacks.h"
#include "suite/options.h"
#include "suite/recognition.h"
#include "suite/shred_decision.h"
#include "suite/verification.h"

namespace velkarn::browser {
namespace {

struct Stored {
    xstring path;
    AddReport report;
    Verification verification;
};

Verification WantedVerification()
{
    return GetBooleanOption(BooleanOption::VerifyAfterEncryption) ? Verification::Done : Verification::Needed;
}

/// Adds the sources and commits; with Verification::Done it also verifies.
Stored Fill(IStorageAgent& storage, const xstring& path, const std::vector<xstring>& sources,
            Verification verification, const ReplaceCallback& replace = {})
{
    ProgressReporter progress(GetMessageText("COMMON.ENCRYPTION_PROGRESS"));
    AddReport report =
        storage.GetRoot().RunAdd(sources, {.replace = replace, .progress = std::ref(progress)});
    auto working = ShowWorking("BROWSER.CLOSING");
    storage.Close();
    working.reset();
    if (verification == Verification::Done) {
        working = ShowWorking("BROWSER.VERIFYING");
        VerifyWithProgress(path);
    }
    return {path, std::move(report), verification};
}

/// The old file goes only when the new one, written beside it, is committed and verified.
Stored Replace(const xstring& path, StorageKind kind, const std::vector<xstring>& sources,
               const KeyCallback& keys)
{
    xfile lock;
    if (GetFileKind(path) == FileKind::File)
        lock.open(path, Access::Read, Disposition::OpenExisting, Share::None);
    const xstring folder = ParentDir(path);
    const xstring sibling_name = xstring::from_native(MakeOwnTemporaryName(TemporaryContents::Ciphertext));
    const xstring sibling = JoinPath(folder, sibling_name);
    const StorageAgentPtr storage = CreateStorage(sibling, kind, [&](KeyRequest& request) {
        request.prompt_text.replace(sibling_name, GetFileName(path));
        keys(request);
    });

    try {
        Stored stored = Fill(*storage, sibling, sources, Verification::Done);
        Check(platform::Rename(sibling.native(), path.native(), platform::Existing::Replace), path);
        SyncParentDir(path);
        stored.path = path;
        return stored;
    } catch (...) {
        storage->Discard();
        std::ignore = platform::RemoveFile(sibling.native());
        throw;
    }
}

Stored Create(const TargetFile& target, StorageKind kind, const std::vector<xstring>& sources,
              const KeyCallback& keys)
{
    if (target.replaces)
        return Replace(target.path, kind, sources, keys);
    return Fill(*CreateStorage(target.path, kind, keys), target.path, sources, WantedVerification());
}

void Append(std::vector<xstring>& list, const std::vector<xstring>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

OperationResult ResultOf(const std::vector<Stored>& storages)
{
    OperationResult result;
    std::vector<xstring> passed_over, changed;
    for (const Stored& stored : storages) {
        result.storages.push_back(stored.path);
        Append(passed_over, stored.report.passed_over);
        Append(changed, stored.report.changed);
    }
    result.Warn("BROWSER.WARN_PASSED_OVER", passed_over);
    result.Warn("BROWSER.WARN_CHANGED_WHILE_READ", changed);
    return result;
}

/// Returns the sources that have to stay.
std::vector<xstring> ShredSources(const std::vector<Stored>& containers)
{
    const auto working = ShowWorking("BROWSER.SHREDDING");
    // A decision holds only for the moment, so all that takes time comes before the first.
    for (const Stored& stored : containers) {
        if (stored.verification == Verification::Needed) {
            ProgressReporter progress(GetMessageText("COMMON.VERIFICATION_PROGRESS"));
            VerifyStorageFile(stored.path, std::ref(progress));
        }
    }
    ShredDecision all;
    for (const Stored& stored : containers) {
        const ShredDecision decision = DecideShredding({stored.report}, stored.path, Verification::Done);
        Append(all.shred, decision.shred);
        Append(all.kept, decision.kept);
    }
    HandToShredder(all.shred, ShredReport::Ask);
    return all.kept;
}

} // namespace

OperationResult EncryptPaths(const std::vector<xstring>& sources, const xstring& folder,
                             const OperationContext& context)
{
    constexpr StorageKind kKind = StorageKind::Container;
    const OperationKeys keys(context);
    std::vector<xstring> untouchable = sources;
    std::vector<Stored> containers;
    const auto encrypt = [&](const std::vector<xstring>& items, const xstring& name) {
        const TargetFile target = ConfirmTargetName(folder, name, untouchable, context);
        containers.push_back(Create(target, kKind, items, keys.callback()));
        untouchable.push_back(target.path);
    };
    if (sources.size() > 1 && GetBooleanOption(BooleanOption::CombineFiles)) {
        encrypt(sources, AskCombinedName(kKind, context));
    } else {
        for (const xstring& source : sources)
            encrypt({source}, StorageNameFor(source, kKind));
    }

    OperationResult result = ResultOf(containers);
    if (!GetBooleanOption(BooleanOption::KeepSourceFiles))
        result.Warn("BROWSER.WARN_NOT_SHREDDED", ShredSources(containers));
    return result;
}

OperationResult BackUpPaths(const std::vector<xstring>& sources, const xstring& folder,
                            const OperationContext& context)
{
    constexpr StorageKind kKind = StorageKind::Backup;
    // An update writes, and reads back what it verifies.
    const OperationKeys keys(context, key_rights::kDecrypt | key_rights::kModify);
    const xstring name =
        sources.size() == 1 ? StorageNameFor(sources.front(), kKind) : AskCombinedName(kKind, context);
    const xstring path = JoinPath(folder, name);
    if (!GetBooleanOption(BooleanOption::UpdateBackup) || !IsBackupFile(path))
        return ResultOf(
            {Create(ConfirmTargetName(folder, name, sources, context), kKind, sources, keys.callback())});

    RequireNotOpen(path, context);
    const StorageAgentPtr backup = OpenStorage(path, OpenMode::Update, keys.callback());
    return ResultOf({Fill(*backup, path, sources, WantedVerification(), ReplaceIfNewer)});
}

} // namespace velkarn::browser
