#include "base/xfile.h"

#include "base/file_fixture.h"
#include "base/file_system.h"
#include "base/replacement_file.h"
#include "platform/file_io.h"
#include "platform/io_faults.h"
#include "support/core/forked.h"
#include "support/core/process.h"

namespace dori {
namespace {

using platform::FaultEffect;
using platform::Io;
using platform::IoFault;
using Files = FileFixture;

TEST_F(Files, ReadsAreAllOrNothingAndErrorsNameTheFile)
{
    const xstring name = path("f");
    xfile file(name, Access::ReadWrite, Disposition::CreateNew, Share::Read);
    file.write(AsBytes("0123456789"));
    EXPECT_EQ(file.seek(-4, SeekOrigin::End), 6u);
    file.set_eof();
    file.write_at(1, AsBytes("x"));
    EXPECT_EQ(file.position(), 6u);
    EXPECT_EQ(test::ReadFile(dir / "f"), "0x2345");

    char buffer[10];
    file.seek(2);
    EXPECT_THAT([&] { file.read(buffer, 10); }, FailsWith(ErrorCode::HandleEof, u"xfile::read : " + name));
    EXPECT_THAT([&] { file.open(name, Access::Read, Disposition::OpenExisting, Share::Read); },
                FailsWith(ErrorCode::AccessDenied, u"xfile::open : "));
    file.close();
    file.read(buffer, 0);
    EXPECT_THAT([&] { file.size(); }, FailsWith(ErrorCode::InvalidHandle, u"xfile::size : " + name));
    EXPECT_THAT([&] { file.open(u"", Access::Read, Disposition::OpenExisting, Share::Read); },
                FailsWith(ErrorCode::InvalidArgument, u"xfile::open : "));
    EXPECT_THAT([&] { file.open(name, Access::Write, Disposition::CreateNew, Share::Read); },
                FailsWith(ErrorCode::FileExists, u"xfile::open : " + name));
}

TEST_F(Files, AFileThatAnotherProcessHoldsExclusivelyCannotBeRecreated)
{
    test::WriteFile(dir / "f", "kept");
    test::Forked holder([&] {
        const xfile held(path("f"), Access::Read, Disposition::OpenExisting, Share::None);
        test::WriteFile(dir / "ready", "");
        return pause();
    });
    ASSERT_TRUE(test::Eventually([&] { return test::Exists(dir / "ready"); }));

    const auto recreate = [&] {
        xfile(path("f"), Access::Write, Disposition::CreateAlways, Share::Read).close();
    };
    const auto in_use = FailsWith(ErrorCode{32}, u"xfile::open : " + path("f"));
    EXPECT_THAT(recreate, in_use);
    EXPECT_THAT([&] { FileSave(path("f"), AsBytes("new")); }, in_use);
    EXPECT_EQ(test::ReadFile(dir / "f"), "kept");

    holder.kill();
    recreate();
    EXPECT_EQ(test::ReadFile(dir / "f"), "");
}

TEST_F(Files, MovingNeverReplaces)
{
    test::WriteFile(dir / "a", "a");
    test::WriteFile(dir / "b", "b");
    ASSERT_TRUE(platform::MakeLink(dir / "dangling", "nowhere"));
    const Tree before = tree();

    for (const xstring& taken : {path("b"), path("dangling")}) {
        EXPECT_THAT([&] { xfile::move_file(taken, path("a")); },
                    FailsWith(ErrorCode::FileExists, u"xfile::move_file : " + path("a")));
    }
    EXPECT_EQ(tree(), before);
}

TEST_F(Files, AMoveAcrossMountsLosesNothingWhereverItFails)
{
    const std::string contents = test::Noise(600'000);
    const Timestamp time{1'000'000'000, 42};
    for (int nth = 1, fired = true; fired; ++nth) {
        SCOPED_TRACE(nth);
        const test::TempDir root;
        test::WriteFile(root / "from", contents);
        ASSERT_TRUE(platform::SetMode(root / "from", 0750) && platform::SetTimes(root / "from", time));

        bool moved = true;
        {
            int calls = 0;
            bool crossed = false;
            const platform::IoHook hook([&](Io kind) {
                if (kind == Io::Rename && !std::exchange(crossed, true))
                    return EXDEV;
                return ++calls == nth ? EIO : 0;
            });
            try {
                xfile::move_file(xstring::from_native(root / "to"), xstring::from_native(root / "from"));
            } catch (const win_error&) {
                moved = false;
            }
            fired = calls >= nth;
        }

        EXPECT_TRUE(test::ReadFile(root / (moved ? "to" : "from")) == contents);
        EXPECT_EQ(test::Exists(root / "from"), !moved);
        EXPECT_TRUE(!test::Exists(root / "to") || test::ReadFile(root / "to") == contents);
        if (!fired) {
            EXPECT_EQ(platform::Stat(root / "to")->mode, 0750u);
            EXPECT_EQ(platform::Stat(root / "to")->modified, time);
        }
    }
}

TEST_F(Files, AReplacementIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    ReplacementFile replacement(path("f"));
    std::vector<Io> changes;
    const platform::IoHook hook([&](Io kind) {
        if ((kind | Io::Changes) == Io::Changes)
            changes.push_back(kind);
        return 0;
    });
    replacement.file().write(AsBytes("new"));
    replacement.commit();
    EXPECT_THAT(changes, testing::ElementsAre(Io::Write, Io::Sync, Io::Rename, Io::Sync));
}

TEST_F(Files, ASaveThatFailsOrIsKilledLeavesTheOldContentsOrTheNew)
{
    for (const FaultEffect effect : {FaultEffect::FailOnce, FaultEffect::Kill}) {
        for (int nth = 1, fired = true; fired; ++nth) {
            SCOPED_TRACE(nth);
            test::WriteFile(dir / "f", "old");
            const int outcome = test::Forked([&] {
                                    const IoFault fault(Io::Any, nth, effect);
                                    FileSave(path("f"), AsBytes("new"));
                                    return fault.fired() ? 1 : 0;
                                }).wait();
            fired = outcome != 0;

            const std::string contents = test::ReadFile(dir / "f");
            EXPECT_TRUE(contents == "new" || (contents == "old" && outcome > 1)) << contents;
            EXPECT_TRUE(effect == FaultEffect::Kill || tree().size() == 1) << "a sibling was left behind";
        }
    }
}

TEST_F(Files, AReplacementKeepsLinksAndPermissions)
{
    ASSERT_TRUE(platform::MakeLink(dir / "link", "f"));
    FileSave(path("link"), AsBytes("first"));
    ASSERT_TRUE(platform::SetMode(dir / "f", 0750));
    FileSave(path("link"), AsBytes("second"));
    EXPECT_EQ(GetFileStatus(path("f")).mode, 0750u);

    ASSERT_TRUE(platform::SetMode(dir / "f", 0644));
    FileSave(path("link"), AsBytes("secret"), kPrivateFileMode);
    EXPECT_EQ(GetFileStatus(path("f")).mode, kPrivateFileMode);

    ReplacementFile(path("f")).file().write(AsBytes("never committed"));
    EXPECT_THROW(ReplacementFile(path("f")).commit_new(), win_error);
    EXPECT_EQ(tree(), (Tree{{"f", "secret"}, {"link", "<link to f>"}}));
}

} // namespace
} // namespace dori
