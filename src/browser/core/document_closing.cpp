// The three ways in which a document ends: commit, compress and discard.

#include "browser/core/browser_doc.h"
#include "browser/core/messages.h"
#include "browser/core/plaintext_folder.h"
#include "browser/core/source_shredding.h"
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
    RunCommand(Effect::Reads, [&] {
        const bool commit = ending != Ending::Discard &&
                            (!items_deleted_ || GoesOn("BROWSER.WARN_FILES_DELETED", mode, true)) &&
                            (!errors_seen_ || GoesOn("BROWSER.WARN_ERRORS", mode, true));
        ReleaseModel();
        if (commit)
            ShredSources(Commit(ending), mode);
    });
    ReleaseModel();
    storage_->Discard();
    adds_to_shred_.clear();
    transfer_folder_.reset();
    Notify([&](DocumentObserver& observer) { observer.OnClosed(*this); });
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

Verification CBrowserDoc::Commit(Ending ending)
{
    const bool compress = ending == Ending::Compress;
    dialogs_.RunLong([&] {
        const auto working = ShowWorking(compress    ? "BROWSER.COMPRESSING"
                                         : modified_ ? "BROWSER.CLOSING_AND_UPDATING"
                                                     : "BROWSER.CLOSING");
        compress ? storage_->Compress() : storage_->Close();
    });

    const bool exempt = compress && info_.ids.handler == class_id::kFormat8Handler;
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
