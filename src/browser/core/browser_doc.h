#pragma once

#include "browser/core/document_dialogs.h"
#include "browser/core/document_observer.h"
#include "browser/core/encrypted_folder.h"
#include "browser/core/unstored_changes.h"
#include "suite/recognition.h"
#include "suite/shred_decision.h"
#include "suite/storage_access.h"

namespace velkarn::browser {

class PlaintextFolder;

enum class CloseMode {
    Ask,
    /// Nobody is there: what was stored is committed, since edits whose copies are shredded live nowhere
    /// else, and after errors no source is shredded.
    Quiet,
};

/// What becomes of the sources of an add. A move is an add whose sources are shredded at the close.
enum class Sources { Keep, Shred };

/// The storage's file as it was at the open, and what the status bar shows of it.
struct DocumentInfo {
    StorageIds ids;
    std::optional<std::int64_t> created; ///< Seconds since 1970.
    std::optional<std::int64_t> modified;
    std::optional<std::uint64_t> size;
    AlgorithmNames algorithms;
    xstring comment;     ///< Stored in the clear.
    xstring description; ///< Stored encrypted.
};

/// An open container or backup. Each command asks its own questions, shows its own errors and tells the
/// observers what changed; none throws. Call a command only while its Can function agrees. The const
/// functions answer from memory, so they are safe during a long call.
class CBrowserDoc {
public:
    CBrowserDoc(const CBrowserDoc&) = delete;
    CBrowserDoc& operator=(const CBrowserDoc&) = delete;
    /// Discards what was not committed, and records it as lost.
    virtual ~CBrowserDoc();

    void AddObserver(DocumentObserver& observer);
    void RemoveObserver(DocumentObserver& observer);

    // Opening and closing

    /// Opens the file, or creates it when it is missing. False after a failure, which has been shown.
    bool OnOpenDocument(const xstring& path, const KeyCallback& key_callback, bool read_only = false);
    /// Commits, verifies, and hands the sources of moves to the shredder.
    void OnCloseDocument(CloseMode mode = CloseMode::Ask);
    bool CanCompress() const { return Supports(storage_attribute::kCompress) && !read_only_; }
    /// Closes the document too.
    void OnFileCompress();
    bool CanDiscard() const { return IsOpen() && modified_; }
    void OnFileDiscard();

    // State

    bool IsOpen() const { return open_; }
    /// For a program that must end while the document is open: records its changes as lost, once.
    void RecordChangesAsLost(const xstring& reason);
    /// A command is under way, perhaps waiting for the user; the document must not be closed under it.
    bool IsBusy() const { return running_commands_ > 0; }
    bool IsModified() const { return modified_; }
    bool IsReadOnly() const { return read_only_; }
    bool IsWritable() const { return IsOpen() && !read_only_; }
    virtual bool IsBackup() const = 0;
    /// All of these storage_attribute bits.
    bool Supports(std::uint64_t attributes) const { return (attributes_ & attributes) == attributes; }
    const xstring& path() const { return path_; }
    const DocumentInfo& info() const { return info_; }
    virtual xstring GetKindText() const = 0;
    ItemCounts GetStatistics() const;
    /// For a drop on the list that names no effect.
    virtual Sources GetDefaultDropEffect() const { return Sources::Keep; }
    /// The engine itself; not during a long call.
    IStorageAgent& storage() const { return *storage_; }

    /// A container has one.
    const std::vector<std::unique_ptr<CEncryptedTarget>>& targets() const { return targets_; }
    /// Null only in a backup that holds nothing, and once closed.
    CEncryptedFolder* current_folder() const { return current_; }
    void SetCurrentFolder(CEncryptedFolder& folder);
    bool CanGoToParent() const { return current_ && current_->parent(); }
    void OnViewParentFolder();

    // Adding and extracting

    /// Edit > Encrypt, and a backup's Edit > Backup.
    bool CanEncrypt() const { return IsWritable() && normal_mode_; }
    virtual void OnEditEncrypt() = 0;
    /// Paste and drop: into the current folder, or under their own targets in a backup that has none.
    virtual void AddItems(const std::vector<xstring>& paths, Sources sources);
    void EncryptItems(const std::vector<xstring>& paths, Sources sources);
    /// Asks for a folder. Items land at their path below `base`, or without one below their target.
    void DecryptItems(const Objects& objects, const CEncryptedFolder* base = nullptr);
    /// For deleted files: each lands directly in the folder asked for.
    void DecryptScatteredItems(const Objects& objects);
    /// Copies for the clipboard or a drag, which are shredded when the document ends. None after a failure.
    std::vector<xstring> DecryptForTransfer(const std::vector<const IEncryptedItem*>& items,
                                            bool show_progress);
    /// Expires when the document ends.
    std::weak_ptr<CBrowserDoc> WhileOpen() const { return while_open_; }

    // Editing

    bool CanCreateFolder() const { return IsWritable() && current_; }
    void OnEditNewFolder();
    /// Whether the object may be renamed, moved and deleted.
    bool CanEdit(const CEncryptedObject& object) const { return IsWritable() && object.parent(); }
    void RenameItem(CEncryptedObject& object);
    /// Items of one folder. The current folder may be among them; its parent then takes its place.
    void DeleteItems(const Objects& objects);
    void MoveItems(const Objects& objects);
    bool CanComment(const CEncryptedObject& object) const;
    /// For a target, the storage's own descriptions.
    void EditComment(CEncryptedObject& object);
    void OnFileProperties();
    void SetDescriptions(const xstring& comment, const xstring& description);

    // The results window

