#include "crypto_fixture.h"

namespace velkarn {
namespace {

using Compressors = CryptoTest;
using enum CompressorDirection;

std::string Sample()
{
    std::string text = test::Noise(150'000);
    while (text.size() < 600'000)
        text += "line " + std::to_string(text.size() % 97) + '\n';
    return text;
}

std::string CompressBlock(IBlockCompressor& compressor, std::string_view input)
{
    Bytes output(compressor.GetBound(input.size()));
    output.resize(compressor.Compress(AsBytes(input), output));
    return std::string(AsChars(output));
}

TEST_F(Compressors, FramesOfAnyLevelAndOriginReadAsOneStream)
{
    const std::string sample = Sample(), noise = test::Noise(140'000, 2);
    for (const Guid& id : GetComponentList(ComponentKind::Compressor)) {
        const auto component = CreateComponent(id);
        SCOPED_TRACE(component->GetName());
        auto& stream = component->As<ICompressorStream>();
        auto& block = component->As<IBlockCompressor>();

        std::string frames, expected;
        for (const std::uint32_t level : {0, 6, 100}) {
            component->As<ICompressorParameters>().SetLevel(level);
            const std::string frame = RunStream(stream, Compress, sample, 70'001);
            const bool stores = id == class_id::kNoCompression || (id == class_id::kZstandard && level == 0);
            EXPECT_EQ(frame.size() < sample.size() / 2, !stores) << level;
            frames += frame + RunStream(stream, Compress, "") + CompressBlock(block, "") +
                      CompressBlock(block, noise);
            expected += sample + noise;
        }
        EXPECT_TRUE(RunStream(stream, Decompress, frames) == expected);
        EXPECT_TRUE(RunStream(stream, Decompress, frames, 13) == expected);
        EXPECT_EQ(RunStream(stream, Decompress, ""), "");

        Bytes output(expected.size());
        EXPECT_EQ(block.Decompress(AsBytes(frames), output), expected.size());
        EXPECT_TRUE(AsChars(output) == expected);
        output.pop_back();
        EXPECT_THROW(block.Decompress(AsBytes(frames), output), app_error);
    }
}

TEST_F(Compressors, ALargeStreamAndABlockOfItReadBackWhole)
{
    std::string sample;
    for (unsigned seed = 1; sample.size() < 6'000'000; ++seed)
        sample += Sample() + test::Noise(10'000, seed);
    const auto component = CreateComponent(class_id::kZstandard);
    auto& stream = component->As<ICompressorStream>();
    const auto reader = CreateComponent(class_id::kZstandard);
    // Shared out among threads, a frame reads back the same, in a stream and in a block, and so does one
    // made on the caller's thread again after it.
    for (const unsigned workers : {0u, 5u, 0u}) {
        SCOPED_TRACE(workers);
        component->As<ICompressorParameters>().SetWorkers(workers);
        const std::string compressed = RunStream(stream, Compress, sample, 300'001);
        EXPECT_LT(compressed.size(), sample.size() / 2);
        EXPECT_TRUE(RunStream(reader->As<ICompressorStream>(), Decompress, compressed) == sample);
        EXPECT_TRUE(RunStream(stream, Decompress, CompressBlock(component->As<IBlockCompressor>(), sample)) ==
                    sample);
    }
}

TEST_F(Compressors, TinyBlocksReadBackByBlockAndByStream)
{
    const std::string letters = test::Noise(4000, 3);
    const auto component = CreateComponent(class_id::kZstandard);
    auto& block = component->As<IBlockCompressor>();
    auto& stream = component->As<ICompressorStream>();
    for (const std::size_t size : {1, 200, 255, 256, 4000}) {
        SCOPED_TRACE(size);
        const std::string input = letters.substr(0, size);
        const std::string frame = CompressBlock(block, input);
        EXPECT_TRUE(RunStream(stream, Decompress, frame) == input);
        Bytes output(size);
        EXPECT_EQ(block.Decompress(AsBytes(frame), output), size);
    }
}

TEST_F(Compressors, SurviveGarbageAndAThrowingSink)
{
    // A multiple of the output buffer, so that a frame ends just as the buffer fills.
    const std::string sample = Sample().substr(0, 512 * 1024);
    for (const Guid& id : {class_id::kZstandard, class_id::kBzip2}) {
        const auto component = CreateComponent(id);
        auto& stream = component->As<ICompressorStream>();
        const std::string frame = RunStream(stream, Compress, sample);
        for (const std::string& damaged :
             {test::Noise(1000), frame.substr(0, frame.size() - 1), frame + "xxxxxxxx"})
            EXPECT_THROW(RunStream(stream, Decompress, damaged), app_error);

        FunctionSink refusing([](ByteView) { throw user_abort(); });
        for (const auto direction : {Compress, Decompress}) {
            stream.Init(direction, refusing);
            EXPECT_THROW((stream.Write(AsBytes(frame)), stream.Done()), user_abort);
            EXPECT_TRUE(RunStream(stream, Decompress, RunStream(stream, Compress, sample)) == sample);
        }
    }
}

} // namespace
} // namespace velkarn
