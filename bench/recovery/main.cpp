// Recovers a container of 1 GiB of random bytes whose start is destroyed, on tmpfs, and prints the time as a
// ratio to md5sum of the container. The aim is at most 5.

#include "engines/engines.h"
#include "keys/key_callback.h"
#include "keys/storage_key.h"
#include "recovery/scan/container_parameters.h"
#include "recovery/scan/scanner.h"
#include "support/core/files.h"
#include "support/measure.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

using namespace bench;
using namespace velkarn;

/// Since the last call.
long PeakMemoryMib()
{
    long kib = 0;
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;)
        if (word == "VmHWM:")
            status >> kib;
    std::ofstream("/proc/self/clear_refs") << 5;
    return kib / 1024;
}

recovery::ScanJob PrepareJob(const std::string& container, const std::string& target)
{
    recovery::ContainerParameters parameters;
    const xstring path = xstring::from_native(container);
    if (!ReadContainerParameters(path, parameters))
        throw std::runtime_error("The parameters were not found.");
    const Algorithms& algorithms = parameters.algorithms;
    KeyBlockRecord answer = MatchStorageKey(MakeKeyCallback({.preset = {.password = u"bench"}}),
                                            MakeKeyParameters(algorithms.hash, algorithms.cipher),
                                            parameters.storage_key_block, path);
    return {path, xstring::from_native(target), algorithms, std::move(answer.key)};
}

void Measure()
{
    const test::TempDir dir;
    const std::string container = dir / "bench.edc";
    Run({"dd", "if=/dev/urandom", "of=" + dir / "data", "bs=1M", "count=1024"});
    Run({test::ProgramPath("Consolan"), "-E", "-I", dir / "data", "-O", container, "-P", "bench"});
    Run({"rm", dir / "data"});
    Run({"dd", "if=/dev/zero", "of=" + container, "bs=64", "count=1", "conv=notrunc"});

    const double md5sum = Seconds([&] { Run({"md5sum", container}); });
    std::optional<recovery::CScanner> scanner;
    const double preparing = Seconds([&] { scanner.emplace(PrepareJob(container, dir / "out")); });
    PeakMemoryMib();
    const double scanning = Seconds([&] {
        scanner->start();
        scanner->wait();
    });
    scanner->rethrow_error();
    if (scanner->progress().recovered != 1)
        throw std::runtime_error("The file was not recovered.");

    std::printf("md5sum              %5.2f s\n", md5sum);
    std::printf("parameters and key  %5.2f s\n", preparing);
    std::printf("scan                %5.2f s, at most %ld MiB\n", scanning, PeakMemoryMib());
    std::printf("recovery / md5sum   %5.2f\n", (preparing + scanning) / md5sum);
}

} // namespace

int main()
{
    setenv("TMPDIR", "/dev/shm", 1);
    try {
        RegisterEngines();
        Measure();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
