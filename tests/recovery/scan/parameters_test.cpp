#include "engines/engines.h"
#include "recovery/scan/container_parameters.h"
#include "suite/format8.h"
#include "suite/velkarn_error.h"
#include "support/core/files.h"
#include "support/legacy/legacy_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velkarn::recovery {
namespace {

using test::LegacyFile;

const Algorithms kUnusual{.cipher = {class_id::kSerpent, 24, 16, 32, 1, ChainingMode::Ofb},
                          .compressor = {class_id::kBzip2, 1},
                          .hash = {class_id::kSha1, 20, 2, 1}};

std::string Overwritten(std::string file, std::size_t offset, std::size_t count, char byte = 'x')
{
    return file.replace(offset, count, count, byte);
}

/// A head, `filler` bytes and the parameter record.
std::string Format8(const Algorithms& algorithms, std::size_t filler = 1000)
{
    const Bytes tag(algorithms.hash.size, 7);
    const format8::ParameterRecord record{algorithms, Bytes(42, 1), tag};
    const format8::Head head{class_id::kFormat8Handler,
                             class_id::kContainerAgent,
                             record,
                             {.agent_data_tag = tag, .directory_tag = tag}};
    std::string file(AsChars(head.Encode()));
    // A signature with no record behind it must not end the search.
    file += "\xAA\x08\x05\x0B\xFF";
    file.resize(file.size() + filler);
    return file += AsChars(record.Encode());
}

struct Parameters : testing::Test {
    test::TempDir dir;
    ContainerParameters parameters;

    Parameters() { RegisterEngines(); }

    bool Read(const std::string& contents)
    {
        test::WriteFile(dir / "file", contents);
        return ReadContainerParameters(xstring::from_native(dir / "file"), parameters);
    }

    std::string Failure(const std::string& contents)
    {
        try {
            Read(contents);
            return "no error";
        } catch (const generic_error& error) {
            return error.what();
        }
    }
};

TEST_F(Parameters, Format8ComesFromTheHeadOrElseFromARecord)
{
    const std::string file = Format8(kUnusual);
    const std::size_t record = file.rfind("\xAA\x08\x05\x0B");
    const std::pair<const char*, std::string> cases[] = {
        {"only the head", file.substr(0, record)},
        {"a damaged head", Overwritten(file, 60, 20)},
        {"a damaged class", Overwritten(file, 4, 60)},
        {"no start", Overwritten(file, 0, 512, 0)},
        {"a record across two windows", Overwritten(Format8(kUnusual, 1000 + (1 << 20) - 2 - record), 0, 4)},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        parameters = {};
        EXPECT_TRUE(Read(contents));
        EXPECT_TRUE(parameters.is_format8());
        EXPECT_EQ(parameters.algorithms, kUnusual);
        EXPECT_EQ(parameters.storage_key_block, Bytes(42, 1));
        EXPECT_EQ(parameters.storage_key_block_tag, Bytes(20, 7));
    }
}

TEST_F(Parameters, OlderFormatsComeFromTheHeaderOrElseFromItsCopy)
{
    for (const Guid& handler : {class_id::kFormat6Handler, class_id::kFormat7Handler}) {
        const std::string file = LegacyFile{.handler = handler,
                                            .algorithms = kUnusual,
                                            .key_kind = class_id::kHmac,
                                            .key_block = {1, 2},
                                            .key_check_rounds = 5,
                                            .key_check = Bytes(20, 9)}
                                     .Build();
        std::vector<std::string> variants = {file, Overwritten(file, 42, 40)};
        // Later segments, whole or not, do not matter to the header.
        if (handler == class_id::kFormat7Handler)
            variants.push_back(file + "left behind the first segment");
        for (const std::string& contents : variants) {
            parameters = {};
            EXPECT_TRUE(Read(contents));
            EXPECT_EQ(parameters.storage_class, handler);
            EXPECT_EQ(parameters.algorithms, kUnusual);
            EXPECT_EQ(parameters.key_kind, class_id::kHmac);
            EXPECT_EQ(parameters.key_block, (Bytes{1, 2}));
            EXPECT_EQ(parameters.key_check_rounds, 5u);
            EXPECT_EQ(parameters.key_check, Bytes(20, 9));
        }
    }
}

TEST_F(Parameters, AnUnusableOlderHeaderGivesTheDefaults)
{
    const LegacyFile sound{.algorithms = kUnusual, .key_kind = class_id::kHmac, .key_check_rounds = 5};
    const auto changed = [&](const std::function<void(LegacyFile&)>& change) {
        LegacyFile file = sound;
        change(file);
        return file.Build();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"no trailer", sound.Build().substr(0, 400)},
        {"unknown class", changed([](LegacyFile& file) { file.handler = class_id::kAes; })},
        {"unknown version", changed([](LegacyFile& file) { file.version = 0x010B; })},
        {"no container", changed([](LegacyFile& file) { file.agent = class_id::kYubikeyListContent; })},
        {"no block size", changed([](LegacyFile& file) { file.algorithms.cipher.block_size = 0; })},
        {"a huge key", changed([](LegacyFile& file) { file.algorithms.cipher.key_size = 513; })},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Read(sound.Build()));
        EXPECT_FALSE(Read(contents));
        EXPECT_EQ(parameters.storage_class, class_id::kFormat7Handler);
        EXPECT_EQ(parameters.algorithms.cipher,
                  (CipherSettings{class_id::kAes, 32, 16, 14, 1, ChainingMode::Ctr}));
        EXPECT_TRUE(parameters.key_kind.is_null());
        EXPECT_EQ(parameters.key_check_rounds, 0u);
    }
}

TEST_F(Parameters, AHealthyCopyLendsThem)
{
    ASSERT_TRUE(Read(Format8(kUnusual)));
    for (const std::size_t size : {55, 5000}) {
        EXPECT_FALSE(Read(test::Noise(size)));
        EXPECT_TRUE(parameters.is_format8());
        EXPECT_EQ(parameters.algorithms, kUnusual);
    }
}

TEST_F(Parameters, SomeFilesAreRefused)
{
    const std::string nothing = velkarn_error("RECOVERY.NOTHING_FOUND_TEXT").what();
    Algorithms impossible = kUnusual;
    impossible.cipher.block_size = 0;
    EXPECT_EQ(Failure(Format8(impossible)), nothing);
    EXPECT_EQ(Failure(Overwritten(Format8(kUnusual), 60, 1).substr(0, 900)), nothing);
    EXPECT_EQ(Failure(LegacyFile{.handler = class_id::kFormat6FipsHandler}.Build()),
              velkarn_error("RECOVERY.ERR_FIPS").what());

    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& path : {dir.path(), dir / "fifo"})
        EXPECT_THROW(ReadContainerParameters(xstring::from_native(path), parameters), win_error);
}

} // namespace
} // namespace velkarn::recovery
