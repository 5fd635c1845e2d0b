#include "base/file_system.h"
#include "base/md5.h"
#include "engines/key_manager/drive_scan.h"
#include "keys/key_manager_access.h"
#include "keys/key_prompts.h"
#include "keys_test.h"

#include <sys/stat.h>

namespace test {
namespace {

using namespace prompt_flag;
using testing::ElementsAre;
using KeyFileTest = KeysTest;

TEST_F(KeyFileTest, LayoutIsFixed)
{
    const Guid identifier(0x04030201, 0x0605, 0x0807, 0x090A, 0x0B0C0D0E0F10);
    const struct {
        std::uint64_t attribute;
        xstring name;
        const char* tail;
    } cases[] = {{KeyFile::kNoAttribute, "", ""},
                 {0, "", "0000000000000000"},
                 {0x0102, "ab", "020100000000000061006200"}};
    for (const auto& row : cases) {
        SecretBytes expected =
            Hex(xstring("496205110A406144BD5EFE06113A70010102030405060708090A0B0C0D0E0F10") +
                xstring(1024, u'7') + row.tail);
        const md5_digest digest = MD5Digest(expected);
        expected.insert(expected.end(), digest.begin(), digest.end());

        EXPECT_EQ(SerializeKeyFile({identifier, SecretBytes(512, 0x77), row.attribute, row.name}), expected);
        const KeyFile read = ParseKeyFile(expected).value();
        EXPECT_EQ(std::tie(read.identifier, read.attribute, read.name),
                  std::tie(identifier, row.attribute, row.name));
    }
}

TEST_F(KeyFileTest, NewFilesArePrivateDistinctAndReplaceNothing)
{
    const xstring path = NewKeyFile("Holiday.kf");
    const KeyFile key = LoadKeyFile(path).value();
    EXPECT_EQ(GetFileStatus(path).mode & 0777, 0600);
    EXPECT_THROW(CreateKeyFile(path), win_error);
    EXPECT_EQ(LoadKeyFile(path).value().material, key.material);
    EXPECT_NE(LoadKeyFile(NewKeyFile("other.kf")).value().material, key.material);

    const KeyManager manager = CreateKeyManager();
    EXPECT_EQ(manager->IdentifyKeyFile(path), key.identifier);
    EXPECT_EQ(manager->GetSuggestedName(key.identifier), "Holiday");
    EXPECT_EQ(manager->GetKeyAttribute(key.identifier), key.attribute);
    manager->ForgetKeys();
    EXPECT_THROW(manager->ReadKeyMaterial(key.identifier), generic_error);
}

TEST_F(KeyFileTest, OtherFilesAreNoKeys)
{
    const xstring flipped = NewKeyFile("flipped.kf");
    FlipByte(flipped.native(), 100);
    SaveKeyFile(PathOf("impostor.kf"), {IDENT_PASSWORD, SecretBytes(kBinaryKeySize)});
    for (const xstring& path : {flipped, PathOf("impostor.kf"), NewFile("noise.kf", Noise(560)),
                                NewFile("empty.kf", ""), PathOf("missing.kf"), PathOf("")})
        EXPECT_EQ(CreateKeyManager()->IdentifyKeyFile(path), IDENT_INVALID_KEY) << path;
}

TEST_F(KeyFileTest, AnyFileMustBeAnOrdinaryOne)
{
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    MakeDirs(folder_ / "folder");
    const xstring not_a_key = LookupMessage("KM.ERR_NOT_KEY_FILE");
    EXPECT_EQ(CheckKeyFile(KeySource::AnyFile, PathOf("pipe")), not_a_key);
    EXPECT_EQ(CheckKeyFile(KeySource::AnyFile, PathOf("folder")), not_a_key);
    EXPECT_EQ(CheckKeyFile(KeySource::AnyFile, "/dev/zero"), not_a_key);
    EXPECT_EQ(CheckKeyFile(KeySource::AnyFile, NewFile("photo.jpg", "JFIF")), "");
    EXPECT_EQ(CheckKeyFile(KeySource::KeyFile, NewFile("photo.kf", "JFIF")), not_a_key);
}

TEST_F(KeyFileTest, ScanFollowsTheFlags)
{
    MakeDirs(folder_ / "sub");
    NewFile("fake.kf", Noise(600));
    const xstring top = NewKeyFile("a.KF"), disguised = NewKeyFile("photo.jpg"),
                  deep = NewKeyFile("sub/b.kf");
    EXPECT_THAT(FindKeyFiles(PathOf(""), 0), ElementsAre(top));
    EXPECT_THAT(FindKeyFiles(PathOf(""), kIgnoreExtensions), ElementsAre(top, disguised));
    EXPECT_THAT(FindKeyFiles(PathOf(""), kRecurseSubdirs), ElementsAre(top, deep));
}

} // namespace
} // namespace test
