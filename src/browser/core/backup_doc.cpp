#include "browser/core/backup_doc.h"

#include "base/file_system.h"
#include "base/item_names.h"
#include "base/path.h"
#include "browser/core/messages.h"
#include "platform/beneath.h"
#include "platform/file_io.h"
#include "suite/callbacks.h"
#include "suite/velkarn_error.h"

#include <map>
#include <set>

namespace velkarn::browser {
namespace {

struct ChangedFiles {
    std::vector<ListedSource> sources;
    std::set<xstring> names_in_current_folder;
};

/// A folder on disk that stored items are compared with, reached from its target's folder through no link.
struct Place {
    const xstring& top;
    platform::FileId top_id;
    xstring relative; ///< Empty for the target's folder itself.
    platform::FileId id;
    int folder;
};

/// Links on disk are not followed, and neither is a stored name that would lead elsewhere. Each changed file
/// goes to the add with what was seen of it here, so that a folder swapped for a link meanwhile leads
/// nowhere.
void FindChangedFiles(const CEncryptedFolder& folder, const Place& place, const CEncryptedFolder* current,
                      ChangedFiles& changed)
{
    for (const CEncryptedObject* child : folder.Children()) {
        if (!IsValidName(child->name()))
            continue;
        const std::string name = child->name().native();
        const auto status = platform::Stat({place.folder, name});
        if (!status || status->kind == FileKind::Special ||
            child->IsFile() == (status->kind == FileKind::Folder))
            continue;
        xstring relative = place.relative.empty() ? child->name() : place.relative + u'/' + child->name();
        if (!child->IsFile()) {
            const auto below = platform::OpenFolderBeneath(place.folder, name, platform::FolderUse::Enter);
            const auto seen = below ? platform::Stat(below->get()) : platform::Failure{ENOENT};
            if (seen && seen->id == status->id)
                FindChangedFiles(*child->AsFolder(),
                                 {place.top, place.top_id, relative, status->id, below->get()}, current,
                                 changed);
        } else if (const IEncryptedItem& stored = child->engine_item();
                   status->modified > stored.GetTime() ||
                   (stored.GetAttributes() & item_attribute::kTimeUnsettled) != 0 ||
                   status->size != child->AsFile()->engine_file().GetSize()) {
            changed.sources.push_back({.top = place.top,
                                       .top_id = place.top_id,
                                       .relative = std::move(relative),
                                       .folder_id = place.id,
                                       .status = *status});
            if (&folder == current)
                changed.names_in_current_folder.insert(child->name());
        }
    }
}

/// The target's folder is taken by its path, as the user has it.
void FindChangedFiles(const CEncryptedFolder& target, const xstring& on_disk, const CEncryptedFolder* current,
                      ChangedFiles& changed)
{
    const auto top = platform::EnterFolder(on_disk.native(), platform::Links::Follow);
    const auto seen = top ? platform::Stat(top->get()) : platform::Failure{ENOENT};
    if (seen)
        FindChangedFiles(target, {on_disk, seen->id, {}, seen->id, top->get()}, current, changed);
}

} // namespace

xstring CBackupDoc::GetKindText() const
{
    return GetMessageText(fileset_ ? "COMMON.ENCRYPTED_FILESET" : "COMMON.ENCRYPTED_BACKUP");
}

void CBackupDoc::OnOpened()
{
    fileset_ = !storage().ReadDefinition().empty();
    if (fileset_) {
        read_only_ = true;
        Tell(GetMessageText("BROWSER.WARN_FILESET"), Severity::Warning);
    }
}

CEncryptedFolder* CBackupDoc::ChooseFirstFolder() const
{
    for (const TARGETS preferred : {TARGETS::Documents, TARGETS::FileSystem}) {
        if (CEncryptedTarget* target = FindTarget(preferred))
            return target;
    }
    return CBrowserDoc::ChooseFirstFolder();
}

void CBackupDoc::OnEditEncrypt()
{
    SelectAndAdd("BROWSER.BACKUP_ITEMS_TITLE", Sources::Keep,
                 std::bind_front(&CBackupDoc::BackupItems, this));
}

bool CBackupDoc::CanBackupHere() const
{
    const CEncryptedFolder* folder = current_folder();
    return CanEncrypt() && folder && !folder->IsNetworkRoot() && !folder->IsNetworkServer();
}

void CBackupDoc::OnEditBackupHere()
{
    SelectAndAdd("BROWSER.BACKUP_ITEMS_TITLE", Sources::Keep,
                 std::bind_front(&CBrowserDoc::EncryptItems, this));
}

void CBackupDoc::AddItems(const std::vector<xstring>& paths, Sources sources)
{
    current_folder() ? EncryptItems(paths, sources) : BackupItems(paths, sources);
}

void CBackupDoc::BackupItems(const std::vector<xstring>& paths, Sources sources)
{
    if (paths.empty())
        return;
    RunCommand(Effect::Changes, [&] {
        std::set<xstring> folders;
        for (const xstring& path : paths)
            folders.insert(ParentDir(WithoutTrailingSlash(NormalPath(path))));
        for (const xstring& folder : folders) {
            if (const CEncryptedObject* file = FindFileInTheWay(RealPath(folder))) {
                const xstring problem = GetMessageText("BROWSER.ERR_DUPLICATE_FILE_NAME");
                return Tell(Format(u"\"%s\"\n%s", file->name(), problem), Severity::Error);
            }
        }
        RunAdd(storage().GetRoot(), paths, sources, "COMMON.ENCRYPTION_PROGRESS");
    });
}

const CEncryptedObject* CBackupDoc::FindFileInTheWay(const xstring& folder) const
{
    const TargetPath place = SplitTargetPath(folder).value();
    const CEncryptedObject* object = FindTarget(place.target);
    for (const xstring& name : place.rest.split(u"/")) {
        if (object && !object->IsFile())
            object = object->AsFolder()->FindName(name);
    }
    return object && object->IsFile() ? object : nullptr;
}

void CBackupDoc::RestoreItems(const Objects& objects)
{
    std::map<const CEncryptedTarget*, std::vector<const IEncryptedItem*>> by_target;
    for (const CEncryptedObject* object : objects) {
        if (const CEncryptedFolder* folder = object->IsFile() ? object->parent() : object->AsFolder())
            by_target[&folder->target()].push_back(&object->engine_item());
    }
    RunCommand(Effect::Reads, [&] {
        RunTransfer("COMMON.DECRYPTION_PROGRESS", [&](TransferCallbacks callbacks) {
            callbacks.replace = ByPathsOnDisk(std::move(callbacks.replace));
            for (const auto& [target, items] : by_target) {
                const xstring place = GetTargetPath(target->number());
                if (!IsAbsolutePath(place))
                    throw velkarn_error("STORAGE.ERR_NO_TARGET_FOLDER", target->name());
                target->engine_directory().RunExtract(items, place, callbacks);
            }
        });
    });
}

void CBackupDoc::OnEditRefresh()
{
    RunCommand(Effect::Changes, [&] {
        ChangedFiles changed;
        dialogs_.RunLong([&] {
            const auto working = ShowWorking("BROWSER.UPDATE_LIST");
            for (const auto& target : targets()) {
                if (const xstring place = GetTargetPath(target->number()); IsAbsolutePath(place))
                    FindChangedFiles(*target, place, current_folder(), changed);
            }
        });
        if (changed.sources.empty())
            return;
        {
            const auto working = ShowWorking("BROWSER.UPDATING");
            RunAdd(storage().GetRoot(), changed.sources, Sources::Keep, "COMMON.UPDATE_PROGRESS",
                   ReplaceAlways);
        }
        if (current_folder())
            SelectNames(changed.names_in_current_folder);
    });
}

} // namespace velkarn::browser