    bool CanFilter() const { return current_ != nullptr; }
    void OnViewFilter();
    void OnViewFindDuplicates();
    bool CanShowDeleted() const { return current_ && has_deleted_files_; }
    void OnViewShowDeleted();
    const Files& results() const { return results_; }
    /// Such results have no parent, and cannot be edited or located.
    bool ResultsAreDeleted() const { return results_deleted_; }
    bool IsNormalMode() const { return normal_mode_; }
    bool CanSwitchViewMode() const { return !results_.empty(); }
    void SetNormalMode(bool normal);
    /// Shows the object, selected, in the normal view.
    void LocateItem(CEncryptedObject& object);
    /// How many files carry a keyword; with an empty one, how many carry none.
    std::size_t CountNamed(const xstring& keyword) const;

protected:
    explicit CBrowserDoc(DocumentDialogs& dialogs);

    enum class Effect {
        Reads,
        Changes, ///< A failure makes the close ask before it commits.
    };

    using Transfer = std::function<void(const TransferCallbacks&)>;

    /// Runs a command as a busy one and shows its error. Returns whether it ran to its end.
    bool RunCommand(Effect effect, const std::function<void()>& command);
    /// A long call with the prompts for conflicts, errors and progress.
    void RunTransfer(const char* title_key, const Transfer& transfer);
    AddReport RunAdd(IEncryptedDirectory& directory, const std::vector<xstring>& paths, Sources sources,
                     const char* title_key, const ReplaceCallback& replace = {});
    /// The same for what a walk of ours listed.
    AddReport RunAdd(IEncryptedDirectory& directory, const std::vector<ListedSource>& listed, Sources sources,
                     const char* title_key, const ReplaceCallback& replace = {});
    void SelectAndAdd(const char* title_key, Sources preset,
                      const std::function<void(const std::vector<xstring>&, Sources)>& add);
    CEncryptedTarget* FindTarget(TARGETS number) const;
    /// Those of the current folder's items that bear these names.
    void SelectNames(const std::set<xstring>& names);

    /// The file is open and the targets are loaded.
    virtual void OnOpened() {}
    virtual CEncryptedFolder* ChooseFirstFolder() const;

    DocumentDialogs& dialogs_;
    bool read_only_ = false;

private:
    friend class CEditView;
    friend class CEncryptedObject;
    friend class CEncryptedFile;

    enum class Ending { Commit, Compress, Discard };
    /// The folder from which an object's path on disk is counted.
    using BaseOf = std::function<IEncryptedDirectory*(const CEncryptedObject&)>;

    void OpenStorageFile(const KeyCallback& key_callback);
    void CreateStorageFile(const KeyCallback& key_callback);
    void ReadDocumentInfo();
    void LoadNewTargets();
    void CountDeletedFiles();
    /// Whether the change succeeds or not, the model and the views then follow the engine.
    void ChangeContents(const std::function<void()>& change);
    void RefreshModel();
    void SetModified();
    void Notify(const std::function<void(DocumentObserver&)>& call);

    void Close(Ending ending, CloseMode mode);
    void ReleaseModel();
    /// After a close that failed to store: the model again, for a storage that the engine kept open.
    void RestoreModel();
    void StoreChanges(Ending ending);
    /// Shows or records the failure. Whether the document stays open with its changes.
    bool AfterFailedCommit(Ending ending, CloseMode mode, const std::exception& error);
    Verification Verify(Ending ending);
    void ShredSources(Verification verification, CloseMode mode);
    /// The edited copies, once their edits are stored or the user has dropped them; else they stay on record.
    void SettleEditedCopies(bool shred);

    void DecryptToChosenFolder(const Objects& objects, const BaseOf& base_of);
    void Extract(const Objects& objects, const BaseOf& base_of, const xstring& folder,
                 const TransferCallbacks& callbacks);

    std::optional<xstring> AskItemName(const char* title_key, xstring name, const CEncryptedFolder& parent,
                                       const xstring& present_name = {});
    void ItemChanged(CEncryptedObject& object);

    void ForEachFile(const std::function<void(CEncryptedFile&)>& visit) const;
    Files CollectFiltered(bool among_results) const;
    /// False, after saying so, when nothing was found; the earlier results then stay.
    bool ShowResults(const std::function<Files()>& collect, bool deleted);
    void SetResults(Files results, bool deleted);

    std::vector<DocumentObserver*> observers_;
    xstring path_;
    StorageAgentPtr storage_;
    DocumentInfo info_;
    std::uint64_t attributes_ = 0;
    bool open_ = false;
    bool modified_ = false;
    bool errors_seen_ = false;
    bool items_deleted_ = false;
    bool has_deleted_files_ = false;
    bool hides_descriptions_file_ = false;
    bool hides_keywords_file_ = false;
    int running_commands_ = 0;
    std::vector<AddReport> adds_to_shred_;
    /// What to name should the changes since the open be lost.
    UnstoredChanges since_open_;
    bool recorded_as_lost_ = false;
    std::unique_ptr<PlaintextFolder> transfer_folder_;
    /// Copies whose edits the storage holds but has not committed: shredded once a commit has stored them.
    std::vector<std::unique_ptr<PlaintextFolder>> edited_copies_;
    std::shared_ptr<CBrowserDoc> while_open_{this, [](CBrowserDoc*) {}};

    std::vector<std::unique_ptr<CEncryptedTarget>> targets_;
    CEncryptedFolder* current_ = nullptr;
    KeywordSet keywords_;

    FilterCriteria criteria_;
    std::vector<std::unique_ptr<CEncryptedFile>> deleted_files_;
    Files results_;
    bool results_deleted_ = false;
    bool normal_mode_ = true;
};

} // namespace velkarn::browser
