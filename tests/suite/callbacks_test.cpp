#include "suite/callbacks.h"

#include "suite/catalogue.h"
#include "suite/error_reason.h"
#include "suite/velkarn_error.h"
#include "support/prompts/scripted_prompts.h"

#include <gmock/gmock.h>

namespace velkarn {
namespace {

NameConflict Conflict(std::int64_t incoming_time)
{
    return {{u"in/a.txt", {incoming_time}, 1}, {u"/out/a.txt", {100}, 2}, {}};
}

TEST(ReplacePrompt, EachButtonActsAsLabelled)
{
    using enum ReplaceAnswer;
    const struct {
        ReplaceButton button;
        ReplaceAnswer for_newer, for_same_age;
        std::size_t questions;
    } cases[] = {
        {ReplaceButton::Replace, Replace, Replace, 2},
        {ReplaceButton::ReplaceAll, Replace, Replace, 1},
        {ReplaceButton::ReplaceOlder, Replace, Skip, 2},
        {ReplaceButton::ReplaceAllOlder, Replace, Skip, 1},
        {ReplaceButton::Versioned, Versioned, Versioned, 2},
        {ReplaceButton::Skip, Skip, Skip, 2},
        {ReplaceButton::SkipAll, Skip, Skip, 1},
        {ReplaceButton::Cancel, Cancel, Cancel, 2},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(ButtonText(expected.button));
        test::ScriptedPrompts user;
        user.replace_answers = {expected.button, expected.button};
        zad::ReplaceCallbackClass confirm;
        NameConflict newer = Conflict(101), same_age = Conflict(100);
        EXPECT_EQ(confirm(newer), expected.for_newer);
        EXPECT_EQ(confirm(same_age), expected.for_same_age);
        EXPECT_EQ(user.replace_questions.size(), expected.questions);
    }
}

TEST(ReplacePrompt, ComesBackAfterACancelledRename)
{
    test::ScriptedPrompts user;
    user.replace_answers = {ReplaceButton::Rename, ReplaceButton::Rename};
    user.new_names = {std::nullopt, u"b.txt"};
    NameConflict conflict = Conflict(0);
    EXPECT_EQ(zad::ReplaceCallbackClass()(conflict), ReplaceAnswer::Rename);
    EXPECT_EQ(conflict.new_name, "b.txt");
}

TEST(ReplacePrompt, RefusesAGapBetweenRows)
{
    ReplaceQuestion question;
    EXPECT_THROW(ShowReplaceDialog(question), app_error);
    question.buttons[0] = question.buttons[6] = ReplaceButton::Skip;
    EXPECT_THROW(ShowReplaceDialog(question), app_error);
    question.buttons[5] = ReplaceButton::Cancel;
    EXPECT_THROW(ShowReplaceDialog(question), nobody_to_ask);
}

TEST(RenamePrompt, AcceptsEveryNameThatCanBeStored)
{
    for (const xstring& name : {xstring(u" \t"), xstring(u"../b"), xstring(u"a/"), xstring(u".."),
                                xstring(u"."), xstring(std::u16string_view(u"a\0b", 3)), xstring(128, u'é')})
        EXPECT_FALSE(CheckNewName(name).problem.empty()) << name;
    for (const xstring& name :
         {xstring(u".profile"), xstring(u"a:b"), xstring(u"<\\|?*\">"), xstring(u"...")}) {
        const CheckedName good = CheckNewName(u" " + name + u" ");
        EXPECT_EQ(good.name, name);
        EXPECT_EQ(good.problem, "") << name;
    }
}

TEST(ErrorPrompt, OnlyIgnoreAllEndsTheAsking)
{
    test::ScriptedPrompts user;
    user.error_answers = {ErrorAnswer::Abort, ErrorAnswer::Ignore, ErrorAnswer::IgnoreAll};
    ErrorHandler handle;
    const app_error error(u"b\nbroken");
    EXPECT_EQ(handle(u"a", error), ErrorAction::Abort);
    for (const char* name : {"b", "c", "d"})
        EXPECT_EQ(handle(name, error), ErrorAction::Continue);
    EXPECT_THAT(user.errors, testing::ElementsAre("a\nb\nbroken", "b\nbroken", "c\nb\nbroken"));

    // Only what Ignore All left out is listed, since the user saw the rest one by one.
    handle.TellWhatWasIgnored();
    EXPECT_THAT(user.messages, testing::ElementsAre(GetMessageText("ZAD.IGNORED_ALL") + u"\n\nc\nd"));
    user.messages.clear();
    ErrorHandler().TellWhatWasIgnored();
    EXPECT_THAT(user.messages, testing::IsEmpty());
}

TEST(ErrorPrompt, NamesTheObjectOnce)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/a/x\nDenied", u"Denied"},
        {u"xfile::open : /a/x\nDenied", u"Denied"},
        {u"xfile::open : /a/xy\nDenied", u"xfile::open : /a/xy\nDenied"},
        {u"Compression failed.\n/a/x", u"Compression failed.\n/a/x"},
        {u"Denied", u"Denied"},
    };
    for (const auto& [message, reason] : cases)
        EXPECT_EQ(ErrorReason(u"/a/x", app_error(message)), reason) << xstring(message);
}

TEST(ProgressReporter, ClosesItsWindowHoweverTheRunEnds)
{
    test::ScriptedPrompts user;
    {
        ProgressReporter report(u"title");
        EXPECT_TRUE(report(u"a", 0, 0) && report(u"a", kProgressDone, 500) && report(u"b", 0, 500));
        EXPECT_EQ(user.open_windows, 1);
        EXPECT_TRUE(report({}, kProgressDone, kProgressDone));
        EXPECT_EQ(user.open_windows, 0);

        EXPECT_TRUE(report(u"verify", 0, kNoSecondBar));
        user.cancel_progress = true;
        EXPECT_FALSE(report({}, 10, kNoSecondBar));
        EXPECT_EQ(user.open_windows, 0);

        user.cancel_progress = false;
        EXPECT_TRUE(report(u"then an error", 0, 0));
    }
    EXPECT_EQ(user.open_windows, 0);
    EXPECT_EQ(user.progress_titles.size(), 3u);
}

} // namespace
} // namespace velkarn
