// Opening a document, and keeping its model and its observers in step with the engine.

#include "browser/core/browser_doc.h"

#include "base/file_system.h"
#include "base/file_time.h"
#include "base/path.h"
#include "browser/core/messages.h"
#include "browser/core/plaintext_folder.h"
#include "browser/core/settings.h"
#include "browser/core/unstored_changes.h"
#include "suite/options.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace velkarn::browser {

CBrowserDoc::CBrowserDoc(DocumentDialogs& dialogs) : dialogs_(dialogs) {}

CBrowserDoc::~CBrowserDoc()
{
    try {
        RecordChangesAsLost(GetMessageText("BROWSER.CHANGES_LOST_AT_END"));
    } catch (const std::exception&) {
        // Nothing is left to tell it with.
    }
    // Their edits were never stored: the next start names them.
    SettleEditedCopies(false);
}

void CBrowserDoc::RecordChangesAsLost(const xstring& reason)
{
    if (open_ && modified_ && !read_only_ && !std::exchange(recorded_as_lost_, true))
        RecordUnstoredChanges(path_, reason, since_open_);
}

void CBrowserDoc::AddObserver(DocumentObserver& observer)
{
    observers_.push_back(&observer);
}

void CBrowserDoc::RemoveObserver(DocumentObserver& observer)
{
    std::erase(observers_, &observer);
}

void CBrowserDoc::Notify(const std::function<void(DocumentObserver&)>& call)
{
    for (DocumentObserver* observer : std::vector(observers_)) {
        if (std::ranges::find(observers_, observer) != observers_.end())
            call(*observer);
    }
}

bool CBrowserDoc::RunCommand(Effect effect, const std::function<void()>& command)
{
    bool finished = false;
    ++running_commands_;
    try {
        command();
        finished = true;
    } catch (const std::exception& error) {
        if (!IsUserAbort(error)) {
            errors_seen_ |= effect == Effect::Changes;
            TellError(error);
        }
    }
    --running_commands_;
    return finished;
}

bool CBrowserDoc::OnOpenDocument(const xstring& path, const KeyCallback& key_callback, bool read_only)
{
    path_ = path;
    read_only_ = read_only;
    hides_descriptions_file_ = GetBooleanOption(BooleanOption::ProcessDescriptionFiles);
    hides_keywords_file_ = GetBooleanOption(BooleanOption::ProcessKeywordFiles);

    open_ = RunCommand(Effect::Reads, [&] {
        if (PathExists(path_))
            OpenStorageFile(key_callback);
        else
            CreateStorageFile(key_callback);
        OnOpened();
    });
    if (!open_) {
        ReleaseModel();
        storage_.reset();
    } else if (setting::kRememberOpenDir.Get()) {
        BrowserSettings().WriteString(kGeneralSection, setting::kLastOpenFileDir, GetFileDir(path_));
    }
    return open_;
}

void CBrowserDoc::OpenStorageFile(const KeyCallback& key_callback)
{
    dialogs_.RunLong([&] {
        auto working = ShowWorking("BROWSER.OPENING");
        storage_ = OpenStorage(path_, read_only_ ? OpenMode::ReadOnly : OpenMode::ReadWrite, key_callback);
        info_.ids = ReadStorageIds(path_).value_or(StorageIds());
        if (const auto status = FindFileStatus(path_, Links::Follow)) {
            info_.modified = status->modified.seconds;
            info_.size = status->size;
            if (status->created != Timestamp{})
                info_.created = status->created.seconds;
        }
        working.reset();
        working = ShowWorking("BROWSER.READING_DIRECTORY");
        ReadDocumentInfo();
    });
    if (!read_only_ && (attributes_ & storage_attribute::kWritable) == 0) {
        read_only_ = true;
        Tell(GetMessageText("BROWSER.WARN_READ_ONLY"), Severity::Warning);
    }
}

