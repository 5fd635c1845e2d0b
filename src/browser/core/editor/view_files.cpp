#include "browser/core/editor/view_files.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/temp_files.h"
#include "browser/core/browser_doc.h"
#include "browser/core/messages.h"
#include "browser/core/plaintext_folder.h"
#include "browser/core/settings.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <list>

namespace velkarn::browser {
namespace {

struct FileRecord {
    CEncryptedFile* file;
    xstring path;
    FileStatus decrypted;
};

void SetMode(const xstring& path, unsigned mode)
{
    Check(platform::SetMode(platform::At(path.native()), mode), path);
}

/// What the editor was given is private and not executable; what is stored keeps the mode that it had.
void RestoreMode(const FileRecord& record)
{
    constexpr unsigned kOwnerReads = 0400;
    SetMode(record.path, (record.file->engine_item().GetAttributes() & 0777) | kOwnerReads);
}

/// The names from the storage's root down, joined by "/".
xstring PathInStorage(const CEncryptedObject& object)
{
    xstring path = object.name();
    for (const CEncryptedObject* folder = object.parent(); folder && folder->parent();
         folder = folder->parent())
        path = folder->name() + u'/' + path;
    return path;
}

void RequireStored(const AddReport& report)
{
    if (report.stored.empty() || !report.changed.empty())
        throw velkarn_error("BROWSER.ERR_NOT_REENCRYPTED");
}

} // namespace

void EditorDialogs::ShowKeptCopies(const xstring& text, Severity severity)
{
    Tell(text, severity);
}

/// One run of the cycle.
class CEditView {
public:
    static void Run(EditorDialogs& dialogs, Files files, ViewMode mode, const CEncryptedFile& chosen)
    {
        CBrowserDoc& document = chosen.document();
        document.RunCommand(CBrowserDoc::Effect::Reads, [&] {
            // An editor would follow a link to a file outside the container.
            std::erase_if(files, [](const CEncryptedFile* file) { return file->IsLink(); });
            if (files.empty() || (chosen.IsLink() && mode != ViewMode::All))
                throw velkarn_error("BROWSER.ERR_VIEW_LINK", chosen.engine_file().GetLinkTarget());
            std::optional<DesktopEntry> program;
            if (mode == ViewMode::OpenWith && !(program = dialogs.ChooseProgram(chosen.name())))
                return;

            CEditView cycle(document, dialogs, files);
            if (mode == ViewMode::All) {
                cycle.Decrypt(files);
                cycle.Edit(program);
            } else {
                // The editor can start on the chosen file while the others are decrypted beside it.
                Files others = files;
                const auto first = std::ranges::find(others, &chosen);
                cycle.Decrypt({*first});
                cycle.Edit(program);
                others.erase(first);
                if (cycle.watch_ != Watch::Nothing)
                    cycle.DecryptBeside(others);
            }
            cycle.Wait();
            if (cycle.folder_)
                cycle.FollowUp(mode == ViewMode::Chosen && files.size() == 1);
            if (cycle.folder_)
                cycle.folder_->Shred();
        });
    }

    enum class Watch { Nothing, Exits, Off };

    using Clock = std::chrono::steady_clock;

    struct Editor {
        platform::Child process;
        const FileRecord& record;
        Clock::time_point started = Clock::now();
        /// When it was last seen running. It ended at some time since.
        Clock::time_point seen_running = started;
    };

    /// A file handed to the desktop's opener, which may still say that it found no program for it.
    struct Opening {
        DesktopOpening opener;
        const FileRecord& record;
    };

    /// Stores what the editors have changed so far and shreds the copies, asking nothing.
    static void FinishAllUnattended()
    {
        for (CEditView* cycle : std::exchange(running_, {}))
            cycle->FinishUnattended();
    }

private:
    CEditView(CBrowserDoc& document, EditorDialogs& dialogs, const Files& files)
        : document_(document), dialogs_(dialogs), files_(files)
    {
        running_.push_back(this);
    }

    ~CEditView() { std::erase(running_, this); }

    CEditView(const CEditView&) = delete;
    CEditView& operator=(const CEditView&) = delete;

    void FinishUnattended()
    {
        try {
            std::vector<const FileRecord*> changed = FindChanged();
            if (!changed.empty())
                folder_->NoteChanges();
            if (!changed.empty() && !document_.CanEdit(*changed.front()->file)) {
                folder_->Keep();
                Tell(WhereTheCopiesAre(), Severity::Warning);
                return;
            }
            if (!changed.empty())
                return Reencrypt(changed);
            folder_->Shred();
        } catch (const std::exception& error) {
            folder_->Keep();
            Tell(ErrorText(error) + u"\n\n" + WhereTheCopiesAre(), Severity::Error);
        }
    }

