#include "base/error.h"
#include "base/thread.h"
#include "platform/file_types.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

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
    EXPECT_EQ(win_error(ErrorCode{4711}).message(), u"Unknown system error 4711");
}

TEST(Errors, OnlyAShareConflictIsAFileInUse)
{
    const std::tuple<int, int, const char16_t*> cases[] = {
        {platform::kShareConflict, 32, u"The file is in use by another program"},
        {EAGAIN, 164,
         u"The system can start no further thread or process now. Close some programs and try again"},
        {EBUSY, 170, u"Device or resource busy"},
    };
    for (const auto& [errno_value, code, text] : cases) {
        const win_error error = win_error::from_errno(errno_value);
        EXPECT_EQ(static_cast<int>(error.code()), code) << errno_value;
        EXPECT_EQ(error.message(), text) << errno_value;
        // The standard library's own errors, a thread that would not start among them, speak alike.
        EXPECT_EQ(ErrorText(std::system_error(errno_value, std::generic_category())), text) << errno_value;
    }
    const std::system_error no_thread(EAGAIN, std::generic_category());
    EXPECT_EQ(ThreadNotStarted(no_thread, u"write /a").message(),
              u"Unable to start a thread to write /a\n" + ErrorText(no_thread));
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
