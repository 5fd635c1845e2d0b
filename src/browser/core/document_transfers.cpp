// Between the disk and the storage.

#include "base/path.h"
#include "browser/core/browser_doc.h"
#include "browser/core/messages.h"
#include "browser/core/plaintext_folder.h"
#include "suite/callbacks.h"

#include <map>

namespace velkarn::browser {

void CBrowserDoc::RunTransfer(const char* title_key, const Transfer& transfer)
{
    ErrorHandler handler;
    try {
        dialogs_.RunLong([&] {
            zad::ReplaceCallbackClass replace;
            ProgressReporter progress(GetMessageText(title_key));
            const auto on_error = [&](const xstring& object, const generic_error& error) {
                errors_seen_ = true;
                return handler(object, error);
            };
            transfer({std::ref(replace), on_error, std::ref(progress)});
        });
    } catch (const generic_error&) {
        // A run that is cancelled or fails later has still left these out.
        handler.TellWhatWasIgnored();
        throw;
    }
    handler.TellWhatWasIgnored();
}

AddReport CBrowserDoc::RunAdd(IEncryptedDirectory& directory, const std::vector<xstring>& paths,
                              Sources sources, const char* title_key, const ReplaceCallback& replace)
{
    std::vector<ListedSource> named;
    named.reserve(paths.size());
    for (const xstring& path : paths)
        named.push_back({.top = path});
    return RunAdd(directory, named, sources, title_key, replace);
}

AddReport CBrowserDoc::RunAdd(IEncryptedDirectory& directory, const std::vector<ListedSource>& listed,
                              Sources sources, const char* title_key, const ReplaceCallback& replace)
{
    AddReport report;
    for (const ListedSource& source : listed)
        since_open_.added.push_back(source.relative.empty() ? source.top
                                                            : JoinPath(source.top, source.relative));
    ChangeContents([&] {
        RunTransfer(title_key, [&](TransferCallbacks callbacks) {
            if (replace)
                callbacks.replace = replace;
            report = directory.RunAddListed(listed, callbacks);
        });
    });
    if (sources == Sources::Shred)
        adds_to_shred_.push_back(report);
    TellAboutPaths(GetMessageText("BROWSER.WARN_PASSED_OVER"), report.passed_over);
    TellAboutPaths(GetMessageText("BROWSER.WARN_CHANGED_WHILE_READ"), report.changed);
    return report;
}

void CBrowserDoc::SelectAndAdd(const char* title_key, Sources preset,
                               const std::function<void(const std::vector<xstring>&, Sources)>& add)
{
    RunCommand(Effect::Reads, [&] {
        const auto chosen = dialogs_.SelectItems(
            {GetMessageText(title_key), GetMessageText("BROWSER.SHRED_ITEMS"), preset == Sources::Shred});
        if (chosen)
            add(chosen->paths, chosen->checked ? Sources::Shred : Sources::Keep);
    });
}

void CBrowserDoc::AddItems(const std::vector<xstring>& paths, Sources sources)
{
    EncryptItems(paths, sources);
}

void CBrowserDoc::EncryptItems(const std::vector<xstring>& paths, Sources sources)
{
    if (paths.empty())
        return;
    RunCommand(Effect::Changes, [&] {
        const AddReport report =
            RunAdd(current_->engine_directory(), paths, sources, "COMMON.ENCRYPTION_PROGRESS");
        const std::set<xstring> skipped(report.skipped.begin(), report.skipped.end());
        std::set<xstring> names;
        for (const xstring& source : report.sources) {
            if (!skipped.contains(source))
                names.insert(GetFileName(source));
        }
        SelectNames(names);
    });
}

void CBrowserDoc::DecryptItems(const Objects& objects, const CEncryptedFolder* base)
{
    DecryptToChosenFolder(objects, [&](const CEncryptedObject& object) {
        const CEncryptedFolder* from = base              ? base
                                       : object.parent() ? &object.parent()->target()
                                                         : object.AsFolder();
        return from ? &from->engine_directory() : object.engine_item().GetDirectory();
    });
}

void CBrowserDoc::DecryptScatteredItems(const Objects& objects)
{
    DecryptToChosenFolder(objects,
                          [](const CEncryptedObject& object) { return object.engine_item().GetDirectory(); });
}

void CBrowserDoc::DecryptToChosenFolder(const Objects& objects, const BaseOf& base_of)
{
    RunCommand(Effect::Reads, [&] {
        const std::optional<xstring> folder = dialogs_.AskDecryptFolder();
        if (!folder)
            return;
        RunTransfer("COMMON.DECRYPTION_PROGRESS", [&](const TransferCallbacks& callbacks) {
            Extract(objects, base_of, *folder, callbacks);
        });
    });
}

void CBrowserDoc::Extract(const Objects& objects, const BaseOf& base_of, const xstring& folder,
                          const TransferCallbacks& callbacks)
{
    std::map<IEncryptedDirectory*, std::vector<const IEncryptedItem*>> groups;
    for (const CEncryptedObject* object : objects)
        groups[base_of(*object)].push_back(&object->engine_item());
    const ScopedModeWord deleted_too(*storage_, ModeWord::ReadDeleted);
    for (const auto& [base, items] : groups)
        base->RunExtract(items, folder, callbacks);
}

std::vector<xstring> CBrowserDoc::DecryptForTransfer(const std::vector<const IEncryptedItem*>& items,
                                                     bool show_progress)
{
    std::vector<xstring> paths;
    const auto decrypt = [&](const TransferCallbacks& callbacks) {
        if (!transfer_folder_)
            transfer_folder_ = std::make_unique<PlaintextFolder>();
        paths = transfer_folder_->Receive(*storage_, items, callbacks.progress);
    };
    RunCommand(Effect::Reads,
               [&] { show_progress ? RunTransfer("COMMON.DECRYPTION_PROGRESS", decrypt) : decrypt({}); });
    return paths;
}

} // namespace velkarn::browser
