#include "platform/beneath.h"

#include "platform/file_io.h"
#include "support/core/files.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace platform {
namespace {

// Each case runs twice: at the top, where the kernel resolves a path in one call, and below a chain of
// folders too long for one call, where the path is walked one folder at a time.
class Beneath : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        while (GetParam() && base.size() < PATH_MAX + 100) {
            base += std::string(200, 'd') + '/';
            ASSERT_TRUE(MakeFolder(dir / base));
        }
        for (const char* folder : {"tree", "tree/sub", "tree/sub/inner", "other"})
            ASSERT_TRUE(MakeFolder(In(folder)));
        top = *OpenFolder(dir.path());
    }

    std::string In(const std::string& relative) const { return dir / (base + relative); }
    Result<Descriptor> Open(const std::string& relative, FolderUse use = FolderUse::List) const
    {
        return OpenFolderBeneath(top.get(), base + relative, use);
    }
    static FileId IdOf(const Result<Descriptor>& opened)
    {
        return opened ? Stat(opened->get())->id : FileId{};
    }

    const test::TempDir dir;
    std::string base;
    Descriptor top;
};

TEST_P(Beneath, ReachesFoldersBelowTheTopAndNothingElse)
{
    EXPECT_EQ(IdOf(OpenFolderBeneath(top.get(), "")), Stat(dir.path())->id);
    EXPECT_EQ(IdOf(Open("")), Stat(In(""))->id);
    EXPECT_EQ(IdOf(Open("tree/./sub//inner/")), Stat(In("tree/sub/inner"))->id);

    ASSERT_TRUE(MakeLink(In("tree/sub/link"), "../../other"));
    ASSERT_TRUE(MakeLink(In("tree/abs"), "/"));
    ASSERT_TRUE(OpenFile(In("tree/file"), {.access = Access::Write, .disposition = Disposition::CreateNew}));
    struct Case {
        const char* path;
        int error;
    } const cases[] = {
        {"tree/sub/link", ELOOP},
        {"tree/sub/link/", ELOOP},
        {"tree/abs", ELOOP},
        {"tree/../other", EXDEV},
        {"..", EXDEV},
        {"tree/file", ENOTDIR},
        {"tree/missing", ENOENT},
    };
    for (const Case& each : cases) {
        for (const FolderUse use : {FolderUse::List, FolderUse::Enter})
            EXPECT_EQ(Open(each.path, use).error(), each.error) << each.path;
    }
    EXPECT_EQ(OpenFolderBeneath(top.get(), "/" + base).error(), EXDEV);
    EXPECT_EQ(Open(std::string("tree\0/x", 7)).error(), EINVAL);
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, Beneath, testing::Bool());

} // namespace
} // namespace platform
