#include "fixture.h"

#include "base/md5.h"
#include "engines/storage/archive.h"

namespace velkarn {
namespace {

using namespace storage;

class Tampering : public StorageTest {
protected:
    /// Changes the first segment as an attacker without the key would: the MD5 digests are made to match.
    void Forge(const std::function<void(std::string& file, format8::Head& head)>& change) const
    {
        std::string file = ReadFile(box);
        const std::size_t head_size = LoadVerificationDescriptors(Path(box)).at(0).DataOffset;
        format8::Head head = format8::Head::Decode(AsBytes(file).first(head_size)).value();
        change(file, head);
        format8::Segment& segment = head.segment;
        const auto digest = [&](std::size_t from, std::size_t to) {
            return MD5Digest(AsBytes(file).subspan(from, to - from));
        };
        segment.data_digest = digest(head_size, segment.agent_data_offset);
        segment.agent_data_digest = digest(segment.agent_data_offset, segment.directory_offset());
        segment.directory_digest = digest(segment.directory_offset(), segment.directory_end());
        WriteFile(box, file.replace(0, head_size, AsChars(head.Encode())));
        VerifyStorageFile(Path(box));
    }

    /// Changes the tree as somebody who has the key, and other software, could.
    void Craft(const std::function<void(Node& root)>& change) const
    {
        Archive archive(std::make_shared<StorageFile>(Path(box), OpenMode::Update));
        archive.Unlock(PasswordKey());
        change(archive.Root(0));
        for (const auto& node : archive.catalog().nodes())
            archive.catalog().Touch(*node);
        archive.Commit();
    }
};

TEST_F(Tampering, ChangedDataLeavesNoWrongByte)
{
    for (const std::size_t size : {3000, 3'000'000}) {
        unlink(box.c_str());
        Store(box, {Source("a", Noise(size)), Source("b", "intact")});
        Forge([](std::string& file, auto&) { file[2000] ^= 1; });

        const TempDir folder;
        WriteFile(folder / "a", "was here");
        const auto storage = Reopen(box, OpenMode::Update);
        const ExtractReport report =
            storage->GetRoot().ExtractAll(Path(folder.path()), {ReplaceAlways, GoOn});
        EXPECT_THAT(report.failed, ElementsAre(Path(folder / "a")));
        EXPECT_EQ(Snapshot(folder.path()), (Tree{{"a", "was here"}, {"b", "intact"}}));

        std::uint8_t first[1];
        EXPECT_THAT([&] { storage->GetRoot().FindFile(u"a")->OpenReader()->Read(first); },
                    FailsWith("STORAGE.ERR_FILE_DAMAGED"));
        EXPECT_THAT([&] { storage->Compress(); }, FailsWith("STORAGE.ERR_FILE_DAMAGED"));
    }
}

TEST_F(Tampering, ADamagedFileAmongSmallOnesCostsOnlyItself)
{
    for (const char name : std::string("abcdefghij"))
        Source(std::string(1, name), std::string(100 + name, name));
    Store(box, {in});
    std::uint64_t damaged = 0;
    {
        Archive archive(std::make_shared<StorageFile>(Path(box), OpenMode::ReadOnly));
        archive.Unlock(PasswordKey());
        damaged = archive.Root(0).Find(u"in")->Find(u"e")->content.offset + 5;
    }
    Forge([&](std::string& file, auto&) { file[damaged] ^= 1; });

    const ExtractReport report = Reopen(box)->GetRoot().ExtractAll(Path(out), {.error = GoOn});
    EXPECT_THAT(report.failed, ElementsAre(Path(out + "/in/e")));
    std::vector<xstring> intact;
    for (const char name : std::string("abcdfghij"))
        intact.push_back(Path(out + "/in/" + name));
    EXPECT_EQ(report.extracted, intact);
    Tree expected = Snapshot(dir.path());
    std::erase_if(expected, [](const auto& entry) { return !entry.first.starts_with("in"); });
    expected.erase("in/e");
    EXPECT_EQ(Snapshot(out), expected);
}

TEST_F(Tampering, AChangedHeadAgentDataOrDirectoryDoesNotOpen)
{
    using Head = format8::Head;
    const std::pair<std::function<void(std::string&, Head&)>, const char*> cases[] = {
        {[](auto& file, Head& head) { file[head.segment.directory_end() - 1] ^= 1; },
         "ERR.DIRECTORY_CORRUPTED"},
        {[](auto& file, Head& head) { file[head.segment.agent_data_offset + 5] ^= 1; },
         "ERR.AGENT_DATA_CORRUPTED"},
        {[](auto&, Head& head) { head.agent_class = class_id::kBackupAgent; }, "ERR.DIRECTORY_CORRUPTED"},
        {[](auto&, Head& head) { head.parameters.algorithms.cipher.mode = ChainingMode::Ofb; },
         "ERR.DIRECTORY_CORRUPTED"},
        {[](auto&, Head& head) { head.parameters.key_block[9] ^= key_rights::kCreate; }, "VR.KEY_FORGED"}};
    Store(box, {Source("file", "contents")});
    const std::string intact = ReadFile(box);
    for (const auto& [change, message] : cases) {
        WriteFile(box, intact);
        Forge(change);
        EXPECT_THAT([&] { Reopen(box); }, FailsWith(message));
    }
}

TEST_F(Tampering, ASegmentFromAnotherHistoryDoesNotOpen)
{
    Store(box, {Source("first", "1")});
    const std::string fork = dir / "fork.edc";
    WriteFile(fork, ReadFile(box));
    for (const std::string& path : {box, fork}) {
        Store(path, {Source("second", "2")});
        Store(path, {Source("third", "3")});
    }
    WriteFile(box, ReadFile(box).substr(0, 8192) + ReadFile(fork).substr(8192));
    VerifyStorageFile(Path(box));
    EXPECT_THAT([&] { Reopen(box); }, FailsWith("ERR.DIRECTORY_CORRUPTED"));
}

TEST_F(Tampering, AFileCutInsideASegmentIsReportedAndLeftAlone)
{
    Store(box, {Source("first", "1")});
    Store(box, {Source("second", "2")});
    const std::string intact = ReadFile(box);
    for (const std::size_t size :
         {std::size_t{60}, std::size_t{500}, std::size_t{4098}, std::size_t{4200}, intact.size() - 1}) {
        WriteFile(box, intact.substr(0, size));
        EXPECT_THAT([&] { Reopen(box, OpenMode::Update); }, FailsWith("ERR.CORRUPTED_CONTAINER")) << size;
        EXPECT_EQ(ReadFile(box).size(), size);
    }
}

TEST_F(Tampering, CraftedNamesWriteNothingOutsideTheTarget)
{
    Source("folder/inner", "x");
    const xstring names[] = {
        u"../escaped", Path(dir / "absolute"), u"..", u".", u"", xstring(std::u16string_view(u"a\0b", 3))};
    for (const xstring& name : names) {
        for (const char* item : {"folder", "folder/inner"}) {
            Store(box, {in + '/' + item});
            Craft([&](Node& root) { root.children.begin()->second->name = name; });
            const ExtractReport report = Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, GoOn});
            EXPECT_EQ(report.failed.size(), 1U) << name;
            unlink(box.c_str());
            EXPECT_EQ(Snapshot(dir.path()), (Tree{{"in", "<folder>"},
                                                  {"in/folder", "<folder>"},
                                                  {"in/folder/inner", "x"},
                                                  {"out", "<folder>"}}));
        }
    }
}

