#include "base/byte_io.h"
#include "suite/options.h"
#include "suite/recognition.h"
#include "support/core/files.h"
#include "support/legacy/legacy_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velkarn {
namespace {

using namespace class_id;

struct Recognition : testing::Test {
    test::TempDir dir;

    xstring Write(std::string_view contents)
    {
        test::WriteFile(dir / "renamed", contents);
        return xstring::from_native(dir / "renamed");
    }
};

std::string Format5Head(const Guid& kind, std::uint64_t second_class = 0xFD06113AA011)
{
    ByteWriter head;
    head.u32(kFormat5Signature).u32(0).guid(ProductClass(0xFD06113AA003)).guid(ProductClass(second_class));
    return std::string(AsChars(head.guid(kind).view()));
}

TEST_F(Recognition, ByExtensionOnlyTheLastOneCountsInAnyCase)
{
    for (const char* name : {"a.edc", "/x/a.EBK", "a.b.efs", "a.edb", "a.yl"})
        EXPECT_TRUE(IsVelkarnFile(name, RecognizeBy::Extension)) << name;
    for (const char* name : {"edc", "a.edc.txt", "a.edc/b", ""})
        EXPECT_FALSE(IsVelkarnFile(name, RecognizeBy::Extension)) << name;
}

TEST_F(Recognition, TheHeadTellsFormatAndKind)
{
    const Guid container5(0x0A966DDA, 0x5888, 0x414B, 0xBC1C, 0xA43B56CEAC2A);
    const Guid backup5(0x9FCBB5A2, 0xA6E8, 0x4320, 0x8B90, 0xEDD6761FB514);
    const struct {
        std::string contents;
        const char* name;
        bool container, backup;
    } cases[] = {
        {test::LegacyFile{.handler = kFormat8Handler}.Build(), "Velkarn 8 Container", true, false},
        {test::LegacyFile{.agent = kBackupAgent}.Build(), "Legacy Velkarn 7 Backup", false, true},
        {test::LegacyFile{.handler = Guid()}.Build(), "Legacy Velkarn 6 Container", true, false},
        {test::LegacyFile{.agent = kYubikeyListContent}.Build(), "Invalid or unknown container", false,
         false},
        {Format5Head(container5), "Legacy Velkarn 5 Container", true, false},
        {Format5Head(backup5), "Legacy Velkarn 5 Backup", false, true},
        {"\xE8\xE2\x45\x43" + std::string(52, 'x'), "Legacy Velkarn 3/4 Container", true, false},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        const xstring path = Write(file.contents);
        const auto ids = ReadStorageIds(path);
        ASSERT_TRUE(ids);
        EXPECT_EQ(GetStorageFormatName(ids->agent, ids->handler), file.name);
        EXPECT_TRUE(IsVelkarnFile(path, RecognizeBy::Contents));
        EXPECT_EQ(IsContainerFile(path), file.container);
        EXPECT_EQ(IsBackupFile(path), file.backup);
        EXPECT_EQ(IsStorageFile(path), file.container || file.backup);
    }
    EXPECT_FALSE(ReadStorageIds(Write(Format5Head(container5, 1))));
    EXPECT_FALSE(ReadStorageIds(Write(Format5Head(Guid()))));
}

TEST_F(Recognition, WhatIsShortOrNoFileIsNotOurs)
{
    const std::string head = test::LegacyFile().Build();
    EXPECT_FALSE(IsVelkarnFile(Write(head.substr(0, 41)), RecognizeBy::Contents));
    EXPECT_TRUE(IsVelkarnFile(Write(head.substr(0, 42)), RecognizeBy::Contents));
    EXPECT_FALSE(ReadStorageIds(Write(head.substr(0, 55))));
    EXPECT_TRUE(ReadStorageIds(Write(head.substr(0, 56))));

    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& path : {dir.path(), dir / "fifo", dir / "missing"}) {
        EXPECT_FALSE(IsVelkarnFile(xstring::from_native(path), RecognizeBy::Contents));
        EXPECT_FALSE(ReadStorageIds(xstring::from_native(path)));
    }
}

TEST_F(Recognition, TheSettingsChooseTheClassesOfNewFiles)
{
    SetBinaryOption(BinaryOption::ContainerHandler, kFormat7Handler.bytes);
    SetBinaryOption(BinaryOption::BackupHandler, Bytes(15, 1));
    EXPECT_EQ(GetDefaultContainerHandler(), kFormat7Handler);
    EXPECT_EQ(GetDefaultBackupHandler(), kFormat8Handler);
    EXPECT_EQ(GetDefaultBackupAgent(), kBackupAgent);
    SetBooleanOption(BooleanOption::FromCellarinOnly, true);
    EXPECT_EQ(GetDefaultContainerHandler(), kFormat8Handler);
}

} // namespace
} // namespace velkarn
