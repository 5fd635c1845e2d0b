#include "base/path.h"

#include "base/file_fixture.h"
#include "base/file_system.h"
#include "base/targets.h"
#include "support/core/environment.h"

#include <unistd.h>

namespace dori {
namespace {

using Paths = FileFixture;

TEST_F(Paths, PiecesLookOnlyAtTheNameAndALeadingDotStartsNoExtension)
{
    const struct {
        const char *path, *folder, *base, *extension;
        bool has_extension;
    } cases[] = {
        {"/a.b/file", "/a.b/", "file", "", false},
        {"x.tar.gz", "", "x.tar", "gz", true},
        {"/d/.bashrc", "/d/", ".bashrc", "", false},
        {".a.b", "", ".a", "b", true},
        {"/d/", "/d/", "", "", false},
        {"c:\\x\\y.", "", "c:\\x\\y", "", true},
        {"", "", "", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(GetFileDir(row.path), row.folder);
        EXPECT_EQ(GetFileDir(row.path) + GetFileName(row.path), row.path);
        EXPECT_EQ(GetFileBaseName(row.path), row.base);
        EXPECT_EQ(GetFileExt(row.path), row.extension);
        EXPECT_EQ(HasExtension(row.path), row.has_extension);
    }
}

TEST_F(Paths, FoldersCompareByWholeComponentsAndTheRootKeepsItsSlash)
{
    EXPECT_TRUE(IsPathWithin(u"/a/b", u"/a/"));
    EXPECT_TRUE(IsPathWithin(u"/a", u"/a/"));
    EXPECT_TRUE(IsPathWithin(u"/a", u"/"));
    EXPECT_FALSE(IsPathWithin(u"/ab", u"/a"));
    EXPECT_FALSE(IsPathWithin(xstring_nocase(u"/A/b"), u"/a"));
    EXPECT_FALSE(IsPathWithin(u"/a", u""));

    EXPECT_EQ(WithoutTrailingSlash(u"//"), u"/");
    EXPECT_EQ(WithTrailingSlash(u"/a"), u"/a/");
    EXPECT_EQ(WithTrailingSlash(u"/"), u"/");
    EXPECT_EQ(ParentDir(u"/a/"), u"/");
    EXPECT_EQ(JoinPath(u"/", u"a"), u"/a");
}

TEST_F(Paths, NormalPathKeepsALastLinkAndGoesUpThroughTheRealParent)
{
    test::MakeDirs(dir / "real/deep");
    ASSERT_EQ(symlink("real/deep", (dir / "link").c_str()), 0);

    EXPECT_EQ(NormalPath(path(".//link")), path("link"));
    EXPECT_EQ(NormalPath(path("link/./x/")), path("link/x/"));
    EXPECT_EQ(NormalPath(path("link/../x")), RealPath(path("real/x")));
    EXPECT_EQ(NormalPath(path("missing/../.\xFF*")), path(".\xFF*"));
    EXPECT_EQ(NormalPath(u"/../.."), u"/");
    EXPECT_EQ(NormalPath(u"x"), JoinPath(RealPath(u"/proc/self/cwd"), u"x"));
    EXPECT_EQ(NormalPath(u""), u"");
}

TEST_F(Paths, WithRealParentResolvesEveryLinkButTheLast)
{
    test::MakeDirs(dir / "real/deep");
    ASSERT_EQ(symlink("real/deep", (dir / "link").c_str()), 0);
    const xstring deep = RealPath(path("real/deep"));

    EXPECT_EQ(WithRealParent(path("link")), JoinPath(RealPath(path(".")), u"link"));
    EXPECT_EQ(WithRealParent(path("link/x")), JoinPath(deep, u"x"));
    EXPECT_EQ(WithRealParent(path("link/x/")), JoinPath(deep, u"x"));
    EXPECT_EQ(WithRealParent(u"/"), u"/");
    EXPECT_EQ(WithRealParent(u""), u"");
}

TEST_F(Paths, EveryAbsolutePathSplitsIntoATargetAndJoinsAgain)
{
    const test::ScopedVariable home("HOME", dir.path());
    test::WriteFile(dir / ".config/user-dirs.dirs", "# XDG_MUSIC_DIR=\"/no\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                                                    "XDG_PICTURES_DIR=\"$HOME/My \\\"Docs\\\"/Photos/\"\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                    "XDG_VIDEOS_DIR=\"/srv/films\"\n");
    const std::pair<xstring, unsigned> cases[] = {
        {path("My \"Docs\"/a"), 34},  {path("My \"Docs\"/Photos/"), 40},
        {path("Desktop/a"), 32},      {path("Music/a/b"), 38},
        {u"/srv/films/a", 50},        {path(".config/autostart/a"), 44},
        {path(".config/a"), 29},      {path(".local/share/applications/a"), 42},
        {path(".local/share/a"), 31}, {path("music/a"), 3},
        {path("Musical"), 3},         {u"/", 3},
    };
    for (const auto& [whole, number] : cases) {
        const auto split = SplitTargetPath(whole);
        ASSERT_TRUE(split) << whole;
        EXPECT_EQ(split->target, TARGETS{number}) << whole;
        EXPECT_EQ(GetTargetPath(split->target) + split->rest, whole);
    }
    EXPECT_EQ(SplitTargetPath(path("Music")), (TargetPath{TARGETS::Music, u""}));
}

TEST_F(Paths, ATargetIsAnAbsoluteFolderOrNone)
{
    // Also for the system's own account, which has neither variable.
    for (const bool with_home : {true, false}) {
        const test::ScopedVariable home("HOME", with_home ? std::optional(dir.path()) : std::nullopt);
        const test::ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
        for (std::uint32_t number = 0; number <= kTargetCount; ++number) {
            const xstring folder = GetTargetPath(TARGETS{number});
            EXPECT_TRUE(folder.empty() || (IsAbsolutePath(folder) && folder.ends_with(u"/"))) << folder;
        }
        EXPECT_EQ(GetTargetPath(TARGETS::CommonAppData), u"/var/lib/");
    }
    for (const TARGETS none : {TARGETS::Default, TARGETS{4}, TARGETS::ProgramFiles, TARGETS{kTargetCount}})
        EXPECT_EQ(GetTargetPath(none), u"") << static_cast<int>(none);
}

} // namespace
} // namespace dori
