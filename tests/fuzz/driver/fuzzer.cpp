// All targets in one libFuzzer program: `fuzzer --list`, `fuzzer --target=NAME [--seeds=FOLDER] ...`.
// libFuzzer passes over arguments that start with two dashes.

#include "fuzz/targets/target.h"
#include "support/core/sandbox.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

/// A small input may rightly unpack to gigabytes; here that ends as a write error.
constexpr rlim_t kLargestFile = 4 << 20;

const fuzz::Target* target = nullptr;

void WriteSeeds(const std::string& folder)
{
    for (int number = 0; const std::string& seed : target->seeds())
        test::WriteFile(folder + "/seed-" + std::to_string(++number), seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const test::TempDir root;
    test::EnterSandbox(root);
    fuzz::Prepare();

    for (const std::string& argument : std::vector<std::string>(*argv, *argv + *argc)) {
        if (argument.starts_with("--seeds=") && target)
            WriteSeeds(argument.substr(argument.find('=') + 1));
        for (const fuzz::Target& candidate : fuzz::AllTargets()) {
            if (argument == "--list")
                std::puts(candidate.name.c_str());
            if (argument == "--target=" + candidate.name)
                target = &candidate;
        }
        if (argument == "--list")
            std::exit(EXIT_SUCCESS);
    }
    if (!target) {
        std::fputs("Name a target with --target=NAME; --list shows them.\n", stderr);
        std::exit(EXIT_FAILURE);
    }

    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLargestFile, kLargestFile};
    return setrlimit(RLIMIT_FSIZE, &limit);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target->run({data, size});
    return 0;
}
