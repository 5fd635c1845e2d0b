#include "base/byte_io.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/xfile.h"
#include "components/loader.h"
#include "keys/key_file.h"
#include "passwords/database/password_strength.h"
#include "passwords/database/storage_format.h"
#include "platform/io_faults.h"
#include "support/core/forked.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace velkarn::passwords {
namespace {

using test::Describe;
using test::Path;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;

void AddEveryKind(KeyDatabase& keys)
{
    keys.certificate = {1, 2, 3};
    keys.external_servers = {{1, 2, 3}};
    keys.clients = {{7, {9}, {{4, 5}}}};
    const KEY_ELEMENT doomed = test::AddPassword(keys, u"doomed");
    const KEY_ELEMENT mail = test::AddPassword(keys, u"mäil");
    keys.item(mail).client_access = {{0, 0x55}};
    test::AddPassword(keys, u"boss", ITEM_MASTER | ITEM_CAN_DECRYPT);
    const KEY_ELEMENT both =
        test::AddComplexKey(keys, FOLDER_COMPOSITES, {u"both", 7, {mail, test::AddBinaryKey(keys, u"../k")}});
    test::AddComplexKey(keys, FOLDER_GROUPS, {u"any", 0, {both, test::AddYubikey(keys, u"yk")}});
    DeleteItem(keys, doomed);
}

class DatabaseTest : public testing::Test {
protected:
    DatabaseTest()
    {
        test::UseQuickKeys();
        file.Create();
    }

    static KeyDatabase Stored(const std::string& database, const xstring& password = test::kPassword)
    {
        DatabaseFile reader({Path(database), true}, test::PasswordKey(password));
        reader.Open();
        EXPECT_TRUE(reader.limited_rights());
        return *reader.snapshot();
    }

