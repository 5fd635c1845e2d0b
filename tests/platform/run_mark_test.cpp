#include "platform/run_mark.h"

#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "support/core/forked.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform {
namespace {

// The child says its mark through a pipe and then waits to be killed. This process must not have made its
// own mark before the fork, or the child would share it.
struct MarkedChild {
    MarkedChild()
        : pipe_ends(MakePipe()), child([this] {
              const std::string& mark = ThisRunMark();
              if (write(pipe_ends[1], mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
                  return 1;
              pause();
              return 0;
          })
    {
        char text[16];
        if (read(pipe_ends[0], text, sizeof text) == sizeof text)
            mark.assign(text, sizeof text);
    }

    static std::array<int, 2> MakePipe()
    {
        std::array<int, 2> ends{};
        EXPECT_EQ(pipe(ends.data()), 0);
        return ends;
    }

    std::array<int, 2> pipe_ends;
    test::Forked child;
    std::string mark;
};

TEST(RunMark, IsGoneOnlyOnceItsProcessDies)
{
    MarkedChild marked;
    ASSERT_TRUE(IsRunMark(marked.mark));
    EXPECT_FALSE(IsRunGone(marked.mark));
    EXPECT_NE(ThisRunMark(), marked.mark);
    EXPECT_FALSE(IsRunGone(ThisRunMark()));

    marked.child.kill();
    EXPECT_TRUE(IsRunGone(marked.mark));
    EXPECT_FALSE(Stat(*RuntimePath("run", marked.mark))) << "the record of a gone run is removed";
    EXPECT_TRUE(IsRunGone(marked.mark));
}

TEST(RunMark, TakesNothingElseForAMark)
{
    EXPECT_TRUE(IsRunGone("0123456789abcdef")) << "never on record here";
    for (const char* text :
         {"", "0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "../../etc/passw"})
        EXPECT_FALSE(IsRunGone(text)) << text;
}

} // namespace
} // namespace platform
