#include "yubikeylist/list/yubikey_storage.h"

#include "engines/engines.h"
#include "keys/yubikey/dump.h"
#include "keys/yubikey/hmac_calculator.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"
#include "support/keys/scripted_key_prompts.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace test {
namespace {

using namespace velkarn;
using namespace velkarn::yubikey;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return ErrorText(error).native();
    }
    return "no error";
}

auto Says(const char* key)
{
    return HasSubstr(LookupMessage(key).native());
}

class YubikeyList : public testing::Test {
protected:
    YubikeyList()
    {
        RegisterEngines();
        user_.AddPassword(kPassword);
        list_.create(At("list.yl"));
    }

    xstring At(std::string_view name) const { return Path(folder_ / name); }

    void Open(OpenMode mode = OpenMode::Update)
    {
        user_.AddPassword(kPassword);
        list_.open(At("list.yl"), mode);
    }

    std::vector<Guid> AddLog()
    {
        WriteFile(folder_ / "log.csv",
                  YubikeyLogLine(YubikeySecret(1), 1) + "a remark\n" + YubikeyLogLine(YubikeySecret(2), 2));
        return list_.add_yubikeys_from_log(At("log.csv"));
    }

    /// The records as they are stored.
    std::vector<SecretBytes> Records() const
    {
        list_.export_dump(At("records.yld"), IfExists::Replace);
        return LoadYubikeyDumpFile(At("records.yld"));
    }

    TempDir folder_;
    ScriptedKeyPrompts user_;
    StandInYubikey device_;
    yubikey_storage list_;
};

TEST_F(YubikeyList, CloseKeepsTheChangesAndDiscardDropsThem)
{
    list_.discard();
    EXPECT_THAT(ErrorOf([&] { list_.get_key_records(); }), HasSubstr("Container is not open."));
    Open();
    EXPECT_THAT(list_.get_key_records(), IsEmpty());
    const std::vector<Guid> added = AddLog();
    list_.set_name(added.at(1), u"Spare key");
    list_.set_access(added.at(1), true);
    list_.close();
    EXPECT_THAT(ReadFile(folder_ / "list.yl"), Not(HasSubstr(YubikeySecret(1))));

    Open();
    list_.delete_record(added.at(0));
    EXPECT_EQ(list_.get_number_of_keys(), 1u);
    list_.discard();

    Open(OpenMode::ReadOnly);
    EXPECT_THROW(list_.delete_record(added.at(0)), generic_error);
    EXPECT_THROW(list_.set_name(added.at(1), u"Other"), generic_error);
    EXPECT_EQ(list_.get_secret_keys(), added);
    const YUBIKEY_STORAGE_RECORD record = list_.get_key_records().at(1);
    EXPECT_EQ(record.identifier, added.at(1));
    EXPECT_EQ(record.name, u"Spare key");
    EXPECT_EQ(record.source, At("log.csv"));
    EXPECT_TRUE(record.read_only);
    EXPECT_EQ(list_.get_response(added.at(1), record.first.challenge),
              HmacCalculator(AsBytes(YubikeySecret(2))).Compute(record.first.challenge));
}

