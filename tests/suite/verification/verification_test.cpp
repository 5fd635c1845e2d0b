#include "base/byte_io.h"
#include "suite/format8.h"
#include "suite/velkarn_error.h"
#include "suite/verification.h"
#include "support/core/files.h"
#include "support/legacy/legacy_file.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velkarn {
namespace {

using test::SegmentAreas;
using Segments = std::vector<SegmentAreas>;

std::string Format6(const Segments& segments)
{
    return test::LegacyFile{.handler = class_id::kFormat6Handler, .segments = {segments.front()}}.Build();
}

std::string Format7(const Segments& segments)
{
    return test::LegacyFile{.segments = segments}.Build();
}

/// `tamper` changes the last segment's record before it is sealed.
std::string TamperedFormat8(const Segments& segments, const std::function<void(format8::Segment&)>& tamper)
{
    const auto digest = [](const std::string& area) {
        return area.empty() ? md5_digest{} : MD5Digest(AsBytes(area));
    };
    const Bytes tag(32, 7);
    const format8::ParameterRecord parameters{test::LegacyFile().algorithms, Bytes(42, 1), tag};
    std::string file;
    for (const SegmentAreas& areas : segments) {
        file.resize((file.size() + 4095) / 4096 * 4096);
        const std::size_t header =
            file.empty() ? format8::Head::EncodedSize(parameters) : format8::Segment::RecordSize(tag.size());
        format8::Segment segment{.agent_data_offset = file.size() + header + areas.data.size(),
                                 .agent_data_size = std::uint32_t(areas.agent_data.size()),
                                 .directory_size = areas.directory.size(),
                                 .agent_data_tag = tag,
                                 .directory_tag = tag,
                                 .data_digest = digest(areas.data),
                                 .agent_data_digest = digest(areas.agent_data),
                                 .directory_digest = digest(areas.directory)};
        if (&areas == &segments.back())
            tamper(segment);
        const format8::Head head{class_id::kFormat8Handler, class_id::kContainerAgent, parameters, segment};
        file += AsChars(file.empty() ? head.Encode() : segment.EncodeRecord());
        file += areas.data + areas.agent_data + areas.directory;
        file += AsChars(parameters.Encode());
    }
    return file;
}

std::string Format8(const Segments& segments)
{
    return TamperedFormat8(segments, [](format8::Segment&) {});
}

std::string Text(const char* key)
{
    return velkarn_error(key).what();
}

struct Verification : testing::Test {
    test::TempDir dir;
    const xstring path = xstring::from_native(dir / "file");

    /// The text of the error; empty for a sound file.
    std::string Verify(const std::string& contents, const ProgressCallback& progress = {})
    {
        test::WriteFile(dir / "file", contents);
        try {
            VerifyStorageFile(path, progress);
            return {};
        } catch (const generic_error& error) {
            return error.what();
        }
    }

