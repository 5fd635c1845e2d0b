// Hashes one file with MD5Update and with md5sum, and prints the ratio of their speeds, and how fast two
// messages go side by side. All read it from the page cache, and all are timed in processor time, so other
// work on the machine hardly matters.

#include "base/crc32.h"
#include "base/encoders.h"
#include "base/md5.h"
#include "support/measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

namespace {

using namespace dori;

constexpr std::size_t kPieceSize = 64 << 10;
constexpr double kMebibytes = 1024;
constexpr std::size_t kPieces = (1 << 30) / kPieceSize;

double ProcessorSeconds()
{
    double seconds = 0;
    for (const auto who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += bench::Seconds(usage.ru_utime) + bench::Seconds(usage.ru_stime);
    }
    return seconds;
}

/// MiB per second in the best run.
double Speed(auto work)
{
    double best = 0;
    for (int run = 0; run < bench::kRounds; ++run) {
        const double start = ProcessorSeconds();
        work();
        best = std::max(best, kMebibytes / (ProcessorSeconds() - start));
    }
    return best;
}

void ReadPieces(std::FILE* file, auto consume)
{
    Bytes piece(kPieceSize);
    std::rewind(file);
    while (const std::size_t count = std::fread(piece.data(), 1, piece.size(), file))
        consume(ByteView(piece).first(count));
}

std::FILE* MakeInput()
{
    Bytes piece(kPieceSize);
    std::generate(piece.begin(), piece.end(), std::mt19937());
    std::FILE* file = std::tmpfile();
    for (std::size_t i = 0; file && i < kPieces; ++i) {
        if (std::fwrite(piece.data(), piece.size(), 1, file) != 1)
            return nullptr;
    }
    return file && std::fflush(file) == 0 ? file : nullptr;
}

SecretBytes RunMd5sum(std::FILE* file)
{
    char digits[33] = {};
    std::FILE* output = popen(("md5sum /dev/fd/" + std::to_string(fileno(file))).c_str(), "r");
    if (!output || !std::fgets(digits, sizeof digits, output) || pclose(output) != 0)
        return {};
    return HexToBinary(xstring(digits)).value_or(SecretBytes());
}

} // namespace

int main()
{
    std::FILE* file = MakeInput();
    if (!file) {
        std::perror("Cannot write 1 GiB to the temporary folder");
        return 1;
    }

    md5_context context;
    const double ours = Speed([&] {
        MD5Init(context);
        ReadPieces(file, [&](ByteView piece) { MD5Update(context, piece); });
    });
    SecretBytes digest;
    const double theirs = Speed([&] { digest = RunMd5sum(file); });
    if (!MD5Verify(context, digest)) {
        std::fputs("md5sum failed or gave another digest.\n", stderr);
        return 1;
    }
    // Two messages side by side, as the digests of two files are taken.
    md5_context first, second;
    const double two =
        2 * Speed([&] {
            MD5Init(first);
            MD5Init(second);
            ReadPieces(file, [&](ByteView piece) { MD5UpdateTwo(first, piece, second, piece); });
        });
    if (!MD5Verify(first, digest) || !MD5Verify(second, digest)) {
        std::fputs("Two digests taken side by side differ from md5sum's.\n", stderr);
        return 1;
    }
    std::uint32_t crc = 0;
    const double crc_speed =
        Speed([&] { ReadPieces(file, [&](ByteView piece) { crc = Crc32Update(crc, piece); }); });

    std::printf("MD5     %5.0f MiB/s\nmd5sum  %5.0f MiB/s\nratio   %5.2f (at least 0.95 wanted)\nMD5 of two "
                "side by side %5.0f MiB/s together, %.2f times one\nCRC-32  %5.0f MiB/s\n",
                ours, theirs, ours / theirs, two, two / ours, crc_speed);
}