    test::TempDir folder;
    std::string path = folder / "Passwords.edb";
    int questions = 0;
    xstring password = test::kPassword;
    DatabaseFile file{{Path(path)}, [this](KeyRequest& request) {
                          ++questions;
                          test::PasswordKey(password)(request);
                      }};
};

TEST_F(DatabaseTest, KeepsEverythingButWhatWasDeletedAndAsksOnce)
{
    EXPECT_TRUE(Describe(Stored(path)).empty()) << "a new database opens without ever being saved";
    file.Change(AddEveryKind);
    file.Save();
    file.Save();

    const KeyDatabase stored = Stored(path);
    EXPECT_EQ(Describe(stored), Describe(*file.snapshot()));
    ASSERT_EQ(stored.passwords.size(), 2u);
    EXPECT_EQ(stored.passwords[0].owner, (KEY_ELEMENT{FOLDER_COMPOSITES, 0}));
    EXPECT_EQ(stored.passwords[0].client_access.at(0).access_flags, 0x55);
    EXPECT_EQ(stored.clients.at(0).allowed_addresses.at(0).second, 5u);
    EXPECT_EQ(stored.external_servers.at(0).third, 3u);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(GetFileStatus(Path(path)).mode, 0600u);
    EXPECT_THAT(test::ReadFile(path), Not(HasSubstr(std::string(AsChars(xstring(u"boss").utf16le())))));
    EXPECT_THROW(Stored(path, u"wrong"), generic_error);
}

TEST_F(DatabaseTest, NoFailureOrCrashLosesASavedKey)
{
    file.Change([](KeyDatabase& keys) { test::AddPassword(keys, u"saved"); });
    file.Save();
    const auto before = Describe(*file.snapshot());
    file.Backup(Path(folder / "copy.edb"));
    file.Change(AddEveryKind);
    const auto after = Describe(*file.snapshot());

    for (const auto effect : {platform::FaultEffect::FailFromThenOn, platform::FaultEffect::Kill}) {
        for (int call = 1, fired = 1; fired; ++call) {
            fired = test::Forked([&] {
                        const platform::IoFault fault(platform::Io::Changes, call, effect, ENOSPC);
                        file.Save();
                        file.Restore(Path(folder / "copy.edb"));
                        return fault.fired() ? 1 : 0;
                    }).wait();
            ASSERT_THAT(Describe(Stored(path)), testing::AnyOf(before, after)) << "call " << call;
        }
    }

    file.Change([](KeyDatabase& keys) { keys.passwords[0].password.clear(); });
    EXPECT_THROW(file.Save(), app_error) << "it would not load again";
    EXPECT_EQ(Describe(Stored(path)), before);
}

TEST_F(DatabaseTest, AKeyThatIsHandedOutIsStoredAtOnceWithoutTheOtherChanges)
{
    KEY_ELEMENT saved{}, fresh{}, other{}, both{}, late{};
    file.Change([&](KeyDatabase& keys) { saved = test::AddPassword(keys, u"saved"); });
    file.Save();
    file.Change([&](KeyDatabase& keys) {
        fresh = test::AddPassword(keys, u"fresh");
        other = test::AddPassword(keys, u"not handed out");
    });
    // What the file should hold: all but the item that nobody has been given.
    const auto without_other = [&] {
        KeyDatabase expected = *file.snapshot();
        DeleteItem(expected, other);
        return Describe(expected);
    };

    file.Keep(*file.snapshot(), std::vector{fresh});
    EXPECT_EQ(Describe(Stored(path)), without_other());
    const std::string stored = test::ReadFile(path);
    file.Keep(*file.snapshot(), std::vector{fresh, saved});
    EXPECT_EQ(test::ReadFile(path), stored) << "what the file holds is not stored again";

    // A composite binds its members, which the file must then show bound.
    file.Change([&](KeyDatabase& keys) {
        both = test::AddComplexKey(keys, FOLDER_COMPOSITES, {u"both", 7, {saved, fresh}});
    });
    file.Keep(*file.snapshot(), std::vector{both, saved, fresh});
    EXPECT_EQ(Describe(Stored(path)), without_other());
    EXPECT_TRUE(file.modified()) << "Discard still has something to drop";

    const auto kept = Describe(Stored(path));
    file.Change([&](KeyDatabase& keys) { late = test::AddPassword(keys, u"late"); });
    {
        const platform::IoFault full(platform::Io::Changes, 1, platform::FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THROW(file.Keep(*file.snapshot(), std::vector{late}), win_error);
    }
    EXPECT_EQ(Describe(Stored(path)), kept);
    file.Keep(*file.snapshot(), std::vector{late});
    EXPECT_EQ(Describe(Stored(path)), without_other());
    EXPECT_EQ(questions, 1);
    file.Save();
    EXPECT_EQ(Describe(Stored(path)), Describe(*file.snapshot()));
}

TEST_F(DatabaseTest, AKeyIsNotStoredOverWhatTheWindowChangedMeanwhileNorUndoesDiscard)
{
    DatabaseFile other({Path(folder / "other.edb")}, test::PasswordKey());
    other.Create();
    other.Change([](KeyDatabase& keys) {
        test::AddPassword(keys, u"x");
        test::AddPassword(keys, u"y");
    });
    other.Save();

    KEY_ELEMENT fresh{};
    file.Change([&](KeyDatabase& keys) {
        test::AddPassword(keys, u"a");
        fresh = test::AddPassword(keys, u"fresh");
    });
    // A request took the keys as they were, and then the window moved on.
    const std::shared_ptr<const KeyDatabase> before = file.snapshot();
    const std::string empty = test::ReadFile(path);
    file.Change([&](KeyDatabase& keys) { keys.passwords[fresh.index].password = u"edited"; });
    EXPECT_THROW(file.Keep(*before, std::vector{fresh}), generic_error);
    EXPECT_EQ(test::ReadFile(path), empty);

    file.Restore(Path(folder / "other.edb"));
    EXPECT_THROW(file.Keep(*before, std::vector{fresh}), generic_error);
    EXPECT_EQ(Describe(Stored(path)), Describe(*other.snapshot())) << "the restored y stays";

    // What Discard dropped does not come back with the next key that is handed out.
    KEY_ELEMENT late{};
    file.Change([&](KeyDatabase& keys) {
        test::AddPassword(keys, u"dropped");
        late = test::AddPassword(keys, u"late");
    });
    file.Discard();
    file.Keep(*file.snapshot(), std::vector{late});
    EXPECT_FALSE(file.modified());
}

TEST_F(DatabaseTest, RestoresOnlyWhatOpensAndKeepsTheOldFile)
{
    DatabaseFile other({Path(folder / "other.edb")}, test::PasswordKey(u"other"));
    other.Create();
    other.Change(AddEveryKind);
    other.Save();
    test::WriteFile(folder / "junk.edb", "junk");
    test::Store(folder / "box.edc", {folder / "junk.edb"});
    file.Change([](KeyDatabase& keys) { test::AddPassword(keys, u"mine"); });
    const auto mine = Describe(*file.snapshot());

    for (const char* bad : {"junk.edb", "box.edc", "other.edb", "missing.edb"})
        EXPECT_THROW(file.Restore(Path(folder / bad)), generic_error) << bad;
    password = u"other";
    file.Save();
    file.Restore(Path(path));
    EXPECT_EQ(Describe(*file.snapshot()), mine);

    file.Restore(Path(folder / "other.edb"));
    EXPECT_EQ(Describe(Stored(path, u"other")), Describe(*other.snapshot()));
    EXPECT_EQ(Describe(Stored(folder / "Passwords (2).BAK")), mine);
    EXPECT_EQ(test::Snapshot(folder.path()).size(), 6u) << "no temporary file stays";
}

TEST_F(DatabaseTest, SavesThroughALink)
{
    file.Backup(Path(folder / "real.edb"));
    ASSERT_EQ(symlink("real.edb", (folder / "link.edb").c_str()), 0);
    DatabaseFile linked({Path(folder / "link.edb")}, test::PasswordKey());
    linked.Open();
    linked.Change(AddEveryKind);
    linked.Save();
    EXPECT_EQ(Describe(Stored(folder / "real.edb")), Describe(*linked.snapshot()));
    EXPECT_THROW(xfile(Path(folder / "real.edb"), Access::Write, Disposition::OpenExisting, Share::None),
                 win_error)
        << "a saved database stays out of the shredder's reach";
}

TEST_F(DatabaseTest, ExportsOnlyForTheKeyAndOnlyIntoTheFolder)
{
    file.Change(AddEveryKind);
    const std::string out = folder / "out";
    test::WriteFile(out + "/Yubikeys.txt", "older");
    password = u"wrong";
    EXPECT_THROW(file.Export(Path(out)), generic_error);
    password = test::kPassword;
    file.Export(Path(out));

    const auto files = test::Snapshot(out);
    ASSERT_THAT(files, ElementsAre(Key(".._k.kf"), Key("Passwords.txt"), Key("Yubikeys (2).txt"),
                                   Key("Yubikeys.txt")));
    EXPECT_EQ(files.at("Passwords.txt"), "\uFEFFDescription:\tmäil\r\nPassword:\tmäil secret\r\n\r\n"
                                         "Description:\tboss\r\nPassword:\tboss secret\r\n");
    EXPECT_THAT(files.at("Yubikeys (2).txt"),
                testing::MatchesRegex("Description:\tyk\r\nSecret Key:\t[0-9a-f]{40}\r\n"));
    EXPECT_EQ(GetFileStatus(Path(out + "/Passwords.txt")).mode, 0600u);
    const std::optional<KeyFile> key = LoadKeyFile(Path(out + "/.._k.kf"));
    EXPECT_EQ(key.value().name, u"../k");
    EXPECT_EQ(key->material, file.snapshot()->binary_keys[0].material);
}

TEST_F(DatabaseTest, NamesWhatIsWrongWithAStoredItem)
{
    const auto bytes = [](ByteWriter& writer) { return ToBytes(writer.view()); };
    const std::tuple<FolderType, Bytes, const char*> cases[] = {
        {FOLDER_PASSWORDS, bytes(ByteWriter().u16(7).u16(0).u16(1).utf16(u"p").u16(1).utf16(u"d").u32(0)),
         ""},
        {FOLDER_PASSWORDS, Bytes(11), "wrong size of password descriptor"},
        {FOLDER_PASSWORDS, Bytes(12), "zero-length password"},
        {FOLDER_PASSWORDS, bytes(ByteWriter().u32(0).u16(0xFFFF).zeros(6)), "wrong size of password record"},
        {FOLDER_PASSWORDS, bytes(ByteWriter().u16(7).u16(1).u16(1).u16(1).u16(1).zeros(20)),
         "inconsistent client list"},
        {FOLDER_BINARY_KEYS, Bytes(534), "zero-length key description"},
        {FOLDER_YUBIKEYS, Bytes(28, 1), "non-zero Yubikey type"},
        {FOLDER_COMPOSITES, bytes(ByteWriter().u16(7).u32(1).u16(0xC000).zeros(20)),
         "unknown reference in composite record"},
        {FOLDER_GROUPS, bytes(ByteWriter().u16(0).u32(1).u16(0xC000).zeros(20)),
         "invalid reference in group record"},
        {FOLDER_CLIENTS, bytes(ByteWriter().u16(0).u16(1).u8(1).zeros(8)), "wrong size of client's IP list"},
        {FolderType{1}, {}, "unknown folder type"},
    };
    const ComponentPtr handler = CreateComponent(class_id::kFormat8Handler);
    auto& storage = handler->As<IEncryptedStorage>();
    storage.Create(Path(folder / "crafted.edb"), test::QuickAlgorithms(), kKeyDatabaseContent,
                   test::PasswordKey());
    IStorageObject& root = *storage.GetRootObject();
    for (const auto& [type, descriptor, reason] : cases) {
        SaveKeyDatabase({}, root);
        IStorageObject& stored_folder = root.CreateChild();
        stored_folder.WriteAttributes(ByteWriter().u16(type).view());
        stored_folder.CreateChild().WriteAttributes(descriptor);
        if (*reason)
            EXPECT_THAT([&] { LoadKeyDatabase(root); },
                        testing::ThrowsMessage<app_error>("Invalid database (" + std::string(reason) + ")"));
        else
            EXPECT_EQ(LoadKeyDatabase(root).passwords.at(0).password, u"p");
    }
    EXPECT_EQ(ToBytes(root.ReadAttributes()), (Bytes{0x62, 0x11, 0x05, 0xC8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(Editing, MembersLeaveAndReturnAndReferencesFollowTheContent)
{
    KeyDatabase keys;
    AddEveryKind(keys);
    const KEY_ELEMENT mail{FOLDER_PASSWORDS, 1};
    const KEY_ELEMENT both{FOLDER_COMPOSITES, 0};
    const KEY_ELEMENT spare = test::AddPassword(keys, u"Spare");
    test::AddPassword(keys, u"open", ITEM_INSECURE);
    EXPECT_THAT(ListCandidates(keys, FOLDER_PASSWORDS, {}), ElementsAre(spare));
    EXPECT_THAT(ListCandidates(keys, FOLDER_PASSWORDS, both), ElementsAre(mail, spare));
    EXPECT_FALSE(IsNameTaken(keys, FOLDER_PASSWORDS, u"doomed"));

    const ItemReference reference = GetItemReference(keys, both);
    ItemProperties properties = GetItemProperties(keys, both);
    properties.name = u"renamed";
    SetItemProperties(keys, both, properties);
    EXPECT_EQ(ValidateItemReference(keys, reference), both);
    EXPECT_FALSE(keys.item(both).listed()) << "it is still in its group";
    properties.elements[0] = spare;
    SetItemProperties(keys, both, properties);
    EXPECT_FALSE(ValidateItemReference(keys, reference));
    EXPECT_TRUE(keys.item(mail).listed());

    ImportYubikeys(keys, u"a  b.csv", {{}, {}});
    ImportYubikeys(keys, u"a b.csv", {{}});
    EXPECT_EQ(keys.yubikeys.back().description, u"a b.csv #2");
}

TEST(PasswordStrength, GoesByLengthAndAlphabet)
{
    const std::pair<xstring, int> cases[] = {
        {u"abcdefgh", 37}, {u"   ", 0}, {u"Жж1", 17}, {u"Aa1!Aa1!Aa1!Aa1!Aa1!", 100}};
    for (const auto& [password, score] : cases)
        EXPECT_EQ(PasswordStrengthScore(password), score) << password;
    EXPECT_EQ(PasswordStrengthText(u"abcdefgh"), u"8 characters, weak");
}

} // namespace
} // namespace velkarn::passwords
