#include "fixture.h"

#include "suite/shred_decision.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace velkarn {
namespace {

class ShredDecisionTest : public StorageTest {
protected:
    xstring In(const std::string& name) const { return Path(in + '/' + name); }
};

TEST_F(ShredDecisionTest, AFolderGoesWholeOnlyWhenAllThatItNowHoldsIsStoredAndUnchanged)
{
    for (const char* name : {"whole/a", "whole/sub/b", "edited/a", "edited/b", "gained/a", "special/a"})
        Source(name, "before");
    ASSERT_EQ(mkfifo((in + "/special/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/etc", (in + "/whole/link").c_str()), 0);
    const AddReport report = Store(in + "/self.edc", {in, in + "/whole/a"});

    // An edit that keeps the size and puts the time back.
    struct stat before, now;
    const std::string edited = in + "/edited/b";
    stat(edited.c_str(), &before);
    do {
        WriteFile(edited, "after!");
        const timespec times[] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, edited.c_str(), times, 0);
        stat(edited.c_str(), &now);
    } while (now.st_ctim.tv_sec == before.st_ctim.tv_sec && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    Source("gained/new", "x");

    const ShredDecision decision = DecideShredding({report}, In("self.edc"), Verification::Needed);
    EXPECT_THAT(decision.shred, ElementsAre(In("edited/a"), In("gained/a"), In("special/a"), In("whole")));
    EXPECT_THAT(decision.kept,
                ElementsAre(In("edited/b"), In("gained/new"), In("self.edc"), In("special/fifo")));
}

TEST_F(ShredDecisionTest, OnlyWhatTheCommitHoldsCounts)
{
    Store(box, {Source("skipped", "old")});
    const std::vector<xstring> sources{Path(Source("deleted", "x")), Path(Source("skipped", "new")),
                                       Path(Source("stored", "x"))};
    for (const bool commit : {false, true}) {
        const auto storage = Reopen(box, OpenMode::Update);
        const AddReport report =
            storage->GetRoot().RunAdd(sources, {[](auto&) { return ReplaceAnswer::Skip; }});
        storage->GetRoot().DeleteItem(u"deleted");
        EXPECT_THAT(DecideShredding({report}, Path(box), Verification::Done).shred, IsEmpty());
        commit ? storage->Close() : storage->Discard();
        EXPECT_EQ(DecideShredding({report}, Path(box), Verification::Needed).shred,
                  commit ? std::vector{In("stored")} : std::vector<xstring>());
    }
}

TEST_F(ShredDecisionTest, ADamagedStorageThrows)
{
    const AddReport report = Store(box, {Source("file", Noise(5000))});
    FlipByte(box, 2000);
    EXPECT_THAT([&] { DecideShredding({report}, Path(box), Verification::Needed); },
                FailsWith("ERR.DATA_AREA_CORRUPTED"));
}

} // namespace
} // namespace velkarn