    void Decrypt(const Files& files)
    {
        std::vector<const IEncryptedItem*> items;
        for (const CEncryptedFile* file : files)
            items.push_back(&file->engine_item());
        document_.RunTransfer("COMMON.DECRYPTION_PROGRESS", [&](const TransferCallbacks& callbacks) {
            auto file = files.begin();
            for (const xstring& path : folder_->Receive(document_.storage(), items, callbacks.progress)) {
                SetMode(path, kPrivateFileMode);
                records_.push_back({*file++, path, GetFileStatus(path)});
            }
        });
        // The files are followed up in the order in which they were given.
        records_.sort([this](const FileRecord& left, const FileRecord& right) {
            return std::ranges::find(files_, left.file) < std::ranges::find(files_, right.file);
        });
    }

    /// With the chosen file open in its editor, a failure leaves that alone.
    void DecryptBeside(const Files& others)
    {
        try {
            Decrypt(others);
        } catch (const std::exception& error) {
            if (!IsUserAbort(error))
                TellError(error);
        }
    }

    /// Opens each file in its program, or in the one given.
    void Edit(const std::optional<DesktopEntry>& program)
    {
        const DesktopPrograms installed;
        std::size_t opened = 0;
        for (const FileRecord& record : records_) {
            const std::vector<const DesktopEntry*> usual = installed.For(record.file->name());
            opened += Start(record, program ? &*program : usual.empty() ? nullptr : usual.front());
        }
        if (opened > 0 && (program || !setting::kDetectEditorExit.Get()))
            watch_ = Watch::Off;
        opened_ = opened;
    }

    xstring ProblemWith(const FileRecord& record) const
    {
        return GetMessageText("BROWSER.ERR_ASSOCIATED_PROGRAM") + u'\n' + record.file->name();
    }

    /// Without a program, the desktop's opener is tried; that leaves no process to watch. Whether it found a
    /// program comes later, while the user waits.
    bool Start(const FileRecord& record, const DesktopEntry* program)
    {
        xstring problem = ProblemWith(record);
        try {
            if (program) {
                editors_.push_back({Spawn(CommandLineFor(*program, record.path)), record});
                watch_ = watch_ == Watch::Nothing ? Watch::Exits : watch_;
                return true;
            }
            openings_.push_back({DesktopOpening(record.path, {}), record});
            watch_ = Watch::Off;
            return true;
        } catch (const generic_error& error) {
            problem += u"\n\n" + error.message();
        }
        Tell(problem, Severity::Error);
        return false;
    }

    /// Tells of each file that the desktop's opener has failed to open since the last look. False while one
    /// of those boxes is shown.
    bool HearOpeners()
    {
        if (telling_)
            return false;
        telling_ = true;
        try {
            for (auto opening = openings_.begin(); opening != openings_.end();) {
                if (!opening->opener.Decided()) {
                    ++opening;
                    continue;
                }
                if (const std::optional<win_error>& failure = opening->opener.failure()) {
                    ++not_opened_;
                    Tell(ProblemWith(opening->record) + u"\n\n" + failure->message(), Severity::Error);
                }
                opening = openings_.erase(opening);
            }
        } catch (...) {
            telling_ = false;
            throw;
        }
        telling_ = false;
        return true;
    }

    /// Until the user is done, or every editor has ended after changing its copy.
    void Wait()
    {
        if (watch_ == Watch::Nothing)
            return;
        bool handed_off = false;
        dialogs_.WaitForEditors([&] {
            if (!HearOpeners())
                return EditorsState::Running;
            // Nothing is open for the user to be done with.
            if (not_opened_ == opened_)
                return EditorsState::Finished;
            const Clock::time_point now = Clock::now();
            editors_.remove_if([&](Editor& editor) {
                if (!editor.process.wait(0)) {
                    editor.seen_running = now;
                    return false;
                }
                handed_off |= EndedAtOnce(editor) && (!IsWatched(editor, now) || !HasChanged(editor.record));
                return true;
            });
            if (watch_ != Watch::Exits || !editors_.empty())
                return EditorsState::Running;
            return handed_off ? EditorsState::HandedOff : EditorsState::Finished;
        });
        HearOpeners();
    }

    /// Whether it may have ended within the hand-off time. The first look can come long after the start,
    /// while the others of a selection are decrypted or an error box is read.
    static bool EndedAtOnce(const Editor& editor)
    {
        return editor.seen_running - editor.started < kHandOffTime;
    }

    /// Whether it was looked at often enough for its copy to show what it did itself, rather than what a copy
    /// of it that got the file has saved since.
    static bool IsWatched(const Editor& editor, Clock::time_point now)
    {
        constexpr std::chrono::seconds kLookGap{1};
        return now - editor.seen_running < kLookGap;
    }

    /// A copy that is gone has changed too.
    static bool HasChanged(const FileRecord& record)
    {
        try {
            const FileStatus now = GetFileStatus(record.path);
            return now.kind != FileKind::File || now.modified != record.decrypted.modified ||
                   now.size != record.decrypted.size;
        } catch (const generic_error&) {
            return true;
        }
    }

    platform::Child Spawn(const std::vector<xstring>& command) const
    {
        std::vector<std::string> arguments;
        for (auto word = command.begin() + 1; word != command.end(); ++word)
            arguments.emplace_back(word->native());
        const std::string program = Check(platform::FindProgram(command.front().native()), command.front());
        return Check(platform::Child::spawn(program, arguments, {folder_->path().native(), true}),
                     command.front());
    }