TEST_F(Tampering, ImpossibleTreesDoNotOpen)
{
    const std::function<void(Node&)> cases[] = {
        [](Node& root) { root.Find(u"folder")->Find(u"file")->parent = root.Find(u"link"); },
        [](Node& root) { root.Find(u"link")->name = u"folder"; },
        [](Node& root) { root.Find(u"folder")->parent = root.Find(u"folder"); },
        [](Node& root) { root.Find(u"folder")->Find(u"file")->content.size = 1ULL << 47; },
        [](Node& root) {
            root.Find(u"folder")->Find(u"file")->content.runs = {{1, 1}};
        }};
    Source("folder/file", "x");
    ASSERT_EQ(symlink(dir.path().c_str(), (in + "/link").c_str()), 0);
    for (const auto& change : cases) {
        unlink(box.c_str());
        Store(box, {in + "/folder", in + "/link"});
        Craft(change);
        EXPECT_THAT([&] { Reopen(box); }, FailsWith("ERR.DIRECTORY_CORRUPTED"));
    }
}

TEST_F(Tampering, LinksInTheTargetAreReplacedNotFollowedAndSetIdBitsAreDropped)
{
    Source("folder/file", "x");
    Store(box, {in + "/folder", Source("file", "y")});
    Craft([](Node& root) { root.Find(u"file")->mode = 06755; });
    WriteFile(dir / "outside/file", "untouched");
    MakeDirs(out);
    ASSERT_EQ(symlink("../outside", (out + "/folder").c_str()), 0);
    ASSERT_EQ(symlink("../outside/file", (out + "/file").c_str()), 0);

    Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways});
    EXPECT_EQ(Snapshot(out), Snapshot(in));
    EXPECT_EQ(Snapshot(dir / "outside"), (Tree{{"file", "untouched"}}));
    EXPECT_EQ(platform::Stat(out + "/file")->mode, 0755U);
}

} // namespace
} // namespace velkarn
