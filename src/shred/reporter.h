#pragma once

#include "base/error.h"
#include "shred/queue_record.h"

#include <vector>

namespace velkarn {

/// Tells the user what was left behind, in the way that each object asks for, and counts the failures.
class ShredReporter {
public:
    void Failure(const xstring& text, ShredReport report);
    /// On the console, its own text names the file, unless a system error tells only what went wrong.
    void ReportRecordError(const xstring& name, bool folder, const generic_error& error, ShredReport report,
                           const xstring& where = {});
    /// Reports an object that was given up, with `where` after the reason. False when the user wants to stop.
    bool AskContinue(const xstring& name, const generic_error& error, ShredReport report, bool folder = false,
                     const xstring& where = {});
    /// Where an object that was left as it is under its random name was last seen, so that the user can find
    /// it: a folder on its way may have been moved with it.
    static xstring LastSeen(const shredding_queue::queue_record& record);
    /// The object has to stay under its random name.
    void NameLost(const shredding_queue::queue_record& record);
    /// Folders that never became empty were given up. On the console the text stands as it is, with no line
    /// feed after it.
    void FoldersLeft(ShredReport report);

    /// No failure. Notices for a window wait for ShowNotices, since a tree may give thousands.
    void Notice(const xstring& text, ShredReport report);
    void ShowNotices();

    std::size_t failures() const { return failures_; }

private:
    std::size_t failures_ = 0;
    std::vector<xstring> notices_;
};

} // namespace velkarn