    std::vector<const FileRecord*> FindChanged() const
    {
        std::vector<const FileRecord*> changed;
        for (const FileRecord& record : records_) {
            try {
                const FileStatus now = GetFileStatus(record.path);
                if (now.kind == FileKind::File &&
                    (now.modified != record.decrypted.modified || now.size != record.decrypted.size))
                    changed.push_back(&record);
            } catch (const generic_error& error) {
                if (records_.size() == 1)
                    TellError(error);
                else if (!Confirm(error.message(), Severity::Error, Choices::OkCancel))
                    break;
            }
        }
        return changed;
    }

    void FollowUp(bool single)
    {
        const std::vector<const FileRecord*> changed = FindChanged();
        if (changed.empty())
            return;
        // A run that ends while the user is asked must not take the changes with it.
        folder_->NoteChanges();
        if (!document_.CanEdit(*changed.front()->file)) {
            if (!Confirm(GetMessageText("BROWSER.WARN_CANT_REENCRYPT"), Severity::Warning)) {
                folder_->Keep();
                if (!OpenDocument(folder_->path()))
                    dialogs_.ShowKeptCopies(WhereTheCopiesAre(), Severity::Information);
            }
            return;
        }

        const auto ask = [&] {
            return setting::kShowReencryptWarning.Get() ? dialogs_.AskToReencrypt(single)
                                                        : ReencryptAnswer::Yes;
        };
        try {
            // Without a new name the question comes back, rather than the edit going unasked: the program may
            // be closing the name prompt itself, with nobody there.
            ReencryptAnswer answer = ask();
            while (answer == ReencryptAnswer::Rename && !AddUnderNewName(*changed.front()))
                answer = ask();
            if (answer == ReencryptAnswer::Yes)
                Reencrypt(changed);
            else if (answer == ReencryptAnswer::Rename)
                HandOverCopies();
        } catch (const std::exception& error) {
            folder_->Keep();
            document_.errors_seen_ |= !IsUserAbort(error);
            dialogs_.ShowKeptCopies(ErrorText(error) + u"\n\n" + WhereTheCopiesAre(), Severity::Error);
        }
    }

    xstring WhereTheCopiesAre() const
    {
        return GetMessageText("BROWSER.EDITED_COPIES_KEPT", folder_->path());
    }

    void Reencrypt(const std::vector<const FileRecord*>& changed)
    {
        document_.ChangeContents([&] {
            document_.RunTransfer("COMMON.ENCRYPTION_PROGRESS", [&](const TransferCallbacks& callbacks) {
                for (const FileRecord* record : changed) {
                    RestoreMode(*record);
                    IEncryptedDirectory& directory = record->file->parent()->engine_directory();
                    RequireStored(directory.RunAdd({record->path}, {ReplaceAlways, {}, callbacks.progress}));
                    document_.since_open_.edited.push_back(PathInStorage(*record->file));
                }
            });
        });
        HandOverCopies();
    }

    /// The edits are in the storage but not yet committed: the copies stay, on record as holding them, until
    /// a commit has stored them.
    void HandOverCopies()
    {
        folder_->NoteChanges();
        document_.edited_copies_.push_back(std::move(folder_));
    }

    /// False when no name was given.
    bool AddUnderNewName(const FileRecord& record)
    {
        std::optional<xstring> typed = record.file->name();
        while ((typed = document_.dialogs_.AskItemName(GetMessageText("ZAD.RENAME_PROMPT"), *typed))) {
            const std::optional<xstring> name = AcceptTypedName(*typed);
            if (!name)
                continue;
            RestoreMode(record);
            const xstring path = JoinPath(CreateTempDir(folder_->path()), *name);
            xfile::move_file(path, record.path);
            RequireStored(document_.RunAdd(document_.current_folder()->engine_directory(), {path},
                                           Sources::Keep, "COMMON.ENCRYPTION_PROGRESS"));
            document_.SelectNames({*name});
            return true;
        }
        return false;
    }

    CBrowserDoc& document_;
    EditorDialogs& dialogs_;
    const Files& files_;
    /// Handed to the document once it holds edits that the storage has taken but not yet committed.
    std::unique_ptr<PlaintextFolder> folder_ = std::make_unique<PlaintextFolder>();
    /// A list, since an editor holds on to its record while more are decrypted.
    std::list<FileRecord> records_;
    std::list<Editor> editors_;
    std::list<Opening> openings_;
    std::size_t opened_ = 0;
    std::size_t not_opened_ = 0;
    bool telling_ = false;
    /// Off when something was opened that cannot be watched: only the user ends the wait then.
    Watch watch_ = Watch::Nothing;

    static inline std::vector<CEditView*> running_;
};

void FinishEditsUnattended()
{
    CEditView::FinishAllUnattended();
}

void ViewFiles(EditorDialogs& dialogs, const Files& files, ViewMode mode, const CEncryptedFile* chosen)
{
    if (!files.empty())
        CEditView::Run(dialogs, files, mode,
                       std::ranges::count(files, chosen) > 0 ? *chosen : *files.front());
}

} // namespace velkarn::browser
