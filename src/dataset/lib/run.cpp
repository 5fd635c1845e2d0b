#include "dataset/lib/run.h"

#include "base/file_system.h"
#include "base/path.h"
#include "components/key_identifiers.h"
#include "shred/shredder.h"
#include "suite/callbacks.h"
#include "suite/catalogue.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn::dslib {
namespace {

constexpr std::size_t kPathsInWindow = 12;

KeyPreset PresetOf(const backup_job& job)
{
    if (job.key_kind == key_kind::handle)
        return {.key_name = job.password};
    if (GetBooleanOption(BooleanOption::FromCellarinOnly))
        return {};

    KeyPreset preset;
    if (job.has_password())
        preset.password = job.password;
    if (job.has_key_file())
        preset.key_file = job.key_file;
    if (job.has_yubikey()) {
        preset.yubikey = job.has_password() ? YubikeyUse::WithPassword : YubikeyUse::Alone;
        preset.yubikey_file = job.key_file;
    }
    return preset;
}

/// What the walk found in a folder that it listed is reached again as it was found there; what the selection
/// names, by its path.
std::vector<ListedSource> SourcesOf(const std::set<xstring>& paths, const FileList& files)
{
    std::vector<ListedSource> sources;
    sources.reserve(paths.size());
    for (const xstring& path : paths) {
        const auto listed = files.listed.find(path);
        sources.push_back(listed == files.listed.end() ? ListedSource{.top = path} : listed->second);
    }
    return sources;
}

} // namespace

void Run::RequireSomethingFound(const FileList& files)
{
    missing_.assign(files.missing.begin(), files.missing.end());
    if (files.all_missing())
        throw velkarn_error("DATASET.ERR_NOTHING_FOUND", ListPaths(missing_));
}

KeyCallback Run::MakeKey(std::uint8_t right, const backup_job& job) const
{
    return MakeKeyCallback({.preset = options_.key ? *options_.key : PresetOf(job),
                            .required_rights = right,
                            .strict_preset = options_.key.has_value()});
}

ProgressCallback Run::MakeProgress(const xstring& title_key) const
{
    if (!options_.show_progress)
        return options_.progress;
    return [reporter = std::make_shared<ProgressReporter>(GetMessageText(title_key))](
               const xstring& text, int first, int second) { return (*reporter)(text, first, second); };
}

void Run::Add(IStorageAgent& storage, const FileList& files, const xstring& title_key, ErrorCallback on_error)
{
    report_ = storage.GetRoot().RunAddListed(
        SourcesOf(files.objects, files),
        {.replace = ReplaceIfNewer, .error = on_error, .progress = MakeProgress(title_key)});
    const AddReport folders =
        storage.AddBareFolders(SourcesOf(files.empty_folders, files),
                               {.replace = ReplaceIfNewer, .error = on_error, .progress = {}});
    report_.failed.insert(report_.failed.end(), folders.failed.begin(), folders.failed.end());
}

void Run::Finish(IStorageAgent& storage, bool before_shredding)
{
    if (before_shredding || GetBooleanOption(BooleanOption::VerifyAfterEncryption))
        storage.CloseVerified(MakeProgress("COMMON.VERIFICATION_PROGRESS"));
    else
        storage.Close();
}

void Run::ShredSources(const xstring& script)
{
    ShredDecision decision = DecideShredding({report_}, path_, Verification::Done);
    for (xstring& path : decision.kept)
        if (!IsSameFile(path, path_))
            unshredded_.push_back(std::move(path));
    if (!script.empty())
        decision.shred.push_back(script);
    if (decision.shred.empty())
        return;

    AsyncShredder shredder;
    bool stopped = false;
    for (const xstring& path : decision.shred) {
        // The script may have gone already, as one of the sources.
        if (!PathExists(path))
            continue;
        try {
            if (!stopped)
                shredder.Enqueue(path);
        } catch (const generic_error& error) {
            stopped = error.is_user_abort();
        }
        if (PathExists(path))
            unshredded_.push_back(path);
    }
    shredder.Start();
}

void Run::TellWhatStays() const
{
    std::vector<xstring> paragraphs;
    const auto tell = [&](const xstring& key, const std::vector<xstring>& paths) {
        if (!paths.empty())
            paragraphs.push_back(GetMessageText(key) + u'\n' + ListPaths(paths));
    };
    tell("DATASET.NOT_FOUND", missing_);
    tell("DATASET.NOT_STORED", report_.failed);
    tell("DATASET.PASSED_OVER", report_.passed_over);
    tell("DATASET.CHANGED", report_.changed);
    tell("DATASET.NOT_SHREDDED", unshredded_);
    if (!paragraphs.empty())
        GetPrompts().ShowMessage(GetFileName(path_), Join(paragraphs, u"\n\n"), Severity::Warning);
    if (options_.fail_when_originals_kept && !unshredded_.empty())
        throw velkarn_error("DATASET.ERR_ORIGINALS_KEPT", path_);
}

xstring Run::ListPaths(const std::vector<xstring>& paths) const
{
    return options_.show_progress ? AbridgeLines(paths, kPathsInWindow) : Join(paths, u"\n");
}

} // namespace velkarn::dslib
