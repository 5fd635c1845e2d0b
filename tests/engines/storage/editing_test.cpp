#include "fixture.h"

#include "base/file_system.h"

namespace velkarn {
namespace {

using Editing = StorageTest;
using namespace storage_attribute;

TEST_F(Editing, ChangesLastThroughSegmentsAndCompress)
{
    Source("a/one", "1");
    Source("a/two", "2");
    Source("b/gone", Noise(50'000));
    Store(box, {in + "/a", in + "/b"});
    const Thumbnails thumbnails{SecretBytes(10, 1), SecretBytes(200, 2), SecretBytes(3000, 3)};

    auto storage = Reopen(box, OpenMode::Update);
    IEncryptedDirectory& a = *storage->GetRoot().GetSubdirectory(u"a", IfMissing::Null);
    IEncryptedFile& one = *a.FindFile(u"one");
    one.SetDescription(u"first");
    one.SetKeywords(u"x,y");
    one.SetThumbnails(thumbnails);
    one.Rename(u"One");
    a.MoveItem(u"two", *storage->GetRoot().GetSubdirectory(u"new/er", IfMissing::Create), u"three");
    storage->GetRoot().DeleteItem(u"b", Contents::DeleteToo);
    storage->SetComment(u"public");
    storage->SetDescription(u"private");
    storage->WriteDefinition(AsBytes("script"));
    storage->Close();
    Store(box, {Source("later", "3")});

    for (const bool compressed : {false, true}) {
        VerifyStorageFile(Path(box));
        EXPECT_EQ(StoredTree(box), (Tree{{"a", "<folder>"},
                                         {"a/One", "1"},
                                         {"later", "3"},
                                         {"new", "<folder>"},
                                         {"new/er", "<folder>"},
                                         {"new/er/three", "2"}}));
        EXPECT_EQ(ReadStorageProperties(Path(box))->GetComment(), u"public");
        storage = Reopen(box, OpenMode::Update);
        const IEncryptedFile& file =
            *storage->GetRoot().GetSubdirectory(u"a", IfMissing::Null)->FindFile(u"One");
        EXPECT_EQ(file.GetDescription(), u"first");
        EXPECT_EQ(file.GetKeywords(), u"x,y");
        EXPECT_EQ(file.GetThumbnails(), thumbnails);
        EXPECT_EQ(storage->GetDescription(), u"private");
        EXPECT_EQ(AsChars(storage->ReadDefinition()), "script");

        const ContentCounts counts = storage->GetProperties().GetContentCounts();
        const unsigned deleted = compressed ? 0 : 1;
        EXPECT_THAT(counts, testing::FieldsAre(3, deleted, 3, deleted, 1, 1, 1));
        const SpaceStatistics space = storage->GetProperties().GetSpaceStatistics();
        EXPECT_EQ(space.sessions, compressed ? 1U : 3U);
        EXPECT_EQ(space.used + space.unused, FileSize(Path(box)));
        EXPECT_TRUE(compressed ? space.unused == 0 : space.unused > 50'000) << space.unused;
        storage->Compress();
    }
}

TEST_F(Editing, ReplacedFilesAreListedAndReadOnlyUnderTheModeWord)
{
    for (const char* version : {"first", "second", "third"})
        Store(box, {Source("file", version)});
    const auto storage = Reopen(box);
    IEncryptedDirectory& root = storage->GetRoot();
    EXPECT_EQ(root.GetFiles().size(), 1U);

    storage->SetModeWord(ModeWord::ListDeleted);
    const auto files = root.GetFiles();
    ASSERT_EQ(files.size(), 3U);
    EXPECT_TRUE(files[1]->IsDeleted());
    EXPECT_THAT([&] { files[1]->OpenReader(); }, FailsWith("STORAGE.ERR_ITEM_DELETED"));

    storage->SetModeWord(ModeWord::ReadDeleted);
    root.RunExtract({files[1], files[2]}, Path(out),
                    {.replace = [](auto&) { return ReplaceAnswer::Versioned; }});
    EXPECT_EQ(Snapshot(out), (Tree{{"file", "first"}, {"file (2)", "second"}}));
}

/// In a folder that the run makes, nothing is in the way but what the run puts there: a replaced file must
/// still meet its successor there, and neither may be lost or written over.
TEST_F(Editing, ReplacedFilesMeetTheirSuccessorInAFolderThatTheExtractionMakes)
{
    for (const char* version : {"first", "second", "third"}) {
        Source("d/file", version);
        Store(box, {in + "/d"});
    }
    const auto storage = Reopen(box);
    storage->SetModeWord(ModeWord::ReadDeleted);
    IEncryptedDirectory& root = storage->GetRoot();
    const auto files = root.GetSubdirectory(u"d", IfMissing::Null)->GetFiles();
    ASSERT_EQ(files.size(), 3U);
    root.RunExtract({files.begin(), files.end()}, Path(out),
                    {.replace = [](auto&) { return ReplaceAnswer::Versioned; }});
    EXPECT_EQ(
        Snapshot(out),
        (Tree{{"d", "<folder>"}, {"d/file", "third"}, {"d/file (2)", "first"}, {"d/file (3)", "second"}}));
}

TEST_F(Editing, ImpossibleEditsChangeNothing)
{
    Source("a/b/file", "x");
    Store(box, {in + "/a", Source("file", "y")});
    const std::string before = ReadFile(box);
    const auto storage = Reopen(box, OpenMode::Update);
    IEncryptedDirectory& root = storage->GetRoot();
    IEncryptedDirectory& b = *root.GetSubdirectory(u"a/b", IfMissing::Null);

    EXPECT_THAT([&] { root.MoveItem(u"a", b); }, FailsWith("STORAGE.ERR_MOVE_INTO_ITSELF"));
    EXPECT_THAT([&] { root.MoveItem(u"file", b); }, FailsWith("STORAGE.ERR_NAME_TAKEN"));
    EXPECT_THAT([&] { root.GetSubdirectory(u"file", IfMissing::Create); },
                FailsWith("STORAGE.ERR_NAME_TAKEN"));
    EXPECT_THAT([&] { b.Rename(u".."); }, FailsWith("STORAGE.ERR_INVALID_NAME"));
    EXPECT_THAT([&] { root.DeleteItem(u"A"); }, FailsWith("STORAGE.ERR_NO_SUCH_ITEM"));
    EXPECT_THROW(root.DeleteItem(u"a"), win_error);
    storage->Close();
    EXPECT_EQ(ReadFile(box), before);
}

TEST_F(Editing, DiscardLeavesTheDiskAsItWas)
{
    const xstring source = Path(Source("file", Noise(3'000'000)));
    NewStorage(box)->GetRoot().RunAdd({source}, {});
    EXPECT_FALSE(Exists(box));

    Store(box, {Source("old", "old")});
    const Tree before = Snapshot(dir.path());
    Reopen(box, OpenMode::Update)->GetRoot().RunAdd({source}, {});
    CreateStorage(Path(box), StorageKind::Container, PasswordKey(), IfExists::Replace, QuickAlgorithms())
        ->GetRoot()
        .RunAdd({source}, {});
    EXPECT_THROW(NewStorage(box), win_error);
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(Editing, ASmallAddWritesLittleWhateverTheStorageHolds)
{
    for (int i = 0; i < 500; ++i)
        Source("many/" + std::to_string(i), "x");
    Store(box, {in + "/many"});
    const std::string before = ReadFile(box);
    Store(box, {Source("one more", "x")});
    EXPECT_TRUE(ReadFile(box).starts_with(before));
    EXPECT_LT(ReadFile(box).size(), before.size() + 6000);
}

TEST_F(Editing, OneWriterAtATimeAndAnyNumberOfReaders)
{
    Store(box, {Source("old", "old")});
    const auto writer = Reopen(box, OpenMode::Update);
    writer->GetRoot().RunAdd({Path(Source("new", "new"))}, {});

    const auto in_use =
        testing::Throws<win_error>(testing::Property(&win_error::code, ErrorCode::SharingViolation));
    EXPECT_THAT([&] { Reopen(box, OpenMode::ReadWrite); }, in_use);
    EXPECT_THAT(
        [&] {
            CreateStorage(Path(box), StorageKind::Container, PasswordKey(), IfExists::Replace,
                          QuickAlgorithms());
        },
        in_use);
    EXPECT_EQ(StoredTree(box), (Tree{{"old", "old"}}));

    const auto reader = Reopen(box);
    EXPECT_EQ(reader->GetProperties().GetAttributes() & (kWritable | kCompress), 0U);
    EXPECT_THAT([&] { reader->GetRoot().DeleteItem(u"old"); }, FailsWith("STORAGE.ERR_READ_ONLY"));
    writer->Compress();
    EXPECT_EQ(ReadAll(*reader->GetRoot().FindFile(u"old")), "old");
    EXPECT_TRUE(Reopen(box, OpenMode::Update)->GetProperties().Has(kWritable));
}

TEST_F(Editing, ACommitIntoAFileThatLostItsNameFails)
{
    const auto storage = NewStorage(box);
    unlink(box.c_str());
    WriteFile(box, "somebody else's");
    EXPECT_THAT([&] { storage->Close(); }, FailsWith("STORAGE.ERR_FILE_REPLACED"));
    EXPECT_EQ(ReadFile(box), "somebody else's");
}

TEST_F(Editing, TheKeysRightsLimitWhatCanBeDone)
{
    Store(box, {Source("file", "x")});
    const auto storage = CreateStorageAgent(class_id::kContainerAgent);
    const auto with_rights = [&](std::uint8_t rights) {
        return [&, rights](KeyRequest& request) {
            EXPECT_TRUE(storage->GetProperties().Has(kYubikeys | kWritable));
            PasswordKey()(request);
            request.block.rights = rights;
        };
    };
    EXPECT_THAT([&] { storage->Open(Path(box), OpenMode::Update, with_rights(key_rights::kDecrypt)); },
                FailsWith("ERR.KEY_RIGHTS"));
    storage->Open(Path(box), OpenMode::ReadWrite, with_rights(key_rights::kDecrypt));
    EXPECT_FALSE(storage->GetProperties().Has(kCanModify));
    storage->Close();
    storage->Open(Path(box), OpenMode::Update, with_rights(key_rights::kModify));
    EXPECT_THAT([&] { storage->GetRoot().ExtractAll(Path(out), {}); }, FailsWith("ERR.KEY_RIGHTS"));
    EXPECT_THROW(OpenStorage(Path(box), OpenMode::ReadOnly, PasswordKey(u"wrong")), generic_error);
}

} // namespace
} // namespace velkarn