TEST_F(YubikeyList, RecordsTheAnswersOfTheDevice)
{
    EXPECT_THAT(ErrorOf([&] { list_.add_yubikey(); }), Says("KM.YKERR_NO_DEVICE"));
    ASSERT_EQ(list_.get_number_of_keys(), 0u);

    HmacCalculator secret(AsBytes(YubikeySecret()));
    for (const int slot : {1, 2}) {
        device_.Plug(YubikeySecret(), slot, 4'000'000'000);
        const Guid added = list_.add_yubikey();
        ASSERT_EQ(Records().at(0).size(), 2028u);
        EXPECT_EQ(ReadFile(folder_ / "records.yld").size(), 2054u);

        list_.set_name(added, u"Renamed");
        EXPECT_EQ(list_.get_serial(added), 4'000'000'000);
        const AttributeBlock block = AttributeBlock::Parse(Records().at(0));
        EXPECT_EQ(block.first_table.size(), 16u);
        for (const auto* table : {&block.first_table, &block.second_table}) {
            for (const ChallengePair& pair : *table) {
                EXPECT_EQ(pair.challenge[0] & 3, (slot - 1) | (table == &block.second_table ? 2 : 0));
                EXPECT_EQ(list_.find_response(pair.challenge), secret.Compute(pair.challenge));
            }
        }
        EXPECT_FALSE(list_.find_response({}));
        EXPECT_THAT(list_.get_secret_keys(), IsEmpty());
        EXPECT_THAT(ErrorOf([&] { list_.get_response(added, {}); }), HasSubstr("Unknown attribute block."));
        list_.delete_record(added);
        EXPECT_THAT(ErrorOf([&] { list_.get_response(added, {}); }), HasSubstr("Unknown object."));
    }
}

TEST_F(YubikeyList, ADumpCarriesTheRecordsOrAddsNothing)
{
    device_.Plug(YubikeySecret());
    AddLog();
    list_.add_yubikey();
    const std::vector<SecretBytes> records = Records();
    struct stat status {};
    ASSERT_EQ(stat((folder_ / "records.yld").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_THROW(list_.export_dump(At("records.yld")), win_error);

    list_.discard();
    Open();
    std::vector<SecretBytes> overlong_name = records;
    overlong_name.back().at(7) = 0x7F;
    WriteFile(folder_ / "overlong.yld", AsChars(SerializeYubikeyDump(overlong_name)));
    WriteFile(folder_ / "flipped.yld", ReadFile(folder_ / "records.yld"));
    FlipByte(folder_ / "flipped.yld", 500);
    for (const char* name : {"overlong.yld", "flipped.yld"})
        EXPECT_THAT(ErrorOf([&] { list_.add_yubikeys_from_dump(At(name)); }), Says("KM.YKERR_NOT_DUMP"));

    EXPECT_EQ(list_.add_yubikeys_from_dump(At("records.yld")).size(), 3u);
    EXPECT_EQ(Records(), records);
}

TEST_F(YubikeyList, NamesAreUniqueAndNoNameIsNone)
{
    device_.Plug(YubikeySecret());
    const std::vector<Guid> logged = AddLog();
    const Guid read = list_.add_yubikey();
    list_.set_name(logged[0], u"Office");
    list_.set_name(logged[0], u" Office ");
    EXPECT_THAT(ErrorOf([&] { list_.set_name(logged[1], u"  Office"); }), Says("ERR.DUPLICATE_NAME"));
    EXPECT_EQ(list_.get_record_info(logged[1]).name, u"");
    list_.set_name(logged[1], u"Home");

    // The unnamed record may come twice; a named one may not, nor a name that the dump holds twice.
    const std::vector<SecretBytes> records = Records();
    WriteFile(folder_ / "unnamed.yld", AsChars(SerializeYubikeyDump({records.at(2), records.at(2)})));
    EXPECT_EQ(list_.add_yubikeys_from_dump(At("unnamed.yld")).size(), 2u);
    list_.delete_record(logged[1]);
    std::vector<SecretBytes> twice = {records.at(1), records.at(1)};
    WriteFile(folder_ / "twice.yld", AsChars(SerializeYubikeyDump(twice)));
    const std::size_t count = list_.get_number_of_keys();
    for (const char* dump : {"records.yld", "twice.yld"}) {
        const std::string error = ErrorOf([&] { list_.add_yubikeys_from_dump(At(dump)); });
        EXPECT_THAT(error, Says("KM.YUBILIST_ERR_DUMP_NAME_TAKEN"));
        EXPECT_THAT(error, HasSubstr(dump == std::string("twice.yld") ? "Home" : "Office"));
    }
    EXPECT_EQ(list_.get_number_of_keys(), count);
    list_.set_name(read, u"Home");
}

TEST_F(YubikeyList, WritesNoDumpThatReadersWouldRefuse)
{
    device_.Plug(YubikeySecret());
    list_.add_yubikey();
    WriteFile(folder_ / "full.yld", AsChars(SerializeYubikeyDump(std::vector(5165, Records().at(0)))));
    list_.add_yubikeys_from_dump(At("full.yld"));
    EXPECT_THAT(ErrorOf([&] { list_.export_dump(At("large.yld")); }), Says("KM.YKERR_DUMP_TOO_LARGE"));
    EXPECT_FALSE(Exists(folder_ / "large.yld"));
}

TEST_F(YubikeyList, StaysClosedWhenAFileCannotBeOpenedOrCreated)
{
    list_.close();
    WriteFile(folder_ / "junk.yl", Noise(1000));
    NewStorage(folder_ / "container.yl")->Close();
    const auto before = Snapshot(folder_.path());

    EXPECT_THAT(ErrorOf([&] { list_.open(At("junk.yl"), OpenMode::Update); }), Says("ERR.NOT_CONTAINER"));
    EXPECT_THAT(ErrorOf([&] { list_.open(At("container.yl"), OpenMode::Update); }),
                Says("KM.YKERR_NOT_YUBIKEY_STORAGE"));
    user_.AddCancel();
    EXPECT_THROW(list_.create(At("new.yl")), user_abort);
    user_.AddPassword(kPassword);
    EXPECT_THROW(list_.create(At("list.yl")), generic_error);
    EXPECT_FALSE(list_.is_open());
    EXPECT_EQ(Snapshot(folder_.path()), before);
}

} // namespace
} // namespace test
