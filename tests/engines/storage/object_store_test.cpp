#include "fixture.h"

#include "base/file_system.h"
#include "components/encrypted_storage.h"
#include "suite/recognition.h"

namespace velkarn {
namespace {

class ObjectStore : public StorageTest {
protected:
    ObjectStore() { store.Create(Path(box), algorithms, class_id::kYubikeyListContent, PasswordKey()); }

    IStorageObject& Open(OpenMode mode)
    {
        store.Open(Path(box), mode, PasswordKey());
        return *store.GetRootObject();
    }

    const Algorithms algorithms = QuickAlgorithms();
    const ComponentPtr handler = CreateComponent(class_id::kFormat7Handler);
    IEncryptedStorage& store = handler->As<IEncryptedStorage>();
};

TEST_F(ObjectStore, CreateCommitsAnEmptyPrivateFileThatARollbackKeeps)
{
    store.GetRootObject()->CreateChild();
    VerifyStorageFile(Path(box));
    store.Rollback();
    EXPECT_EQ(store.GetRootObject(), nullptr);
    EXPECT_EQ(ReadStorageIds(Path(box)),
              (StorageIds{class_id::kFormat8Handler, class_id::kYubikeyListContent}));
    EXPECT_EQ(GetFileStatus(Path(box)).mode, 0600U);
    EXPECT_THAT(Open(OpenMode::Update).ListChildren(), IsEmpty());
}

TEST_F(ObjectStore, KeepsItsTreeInOrderAndForgetsWhatIsDeleted)
{
    const std::string big = Noise(20'000);
    std::vector<Guid> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(store.GetRootObject()->CreateChild().GetId());
    IStorageObject& inner = store.GetRootObject()->OpenChild(ids[1])->CreateChild();
    inner.WriteAttributes(AsBytes(big));
    const Guid inner_id = inner.GetId();
    store.Close();

    IStorageObject& root = Open(OpenMode::ReadWrite);
    EXPECT_EQ(root.ListChildren(), ids);
    EXPECT_EQ(root.OpenChild(inner_id), nullptr);
    EXPECT_TRUE(AsChars(root.OpenChild(ids[1])->OpenChild(inner_id)->ReadAttributes()) == big);
    root.DeleteChild(ids[1]);
    store.Close();

    EXPECT_LT(FileSize(Path(box)), 2000U);
    EXPECT_THAT(Open(OpenMode::ReadOnly).ListChildren(), ElementsAre(ids[0], ids[2], ids[3], ids[4]));
}

TEST_F(ObjectStore, RefusesChangesWhenReadOnlyAndFilesOfAnotherKind)
{
    using namespace storage_attribute;
    EXPECT_EQ(store.GetCapabilities() & kAllRights, kAllRights);
    store.Close();
    IStorageObject& root = Open(OpenMode::ReadOnly);
    EXPECT_EQ(store.GetCapabilities() & kAllRights, kCanDecrypt);
    EXPECT_THAT([&] { root.CreateChild(); }, FailsWith("STORAGE.ERR_READ_ONLY"));
    store.Close();

    EXPECT_THAT([&] { Reopen(box); }, FailsWith("ERR.NOT_CONTAINER"));
    unlink(box.c_str());
    Store(box, {});
    EXPECT_THAT([&] { Open(OpenMode::Update); }, FailsWith("STORAGE.ERR_WRONG_KIND"));
}

} // namespace
} // namespace velkarn
