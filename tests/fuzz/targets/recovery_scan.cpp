// The scan of a damaged file. The input is a byte that chooses the algorithms, and then the file with its
// file headers in the clear: each gets its CRC and is encrypted here.

#include "fuzz/targets/target.h"

#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/file_system.h"
#include "base/md5.h"
#include "components/class_ids.h"
#include "recovery/scan/scanner.h"
#include "support/legacy/stored_file.h"
#include "support/storage/storages.h"

namespace fuzz {
namespace {

constexpr std::size_t kBlockSize = 16;
constexpr std::array<std::uint8_t, 32> kKey{1, 2, 3};

constexpr std::pair<Guid, ChainingMode> kVariants[] = {{class_id::kZstandard, ChainingMode::Ctr},
                                                       {class_id::kNoCompression, ChainingMode::Cbc},
                                                       {class_id::kBzip2, ChainingMode::Ofb}};

Algorithms AlgorithmsOf(std::size_t choice)
{
    const auto& [compressor, mode] = kVariants[choice % std::size(kVariants)];
    return {.cipher = {.class_id = class_id::kAes, .block_size = kBlockSize, .mode = mode},
            .compressor = {compressor}};
}

void EncryptHeaders(MutableBytes file, const CipherSettings& cipher)
{
    for (std::size_t offset = 0; offset + kBlockSize <= file.size(); ++offset) {
        ByteReader in(file.subspan(offset + sizeof(std::uint32_t)));
        if (in.u32() != format8::kFileHeaderSignature)
            continue;
        const std::size_t size = in.u16();
        if (size == 0 || size % kBlockSize != 0 || size > file.size() - offset)
            continue;
        const ByteView body = file.subspan(offset, size - sizeof(std::uint32_t));
        const Bytes header =
            test::EncryptBlocks(cipher, kKey, ByteWriter().bytes(body).u32(Crc32(body)).view());
        std::copy(header.begin(), header.end(), file.begin() + offset);
    }
}

bool Run(ByteView input)
{
    if (input.empty())
        return false;
    const Algorithms algorithms = AlgorithmsOf(input[0]);
    Bytes file = ToBytes(input.subspan(1));
    EncryptHeaders(file, algorithms.cipher);

    const test::TempDir folder;
    test::MakeDirs(folder / "out");
    recovery::CScanner scanner(
        {ScratchFile(file), test::Path(folder / "out"), algorithms, ToSecretBytes(kKey)});
    scanner.start();
    scanner.wait(kInfinite);
    Accepts([&] { scanner.rethrow_error(); });
    Expect(ListDir(test::Path(folder.path())).size() == 1 && ListDir(test::Path(folder / "out")).size() <= 2,
           "recovered files stay in their folders");
    return scanner.progress().found > 0 && scanner.progress().recovered == scanner.progress().found;
}

std::string WithPlainHeader(const Algorithms& algorithms, std::string_view contents,
                            format8::FileHeader header)
{
    std::string stored = test::StoredFile(algorithms, kKey, contents, header);
    header.iv = ToBytes(AsBytes(test::Noise(kBlockSize, contents.size() + 1)));
    header.content_digest = MD5Digest(AsBytes(contents));
    header.data_size = stored.size() - header.Encode().size();
    stored.resize(header.data_size);
    return stored + ToSeed(header.Encode());
}

Seeds MakeSeeds()
{
    Seeds seeds;
    for (char choice = 0; choice < std::ssize(kVariants); ++choice) {
        const Algorithms algorithms = AlgorithmsOf(choice);
        seeds.push_back(
            choice + WithPlainHeader(algorithms, "text, text, text, text", {.path = u"a/./b.txt"}) +
            WithPlainHeader(algorithms, "two runs",
                            {.sparse_size = 9000, .runs = {{10, 4}, {8000, 4}}, .path = u"/a/b.txt"}));
    }
    return seeds;
}

} // namespace

Targets RecoveryTargets()
{
    return {{"recovery_scan", Run, MakeSeeds}};
}

} // namespace fuzz
