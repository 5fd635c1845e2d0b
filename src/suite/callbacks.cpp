#include "suite/callbacks.h"

#include "base/number_text.h"
#include "base/path.h"
#include "suite/catalogue.h"

#include <utility>

namespace velkarn {
namespace {

/// The list is all that tells them, so it shows more than the usual few.
constexpr std::size_t kMostIgnoredShown = 30;

} // namespace

xstring FormatFileInfo(std::int64_t unix_time, std::uint64_t size)
{
    return GetMessageText("ZAD.ATTRIBUTES", FormatNumber(size), LocalTimeText(unix_time));
}

ReplaceQuestion FileReplaceQuestion(const ConflictingFile& existing, const ConflictingFile& incoming)
{
    using enum ReplaceButton;
    return {
        .title = GetMessageText("ZAD.TITLE"),
        .line1 = Format(u"%s \"%s\"", GetMessageText("ZAD.REPLACE_FILE"), existing.path),
        .info1 = FormatFileInfo(existing.modified.seconds, existing.size),
        .line2 = Format(u"%s \"%s\"?", GetMessageText("ZAD.WITH_FILE"), incoming.path),
        .info2 = FormatFileInfo(incoming.modified.seconds, incoming.size),
        .buttons = {Replace, ReplaceAll, Rename, ReplaceOlder, ReplaceAllOlder, Versioned, Skip, SkipAll,
                    Cancel},
    };
}

ReplaceCallback ByPathsOnDisk(ReplaceCallback replace)
{
    return [replace = std::move(replace)](NameConflict& conflict) {
        xstring& stored =
            conflict.existing.path.starts_with(u'/') ? conflict.incoming.path : conflict.existing.path;
        const xstring& on_disk =
            &stored == &conflict.existing.path ? conflict.incoming.path : conflict.existing.path;
        if (stored.starts_with(u'/') || !on_disk.starts_with(u'/'))
            return replace(conflict);
        const xstring kept = std::exchange(stored, on_disk);
        const ReplaceAnswer answer = replace(conflict);
        stored = kept;
        return answer;
    };
}

ReplaceAnswer zad::ReplaceCallbackClass::ConfirmReplace(NameConflict& conflict)
{
    switch (policy_) {
    case ReplacePolicy::Replace: return ReplaceAnswer::Replace;
    case ReplacePolicy::ReplaceOlder: return ReplaceIfNewer(conflict);
    case ReplacePolicy::Versioned: return ReplaceAnswer::Versioned;
    case ReplacePolicy::Skip: return ReplaceAnswer::Skip;
    case ReplacePolicy::Ask: break;
    }
    return Ask(conflict);
}

ReplaceAnswer zad::ReplaceCallbackClass::Ask(NameConflict& conflict)
{
    const auto from_now_on = [&](ReplacePolicy policy) {
        policy_ = policy;
        return ConfirmReplace(conflict);
    };
    const ReplaceQuestion question = FileReplaceQuestion(conflict.existing, conflict.incoming);
    for (;;) {
        switch (ShowReplaceDialog(question)) {
        case ReplaceButton::Replace: return ReplaceAnswer::Replace;
        case ReplaceButton::ReplaceAll: return from_now_on(ReplacePolicy::Replace);
        case ReplaceButton::ReplaceOlder: return ReplaceIfNewer(conflict);
        case ReplaceButton::ReplaceAllOlder: return from_now_on(ReplacePolicy::ReplaceOlder);
        case ReplaceButton::Versioned: return ReplaceAnswer::Versioned;
        case ReplaceButton::Skip: return ReplaceAnswer::Skip;
        case ReplaceButton::SkipAll: return from_now_on(ReplacePolicy::Skip);
        case ReplaceButton::None:
        case ReplaceButton::Cancel: return ReplaceAnswer::Cancel;
        case ReplaceButton::Rename:
            if (auto name = ShowRenameDialog(GetFileName(conflict.existing.path))) {
                conflict.new_name = std::move(*name);
                return ReplaceAnswer::Rename;
            }
        }
    }
}

ErrorAction ErrorHandler::operator()(const xstring& object, const generic_error& error)
{
    if (ignoring_all_)
        ignored_.push_back(object);
    if (policy_ != ErrorPolicy::Ask)
        return policy_ == ErrorPolicy::Ignore ? ErrorAction::Continue : ErrorAction::Abort;
    const ErrorAnswer answer = ShowErrorBox(object, error);
    if (answer == ErrorAnswer::IgnoreAll) {
        policy_ = ErrorPolicy::Ignore;
        ignoring_all_ = true;
        ignored_.push_back(object);
    }
    return answer == ErrorAnswer::Abort ? ErrorAction::Abort : ErrorAction::Continue;
}

void ErrorHandler::TellWhatWasIgnored() const
{
    if (!ignored_.empty())
        GetPrompts().ShowMessage(GetMessageText("ZAD.ERROR_TITLE"),
                                 GetMessageText("ZAD.IGNORED_ALL") + u"\n\n" +
                                     AbridgeLines(ignored_, kMostIgnoredShown),
                                 Severity::Warning);
}

bool ProgressReporter::operator()(const xstring& text, int first, int second)
{
    const auto both_at = [&](int position) {
        return first == position && (second == position || second == kNoSecondBar);
    };
    if (both_at(kProgressDone))
        window_.reset();
    else if (both_at(0) && !window_)
        window_ = GetPrompts().OpenProgressWindow(title_, second != kNoSecondBar);
    if (!window_)
        return true;
    if (first == 0)
        window_->SetText(text);
    window_->SetProgress(first, second);
    if (!window_->cancelled())
        return true;
    window_.reset();
    return false;
}

} // namespace velkarn
