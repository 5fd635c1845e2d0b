#include "platform/io_faults.h"
#include "shred/list_file.h"
#include "shred/shredder.h"
#include "shred_fixture.h"

#include <unistd.h>

namespace velkarn {
namespace {

using namespace shredding_queue;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class QueueFiles : public ShredFixture {
protected:
    static std::string File(const char* name) { return GetShredderQueueDir().native() + name; }

    queue_record Existing(std::string_view name)
    {
        Make({{std::string(name), "x"}});
        return {7, 0, 1, 0644, Path(""), xstring::from_native(name), u"was-" + xstring::from_native(name)};
    }

    handler_file queues_;
};

TEST_F(QueueFiles, RecordsHaveTheirFixedLayoutInAPrivateFolder)
{
    queues_.Push(Queue::FileObf, {0x0102, 3, MakePassesWord(9, ShredReport::Ask), 0644, u"/a/", u"x",
                                  xstring::from_native("\xFF")});
    EXPECT_EQ(test::ReadFile(File("FileObf")), "\2\1\0\0\3\0\0\0\x09\0\0\xC0\xA4\1\0\0"
                                               "\3\0/\0a\0/\0"
                                               "\1\0x\0"
                                               "\1\0\xFF\xDC"s);
    EXPECT_EQ(GetFileStatus(GetShredderQueueDir()).mode, 0700u);
    EXPECT_EQ(GetFileStatus(GetShredderQueueDir() + u"FileObf").mode, 0600u);
}

TEST_F(QueueFiles, KeepsOrderDropsWhatIsGoneAndForgetsTakenNames)
{
    const queue_record first = Existing("first"), gone = Existing("gone");
    queue_record second = Existing("second\xFF\n");
    const queue_record third = Existing("third");
    for (const queue_record& record : {first, gone, second, third})
        queues_.Push(Queue::Shredding, record);
    xfile::delete_file(gone.current_path());

    EXPECT_EQ(queues_.Peek(Queue::Shredding), first);
    queues_.Pop(Queue::Shredding);
    EXPECT_EQ(handler_file().Peek(Queue::Shredding), second);
    for (const xstring& taken : {first.initial_name, gone.initial_name})
        EXPECT_THAT(test::ReadFile(File("Shredding")), Not(HasSubstr(std::string(AsChars(taken.utf16le())))));

    queues_.Requeue(Queue::Shredding, second);
    second.try_count = 1;
    EXPECT_THAT(queues_.GetQueue(Queue::Shredding), ElementsAre(third, second));
    queues_.Pop(Queue::Shredding);
    queues_.Pop(Queue::Shredding);
    EXPECT_TRUE(queues_.IsEmpty(Queue::Shredding));
}

TEST_F(QueueFiles, TornLastRecordCostsNoOther)
{
    const queue_record whole = Existing("whole"), torn = Existing("torn"), later = Existing("later");
    for (const queue_record& record : {whole, torn}) {
        queues_.Push(Queue::Shredding, record);
        queues_.AppendToList(record);
    }
    for (const char* name : {"Shredding", "DirPending"})
        ASSERT_EQ(truncate(File(name).c_str(), static_cast<off_t>(test::ReadFile(File(name)).size() - 2)), 0);

    handler_file next_program;
    EXPECT_THAT(next_program.GetList(), ElementsAre(whole));
    next_program.Push(Queue::Shredding, later);
    next_program.AppendToList(later);
    EXPECT_THAT(next_program.GetQueue(Queue::Shredding), ElementsAre(whole, later));
    EXPECT_THAT(next_program.GetList(), ElementsAre(whole, later));
}

TEST_F(QueueFiles, DamagedRecordNamesNothing)
{
    for (const char16_t* name : {u"", u"..", u"sub/file"}) {
        queue_record record = Existing("sub/file");
        record.current_name = name;
        queues_.Push(Queue::Shredding, record);
        EXPECT_EQ(queues_.Peek(Queue::Shredding), std::nullopt);
        EXPECT_TRUE(queues_.IsEmpty(Queue::Shredding));
    }
}

TEST_F(QueueFiles, FullDiskKeepsTheQueueAndTheNewObjectsName)
{
    Make({{"queued", "1"}, {"refused", "2"}});
    AsyncShredder shredder;
    shredder.Enqueue(Path("queued"));
    const std::string queue = test::ReadFile(File("Shredding"));
    for (const int nth : {1, 2}) { // The id, the record.
        const platform::IoFault full(platform::Io::Write, nth, platform::FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THROW(shredder.Enqueue(Path("refused")), win_error);
        EXPECT_EQ(test::ReadFile(dir_ / "refused"), "2");
        EXPECT_EQ(test::ReadFile(File("Shredding")), queue);
    }
}

TEST_F(QueueFiles, IdsAreDistinctAndLeaveTheFileWhenReleased)
{
    {
        handler_file other;
        const std::uint32_t first = other.AllocateRecordId();
        EXPECT_NE(queues_.AllocateRecordId(), first);
        other.ReleaseRecordId(first);
    }
    EXPECT_EQ(test::ReadFile(File("IDs.arr")), "\2\0\0\0"s);
    queues_.Cleanup();
    EXPECT_FALSE(test::Exists(File("IDs.arr")));
}

TEST(ListFile, CarriesPathsExactlyAndPrivately)
{
    const xstring odd = xstring::from_native("/b/ *\xFF");
    const xstring list = WriteListFile(u"Shex", {odd, u"/a", u"/A", u"/a"}, u"/target/");
    EXPECT_EQ(test::ReadFile(list.native()), "\xEF\xBB\xBF/target\r\n/A\r\n/a\r\n/b/ *\xFF\r\n");
    EXPECT_THAT(list.native(), testing::ContainsRegex("/Shex[-_A-Za-z0-9]{8}\\.list$"));
    EXPECT_EQ(GetFileStatus(list).mode, 0600u);
    EXPECT_THAT(ReadListFile(list), ElementsAre(u"/target", u"/A", u"/a", odd));
    EXPECT_THAT(ReadListFile(WriteListFile(u"Shred", {})), IsEmpty());
}

TEST(ListFile, RefusesWhatCouldNameAnotherFile)
{
    for (const char16_t* path : {u"/a\n/b", u"/a\r", u"/a ", u"/a\t", u""})
        EXPECT_THROW(WriteListFile(u"Shred", {u"/fine", path}), generic_error) << xstring(path);

    const test::TempDir dir;
    for (const char* contents : {"", "/a\r\n", "\xEF\xBB\xBF/a\r\n/home", "\xEF\xBB\xBFrelative\r\n"}) {
        test::WriteFile(dir / "list", contents);
        EXPECT_THROW(ReadListFile(xstring::from_native(dir / "list")), generic_error) << contents;
    }
}

} // namespace
} // namespace velkarn
