// The three ways in which a document ends: commit, compress and discard.

#include "browser/core/browser_doc.h"
#include "browser/core/messages.h"
#include "browser/core/plaintext_folder.h"
#include "browser/core/source_shredding.h"
#include "browser/core/unstored_changes.h"
#include "components/class_ids.h"
#include "suite/callbacks.h"
#include "suite/options.h"
#include "suite/prompts.h"
#include "suite/verification.h"

#include <utility>

namespace velkarn::browser {
namespace {

bool GoesOn(const char* warning_key, CloseMode mode, bool answer_when_quiet)
{
    if (mode == CloseMode::Quiet)
        return answer_when_quiet;
    if (!answer_when_quiet)
        return Confirm(GetMessageText(warning_key), Severity::Warning);
    // A question that the program ends itself, as it locks or ends, answers as a quiet close does.
    return GetPrompts().AskToKeepWork(GetMessageText("BROWSER.TITLE"), GetMessageText(warning_key),
                                      Severity::Warning) == Answer::Yes;
}

ProgressReporter VerificationProgress()
{
    return ProgressReporter(GetMessageText("COMMON.VERIFICATION_PROGRESS"));
}

} // namespace

void CBrowserDoc::OnCloseDocument(CloseMode mode)
{
    Close(Ending::Commit, mode);
}

void CBrowserDoc::OnFileCompress()
{
    Close(Ending::Compress, CloseMode::Ask);
}

void CBrowserDoc::OnFileDiscard()
{
    bool confirmed = false;
    RunCommand(Effect::Reads, [&] {
        confirmed =
            Confirm(GetMessageText("BROWSER.QUESTION_DISCARD"), Severity::Question, Choices::OkCancel);
    });
    if (confirmed)
        Close(Ending::Discard, CloseMode::Ask);
}

void CBrowserDoc::Close(Ending ending, CloseMode mode)
{
    if (!open_)
        return;
    bool stays_open = false;
    // Only what the user dropped, or what a commit has stored, lets the edited copies go.
    bool copies_go = false;
    RunCommand(Effect::Reads, [&] {
        const bool commit = ending != Ending::Discard &&
                            (!items_deleted_ || GoesOn("BROWSER.WARN_FILES_DELETED", mode, true)) &&
                            (!errors_seen_ || GoesOn("BROWSER.WARN_ERRORS", mode, true));
        ReleaseModel();
        if (!commit) {
            copies_go = mode == CloseMode::Ask;
            return;
        }
        try {
            StoreChanges(ending);
        } catch (const std::exception& error) {
            stays_open = AfterFailedCommit(ending, mode, error);
            return;
        }
        const Verification verification = Verify(ending);
        // The file now holds every change: the questions that follow must not find the title and the open
        // list still saying otherwise.
        modified_ = false;
        Notify(&DocumentObserver::OnStateChanged);
        SettleEditedCopies(true);
        ShredSources(verification, mode);
    });
    if (stays_open)
        return;
    SettleEditedCopies(copies_go);
    ReleaseModel();
    storage_->Discard();
    adds_to_shred_.clear();
    since_open_ = {};
    transfer_folder_.reset();
    Notify([&](DocumentObserver& observer) { observer.OnClosed(*this); });
}

bool CBrowserDoc::AfterFailedCommit(Ending ending, CloseMode mode, const std::exception& error)
{
    if (IsUserAbort(error))
        return false;
    // The engine keeps the changes when another commit can still store them: someone who is there can then
    // make room and close again.
    if (mode == CloseMode::Ask && storage_->IsOpen()) {
        bool restored = false;
        try {
            RestoreModel();
            restored = true;
        } catch (const std::exception&) {
        }
        if (restored) {
            Tell(ErrorText(error) + u"\n\n" + GetMessageText("BROWSER.ERR_NOTHING_STORED"), Severity::Error);
            return true;
        }
    }
    // A compress whose storage is closed may have failed after its commit, which then stored everything.
    if (ending == Ending::Compress && !storage_->IsOpen()) {
        TellError(error);
        return false;
    }
    if (mode == CloseMode::Quiet && modified_ && !std::exchange(recorded_as_lost_, true))
        RecordUnstoredChanges(path_, ErrorText(error), since_open_);
    xstring text = ErrorText(error) + u"\n\n" + GetMessageText("BROWSER.ERR_CHANGES_DROPPED");
    for (const auto& copies : edited_copies_)
        text += u"\n\n" + GetMessageText("BROWSER.EDITED_COPIES_KEPT", copies->path());
    Tell(text, Severity::Error);
    return false;
}

void CBrowserDoc::SettleEditedCopies(bool shred)
{
    for (const auto& copies : std::exchange(edited_copies_, {})) {
        if (!shred) {
            copies->Keep();
            continue;
        }
        try {
            copies->Shred();
        } catch (const std::exception& error) {
            TellError(error);
        }
    }
}

void CBrowserDoc::RestoreModel()
{
    open_ = true;
    while_open_ = std::shared_ptr<CBrowserDoc>(this, [](CBrowserDoc*) {});
    ReadDocumentInfo();
    Notify(&DocumentObserver::OnContentsChanged);
    Notify(&DocumentObserver::OnCurrentFolderChanged);
    Notify(&DocumentObserver::OnStateChanged);
}

void CBrowserDoc::ReleaseModel()
{
    if (std::exchange(open_, false))
        Notify(&DocumentObserver::OnClosing);
    while_open_.reset();
    current_ = nullptr;
    results_.clear();
    deleted_files_.clear();
    targets_.clear();
}

void CBrowserDoc::StoreChanges(Ending ending)
{
    const bool compress = ending == Ending::Compress;
    dialogs_.RunLong([&] {
        const auto working = ShowWorking(compress    ? "BROWSER.COMPRESSING"
                                         : modified_ ? "BROWSER.CLOSING_AND_UPDATING"
                                                     : "BROWSER.CLOSING");
        compress ? storage_->Compress() : storage_->Close();
    });
}

Verification CBrowserDoc::Verify(Ending ending)
{
    const bool exempt = ending == Ending::Compress && info_.ids.handler == class_id::kFormat8Handler;
    if (!modified_ || exempt || !GetBooleanOption(BooleanOption::VerifyAfterEncryption))
        return Verification::Needed;
    dialogs_.RunLong([&] {
        const auto working = ShowWorking("BROWSER.VERIFYING");
        ProgressReporter progress = VerificationProgress();
        VerifyStorageFile(path_, std::ref(progress));
    });
    return Verification::Done;
}

void CBrowserDoc::ShredSources(Verification verification, CloseMode mode)
{
    if (adds_to_shred_.empty())
        return;
    const bool quiet = mode == CloseMode::Quiet;
    // What other commands queued before still deserves its shredder.
    if (errors_seen_ && !GoesOn("BROWSER.WARN_ERRORS_SHRED", mode, false))
        return HandToShredder({}, quiet ? ShredReport::Silent : ShredReport::Ask);

    ShredDecision decision;
    dialogs_.RunLong([&] {
        const auto working = ShowWorking("BROWSER.SHREDDING");
        ProgressReporter progress = VerificationProgress();
        decision = DecideShredding(adds_to_shred_, path_, verification, std::ref(progress));
        HandToShredder(decision.shred, quiet ? ShredReport::Silent : ShredReport::Ask);
    });
    if (!quiet)
        TellAboutPaths(GetMessageText("BROWSER.WARN_NOT_SHREDDED"), decision.kept);
}

} // namespace velkarn::browser
