#include "shred/reporter.h"

#include "base/path.h"
#include "shred/reach.h"
#include "suite/catalogue.h"
#include "suite/unattended_prompts.h"
#include "suite/velkarn_error.h"

#include <utility>

namespace velkarn {
namespace {

xstring Title()
{
    return LookupMessage("COMMON.SHRED_TITLE");
}

/// A system error's own text names the random path, which means nothing to the user.
xstring Explain(const xstring& heading, const generic_error& error, const xstring& where)
{
    const auto* system = dynamic_cast<const win_error*>(&error);
    xstring text = heading + u"\n" + (system ? win_error(system->code()).message() : error.message());
    return where.empty() ? text : text + u"\n" + where;
}

} // namespace

void ShredReporter::Failure(const xstring& text, ShredReport report)
{
    ++failures_;
    if (report == ShredReport::Print)
        PrintLine(text);
    else if (report == ShredReport::Ask)
        GetPrompts().ShowMessage(Title(), text, Severity::Error);
}

void ShredReporter::ReportRecordError(const xstring& name, bool folder, const generic_error& error,
                                      ShredReport report, const xstring& where)
{
    const char* key = folder ? "COMMON.SHRED_CANT_SHRED_DIR" : "COMMON.SHRED_CANT_SHRED";
    // Those texts say why, not which object.
    const bool unnamed = dynamic_cast<const win_error*>(&error) ||
                         dynamic_cast<const shredding_queue::object_replaced*>(&error);
    Failure(report == ShredReport::Print && !unnamed && where.empty()
                ? error.message()
                : Explain(GetMessageText(key, name), error, where),
            report);
}

bool ShredReporter::AskContinue(const xstring& name, const generic_error& error, ShredReport report,
                                bool folder, const xstring& where)
{
    const char* key = folder ? "COMMON.SHRED_CANT_SHRED_DIR" : "COMMON.SHRED_CANT_SHRED";
    const xstring text = Explain(GetMessageText(key, name), error, where);
    if (report != ShredReport::Ask) {
        Failure(text, report);
        return true;
    }
    ++failures_;
    try {
        return GetPrompts().AskQuestion(Title(),
                                        text + u"\n" + LookupMessage("COMMON.SHRED_QUESTION_CONTINUE"),
                                        Choices::YesNo, Severity::Warning) == Answer::Yes;
    } catch (const nobody_to_ask&) {
        PrintLine(text);
        return true;
    }
}

xstring ShredReporter::LastSeen(const shredding_queue::queue_record& record)
{
    return GetMessageText("COMMON.SHRED_LAST_SEEN", record.current_name, WithoutTrailingSlash(record.folder));
}

void ShredReporter::NameLost(const shredding_queue::queue_record& record)
{
    Failure(GetMessageText("COMMON.SHRED_NAME_LOST", record.initial_name, record.current_name),
            record.report());
}

void ShredReporter::FoldersLeft(ShredReport report)
{
    // The text goes to the console as it stands, so the catalogue's text ends its own line.
    xstring text = LookupMessage("COMMON.SHRED_CANT_REMOVE");
    if (report != ShredReport::Print)
        return Failure(text.trim(), report);
    ++failures_;
    PrintText(text);
}

void ShredReporter::Notice(const xstring& text, ShredReport report)
{
    if (report == ShredReport::Print)
        PrintLine(text);
    else if (report == ShredReport::Ask)
        notices_.push_back(text);
}

void ShredReporter::ShowNotices()
{
    if (!notices_.empty())
        GetPrompts().ShowMessage(Title(), AbridgeLines(std::exchange(notices_, {})), Severity::Information);
}

} // namespace velkarn
