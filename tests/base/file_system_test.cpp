#include "base/file_system.h"

#include "base/file_fixture.h"
#include "base/file_streams.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "base/wildcards.h"
#include "platform/file_io.h"
#include "support/core/environment.h"

#include <sys/stat.h>

namespace dori {
namespace {

using testing::ElementsAre;
using FileSystem = FileFixture;

TEST_F(FileSystem, AwkwardNamesAreListedOnceAndTakenLiterally)
{
    for (const char* name : {"a.txt", "A.txt", "README", ".hidden", "*.*", "x\\y", "caf\xE9"})
        test::WriteFile(dir / name, name);
    ASSERT_TRUE(platform::MakeLink(dir / "dangling", "nowhere"));
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    std::vector<xstring> all;
    for (const char* name :
         {"*.*", ".hidden", "A.txt", "README", "a.txt", "caf\xE9", "dangling", "fifo", "x\\y"})
        all.push_back(path(name));
    std::vector<xstring> listed;
    for (const DirEntry& entry : ListDir(path(""))) {
        listed.push_back(path("") + entry.name);
        EXPECT_EQ(GetFileKind(listed.back()), entry.kind);
    }
    EXPECT_EQ(listed, all);
    EXPECT_EQ(ResolveWildcards(path("*")), all);
    EXPECT_THAT([&] { FileLoad(path("fifo")); },
                FailsWith(ErrorCode::BadPathname, u"xfile::open : " + path("fifo")));
    EXPECT_TRUE(PathExists(path("dangling")));
    EXPECT_FALSE(FileExists(path("dangling")));
    EXPECT_FALSE(PathExists(path("*.txt")));

    EXPECT_THAT(ResolveWildcards(path("*.*")), ElementsAre(path("*.*")));
    xfile::delete_file(path("*.*"));
    all.erase(all.begin());
    EXPECT_EQ(ResolveWildcards(path("*.*")), all);
    EXPECT_THAT(ResolveWildcards(path("a.*")), ElementsAre(path("a.txt")));
    EXPECT_THAT(ResolveWildcards(path("a.TX?"), ListKind::Files, LetterCase::Ignore),
                ElementsAre(path("A.txt"), path("a.txt")));
}

TEST_F(FileSystem, OnlyTheLastComponentIsExpandedAndALinkIsNoFolder)
{
    test::WriteFile(dir / "folder/file", "");
    ASSERT_TRUE(platform::MakeLink(dir / "link", "folder"));

    EXPECT_THAT(ResolveWildcards(path("*"), ListKind::Folders), ElementsAre(path("folder")));
    EXPECT_THAT(ResolveWildcards(path("*"), ListKind::Files), ElementsAre(path("link")));
    EXPECT_THAT(ResolveWildcards(path("link/*")), ElementsAre(path("link/file")));
    for (const char* nothing : {"link/", "f*/file", "missing/*", "folder/file/*"})
        EXPECT_THAT(ResolveWildcards(path(nothing), ListKind::Folders), ElementsAre()) << nothing;
    EXPECT_THAT(ResolveWildcards(path("folder")), ElementsAre());
    EXPECT_TRUE(DirExists(path("link")));
    EXPECT_TRUE(IsSameFile(path("link/file"), path("folder/file")));
}

TEST(Wildcards, PatternsAndMasks)
{
    const struct {
        const char *name, *pattern;
        bool as_pattern, as_mask;
    } cases[] = {
        {"a", "a*", true, true},         {"", "*", true, true},
        {"", "**", false, true},         {"x", "**", true, true},
        {"abc", "A?C", true, true},      {"", "?", false, false},
        {"readme", "*.*", false, true},  {"a.txt", "*", true, false},
        {"Ä.TXT", "ä*.txt", true, true}, {"a.txt.bak", "*.txt", false, false},
        {"abcabd", "*ab?", true, true},  {"😀.x", "?.x", true, true},
        {"*ab", "*b", true, true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(WildcardMatch(xstring(row.name), xstring(row.pattern)), row.as_pattern) << row.pattern;
        EXPECT_EQ(MatchFileMask(row.name, row.pattern), row.as_mask) << row.pattern;
    }
    // Backtracking over every star would never finish this one.
    EXPECT_FALSE(WildcardMatch(xstring(250, u'a'), u"*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST_F(FileSystem, DirCreateMakesTheChainOrNamesWhatIsInTheWay)
{
    EXPECT_TRUE(IsDirEmpty(path("a")));
    DirCreate(path("a/b/"), kPrivateFolderMode);
    DirCreate(path("a/b"));
    EXPECT_EQ(GetFileStatus(path("a/b")).mode, kPrivateFolderMode);
    EXPECT_TRUE(IsDirWritable(path("a/b")));
    EXPECT_TRUE(IsDirEmpty(path("a/b")));
    EXPECT_FALSE(IsDirEmpty(path("a")));

    test::WriteFile(dir / "x", "");
    EXPECT_THAT([&] { DirCreate(path("x/y")); }, FailsWith(ErrorCode{82}, u"DirCreate : x/y"));
    EXPECT_THAT([&] { FileSize(path("a")); }, FailsWith(ErrorCode{2}, u"FileSize : " + path("a")));
    // An error box names the folder already; the listing adds only the reason.
    EXPECT_THAT([&] { ListDir(path("x")); }, FailsWith(ErrorCode::PathNotFound, path("x")));
    EXPECT_THAT([&] { DirRemove(path("a")); }, FailsWith(ErrorCode::DirNotEmpty, path("a")));
    EXPECT_THROW(DirCreate(u""), app_error);
}

TEST_F(FileSystem, DeleteTreeFollowsNoLink)
{
    test::WriteFile(dir / "outside/kept", "kept");
    test::WriteFile(dir / "doomed/read-only/file", "");
    ASSERT_TRUE(platform::SetMode(dir / "doomed/read-only", 0500));
    ASSERT_TRUE(platform::MakeLink(dir / "doomed/link", "../outside"));
    ASSERT_TRUE(platform::MakeLink(dir / "link", "outside"));

    for (const char* name : {"doomed", "link/", "missing"})
        DeleteTree(path(name));
    EXPECT_EQ(tree(), (Tree{{"outside", "<folder>"}, {"outside/kept", "kept"}}));
}

TEST_F(FileSystem, UniqueFileNameNumbersTheNamePart)
{
    for (const char* name : {"d.x/report.txt", "d.x/report (2).txt", "d.x/name", "d.x/.rc"})
        test::WriteFile(dir / name, "");
    for (const auto& [wanted, given] : {std::pair{"d.x/report.txt", "d.x/report (3).txt"},
                                        {"d.x/name", "d.x/name (2)"},
                                        {"d.x/.rc", "d.x/.rc (2)"},
                                        {"d.x/*", "d.x/*"}})
        EXPECT_EQ(UniqueFileName(path(wanted)), path(given));
}

TEST_F(FileSystem, TemporaryNamesAreRandomAndWhatTheyNameIsPrivate)
{
    EXPECT_THAT(MakeTempName(path(""), 4, u"p", u".shr").native(),
                testing::MatchesRegex("p[A-Za-z0-9_-]{4}\\.shr"));
    EXPECT_NE(MakeTempName(path(""), 16), MakeTempName(path(""), 16));
    EXPECT_EQ(MakeTempName(path(""), 200, xstring(100, u'é')).native().size(), 255u);
    test::WriteFile(dir / "taken", "");
    EXPECT_EQ(MakeTempName(path(""), 0, u"taken"), u"");

    EXPECT_EQ(CreateTempFile(path("")).status().mode, kPrivateFileMode);
    EXPECT_EQ(GetFileStatus(CreateTempDir(path(""))).mode, kPrivateFolderMode);

    const test::ScopedVariable usable("TMPDIR", dir / "");
    EXPECT_EQ(GetTempDir(), path(""));
    const test::ScopedVariable unusable("TMPDIR", "/proc");
    EXPECT_EQ(FetchTempDir(), u"/tmp");
}

TEST_F(FileSystem, FileLoadStopsAtItsLimit)
{
    xfile(path("big"), Access::Write, Disposition::CreateNew, Share::Read).set_size(20 << 20);
    EXPECT_EQ(FileLoad(path("big")).size(), 16u << 20);
}

TEST_F(FileSystem, RemovingAStreamTouchesNoOtherFile)
{
    test::WriteFile(dir / "f", "f");
    test::WriteFile(dir / "f:a", "other");
    if (!VolumeHasStreams(path("f")))
        GTEST_SKIP() << "The file system keeps no extended attributes.";
    for (const char* name : {"b", "a"})
        ASSERT_TRUE(platform::SetUserAttribute(platform::OpenFile(dir / "f")->get(), name, "value"));

    EXPECT_THAT(ListStreams(path("f")), ElementsAre(u"a", u"b"));
    RemoveStream(path("f"), u"a");
    EXPECT_THAT(ListStreams(path("f")), ElementsAre(u"b"));
    EXPECT_EQ(tree(), (Tree{{"f", "f"}, {"f:a", "other"}}));
}

} // namespace
} // namespace dori
