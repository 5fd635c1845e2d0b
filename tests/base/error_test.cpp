#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dori {
namespace {

TEST(Errors, SystemErrorsKeepTheirNumberAndTheSystemsText)
{
    win_error error = win_error::from_errno(ENOENT, u"P");
    EXPECT_EQ(error.code(), ErrorCode::FileNotFound);
    error.add_prefix(u"Q");
    EXPECT_EQ(error.message(), u"Q\nP\nNo such file or directory");
    error.set_prefix(u"R");
    EXPECT_STREQ(error.clone()->what(), "R\nNo such file or directory");

    EXPECT_EQ(win_error::from_errno(EISDIR).message(), u"Is a directory");
    EXPECT_EQ(static_cast<int>(win_error::from_errno(EWOULDBLOCK).code()), 32);
    EXPECT_EQ(win_error(ErrorCode{4711}).message(), u"Unknown system error 4711");
}

TEST(Errors, AnAbortStaysAnAbort)
{
    user_abort abort;
    abort.set_prefix(u"P");
    const generic_error copy = abort;
    EXPECT_TRUE(IsUserAbort(copy));
    EXPECT_EQ(ErrorText(copy), u"User-requested abort.");
    EXPECT_FALSE(IsUserAbort(app_error(u"%s", u"User-requested abort.")));
}

} // namespace
} // namespace dori