void CBrowserDoc::CreateStorageFile(const KeyCallback& key_callback)
{
    const StorageKind kind = IsBackup() ? StorageKind::Backup : StorageKind::Container;
    dialogs_.RunLong([&] {
        storage_ = CreateStorage(path_, kind, key_callback);
        // It waits for the new key, which is made meanwhile, and fails as the key does.
        ReadDocumentInfo();
    });
    info_.ids = IsBackup() ? StorageIds{GetDefaultBackupHandler(), GetDefaultBackupAgent()}
                           : StorageIds{GetDefaultContainerHandler(), GetDefaultContainerAgent()};
    info_.created = info_.modified = CurrentTime().seconds;
    read_only_ = false;
    modified_ = true;
}

void CBrowserDoc::ReadDocumentInfo()
{
    const IStorageProperties& properties = storage_->GetProperties();
    attributes_ = properties.GetAttributes();
    info_.algorithms = properties.GetAlgorithmNames();
    info_.comment = properties.GetComment();
    info_.description = storage_->GetDescription();
    LoadNewTargets();
    CountDeletedFiles();
    current_ = ChooseFirstFolder();
}

CEncryptedTarget* CBrowserDoc::FindTarget(TARGETS number) const
{
    const auto found = std::ranges::find(targets_, number, &CEncryptedTarget::number);
    return found == targets_.end() ? nullptr : found->get();
}

void CBrowserDoc::LoadNewTargets()
{
    for (const TargetNumber number : storage_->GetTargets()) {
        const auto target = static_cast<TARGETS>(number);
        if (!FindTarget(target))
            targets_.push_back(std::make_unique<CEncryptedTarget>(*this, target, storage_->GetRoot(number)));
    }
}

void CBrowserDoc::CountDeletedFiles()
{
    has_deleted_files_ = Supports(storage_attribute::kDeletedItems) &&
                         (!Supports(storage_attribute::kContentCounts) ||
                          storage_->GetProperties().GetContentCounts().deleted_files > 0);
}

CEncryptedFolder* CBrowserDoc::ChooseFirstFolder() const
{
    return targets_.empty() ? nullptr : targets_.front().get();
}

void CBrowserDoc::ChangeContents(const std::function<void()>& change)
{
    std::exception_ptr failure;
    try {
        change();
    } catch (...) {
        failure = std::current_exception();
    }
    RefreshModel();
    SetModified();
    if (failure)
        std::rethrow_exception(failure);
}

void CBrowserDoc::RefreshModel()
{
    RetiredObjects retired;
    for (const auto& target : targets_)
        target->Refresh(retired);
    LoadNewTargets();
    CountDeletedFiles();

    std::unordered_set<const CEncryptedObject*> gone(retired.size());
    for (const auto& object : retired)
        gone.insert(object.get());
    const auto has_gone = [&](const CEncryptedObject* object) {
        while (object && !gone.contains(object))
            object = object->parent();
        return object != nullptr;
    };

    const CEncryptedFolder* const shown = current_;
    while (has_gone(current_))
        current_ = current_->parent();
    if (!current_)
        current_ = CBrowserDoc::ChooseFirstFolder();
    if (Files left = results_; std::erase_if(left, has_gone) > 0)
        SetResults(std::move(left), false);
    Notify(&DocumentObserver::OnContentsChanged);
    if (current_ != shown)
        Notify(&DocumentObserver::OnCurrentFolderChanged);
}

void CBrowserDoc::SetModified()
{
    modified_ = true;
    Notify(&DocumentObserver::OnStateChanged);
}

ItemCounts CBrowserDoc::GetStatistics() const
{
    Objects roots;
    for (const auto& target : targets_)
        roots.push_back(target.get());
    return CountItems(roots);
}

void CBrowserDoc::SetCurrentFolder(CEncryptedFolder& folder)
{
    if (std::exchange(current_, &folder) != &folder)
        Notify(&DocumentObserver::OnCurrentFolderChanged);
}

void CBrowserDoc::OnViewParentFolder()
{
    if (CanGoToParent())
        SetCurrentFolder(*current_->parent());
}

void CBrowserDoc::SelectNames(const std::set<xstring>& names)
{
    Objects chosen = current_->VisibleChildren();
    std::erase_if(chosen, [&](const CEncryptedObject* child) { return !names.contains(child->name()); });
    if (!chosen.empty())
        Notify([&](DocumentObserver& observer) { observer.OnSelectItems(chosen); });
}

} // namespace velkarn::browser