    std::string VerifyFlipped(std::string contents, std::size_t offset)
    {
        contents.at(offset) ^= 0x40;
        return Verify(contents);
    }
};

TEST_F(Verification, NamesTheDamagedAreaOfEverySegment)
{
    const Segments full = {{test::Noise(70'000), "agent"}, {"more", ""}, {"", "agent again"}};
    const Segments only_folders = {{"", "agent"}, {}};
    const Segments one = {{"data", "agent"}};
    for (const auto build : {Format6, Format7, Format8}) {
        for (const Segments& layout : {full, only_folders, one}) {
            const std::string file = build(layout);
            ASSERT_EQ(Verify(file), "");
            const auto segments = LoadVerificationDescriptors(path);
            ASSERT_EQ(segments.size(), build == Format6 ? 1 : layout.size());

            for (const auto& segment : segments) {
                const auto expect = [&](std::uint64_t offset, std::uint64_t size, const char* key) {
                    if (size > 0) {
                        EXPECT_EQ(VerifyFlipped(file, offset + size - 1), Text(key)) << "at " << offset;
                    }
                };
                // A format 8 head has no other digest to be checked against, so nothing in it can be trusted.
                const bool sealed_head = build == Format8 && segment.HeaderOffset == 0;
                expect(segment.HeaderOffset, segment.HeaderSize,
                       sealed_head ? "ERR.CORRUPTED_CONTAINER" : "ERR.HEADER_CORRUPTED");
                expect(segment.DataOffset, segment.DataSize, "ERR.DATA_AREA_CORRUPTED");
                expect(segment.AgentDataOffset, segment.AgentDataSize, "ERR.AGENT_DATA_CORRUPTED");
                expect(segment.DirectoryOffset, segment.DirectorySize, "ERR.DIRECTORY_CORRUPTED");
                if (segment.HeaderCopyOffset)
                    expect(segment.HeaderCopyOffset, segment.HeaderSize, "ERR.HEADER_COPY_CORRUPTED");
            }
            // The closing block of the last segment, which is the first one's in a file of one.
            EXPECT_EQ(VerifyFlipped(file, file.size() - 20), Text("ERR.CORRUPTED_CONTAINER"));
            for (const std::size_t cut : {1, 100})
                EXPECT_EQ(Verify(file.substr(0, file.size() - cut)), Text("ERR.CORRUPTED_CONTAINER"));
        }
    }
}

TEST_F(Verification, OnlyTheMarkerMayFollowTheLastSegment)
{
    for (const auto build : {Format7, Format8}) {
        std::string file = build({{"data"}});
        file.resize(4096);
        EXPECT_EQ(Verify(file), "");
        EXPECT_EQ(Verify(file + "\x50\xB0\xAD\x70 left by a killed update"), "");
        EXPECT_EQ(Verify(file + "anything else"), Text("ERR.CORRUPTED_CONTAINER"));
        file.resize(4000);
        EXPECT_EQ(Verify(file), Text("ERR.CORRUPTED_CONTAINER")) << "bytes that no record accounts for";
    }
}

TEST_F(Verification, RefusesWellSealedNonsense)
{
    for (const Segments& layout : {Segments{{}}, Segments{{}, {}}}) {
        EXPECT_EQ(Verify(TamperedFormat8(layout, [](auto& segment) { segment.agent_data_offset = 10; })),
                  Text("ERR.CORRUPTED_CONTAINER"));
        EXPECT_EQ(Verify(TamperedFormat8(layout, [](auto& segment) { segment.data_digest[0] = 1; })),
                  Text("ERR.DATA_AREA_CORRUPTED"));
        EXPECT_EQ(Verify(TamperedFormat8(layout, [](auto& segment) { segment.agent_data_digest[0] = 1; })),
                  Text("ERR.AGENT_DATA_CORRUPTED"));
    }
    // The top byte of the block size, which goes into the size of every segment record.
    EXPECT_EQ(VerifyFlipped(Format7({{}, {}}), 97), Text("ERR.CORRUPTED_CONTAINER"));
}

TEST_F(Verification, SaysWhyAFileCannotBeChecked)
{
    EXPECT_EQ(Verify(Format7({{}}).substr(0, 199)), Text("ERR.CORRUPTED_CONTAINER"));
    EXPECT_EQ(Verify("\xE8\xE2\x45\x43" + std::string(196, 'x')), Text("ERR.CANT_VERIFY_CONTAINER"));
    EXPECT_EQ(Verify(test::LegacyFile{.handler = class_id::kAes}.Build()), Text("ERR.NO_STORAGE_COMPONENT"));
    EXPECT_EQ(Verify(test::LegacyFile{.handler = class_id::kFormat7FipsHandler}.Build()),
              "Not implemented yet.");
    EXPECT_EQ(Verify(test::LegacyFile{.handler = class_id::kFormat6FipsHandler}.Build()), "");
}

TEST_F(Verification, ReportsProgressOverAllSegmentsAndCanBeCancelled)
{
    std::vector<int> stages;
    const auto record = [&](const xstring&, int stage, int) {
        stages.push_back(stage);
        return true;
    };
    EXPECT_EQ(Verify(Format8({{test::Noise(16'383)}}), record), "");
    EXPECT_TRUE(stages.empty());
    // With nothing read back and nothing to check.
    VerifyStorageAreas(xfile(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite), {}, record,
                       nullptr);
    EXPECT_TRUE(stages.empty());

    const std::string file = Format8({{test::Noise(3 * 65'536)}, {test::Noise(65'536)}, {}});
    EXPECT_EQ(Verify(file, record), "");
    EXPECT_EQ(stages, (std::vector{0, 250, 500, 750, 1000}));
    EXPECT_EQ(Verify(file, [](const xstring&, int stage, int) { return stage < 500; }), user_abort().what());
}

} // namespace
} // namespace velkarn
