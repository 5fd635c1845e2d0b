#pragma once

#include "components/callbacks.h"
#include "suite/prompts.h"

/// The engine's callbacks, answered through the prompts. Make them anew for each operation, since they
/// remember "all" answers, and pass them by std::ref.
namespace velkarn {

enum class ReplacePolicy { Ask, Replace, ReplaceOlder, Versioned, Skip };
enum class ErrorPolicy { Ignore, Abort, Ask };

/// "1,234 bytes, modified ...", in the user's date format.
xstring FormatFileInfo(std::int64_t unix_time, std::uint64_t size);
/// Whether `incoming` is to replace `existing`, with every answer that a file-by-file operation offers.
ReplaceQuestion FileReplaceQuestion(const ConflictingFile& existing, const ConflictingFile& incoming);

/// A backup keeps each file below a folder that names its target: /tmp/a is "File System/tmp/a". Where a
/// stored file and one on disk meet under one name when a backup is made or restored, the stored one is where
/// the other is, so the question names both by the path on disk, which the user knows.
ReplaceCallback ByPathsOnDisk(ReplaceCallback replace);

namespace zad {

class ReplaceCallbackClass {
public:
    explicit ReplaceCallbackClass(ReplacePolicy policy = ReplacePolicy::Ask) : policy_(policy) {}

    ReplaceAnswer ConfirmReplace(NameConflict& conflict);
    ReplaceAnswer operator()(NameConflict& conflict) { return ConfirmReplace(conflict); }

private:
    ReplaceAnswer Ask(NameConflict& conflict);

    ReplacePolicy policy_;
};

} // namespace zad

class ErrorHandler {
public:
    explicit ErrorHandler(ErrorPolicy policy = ErrorPolicy::Ask) : policy_(policy) {}

    ErrorAction operator()(const xstring& object, const generic_error& error);
    /// Ignore, once the user has answered Ignore All.
    ErrorPolicy policy() const { return policy_; }
    /// What was left out once the user answered Ignore All, the item of that answer first.
    const std::vector<xstring>& ignored() const { return ignored_; }
    /// Lists those, if there are any, through the prompts. The end of the run calls it, so that what was
    /// ignored unseen is still told.
    void TellWhatWasIgnored() const;

private:
    ErrorPolicy policy_;
    bool ignoring_all_ = false;
    std::vector<xstring> ignored_;
};

/// Opens a progress window when an operation starts. It closes at the end, on Cancel, or with this object.
class ProgressReporter {
public:
    explicit ProgressReporter(xstring title) : title_(std::move(title)) {}

    bool operator()(const xstring& text, int first, int second);

private:
    xstring title_;
    std::unique_ptr<zad::ProgressWindow> window_;
};

} // namespace velkarn
