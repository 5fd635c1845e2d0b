// Consolan against md5sum, tar | zstd | age, restic, borg and 7-Zip, all in one run and with default
// settings. Usage: bench_storage [FOLDER [large|tree|system|folder|replace|many [DISK]]]. The folder needs
// room for /usr/lib twice over and a container of it; the default is /dev/shm. Replacing files is measured in
// a folder made in DISK, whose file system matters there; the default is the folder of the program, on the
// disk that holds it. An empty case runs them all.

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "suite/options.h"
#include "support/core/files.h"
#include "support/measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bench;
using namespace velkarn;

namespace {

constexpr double kLongRound = 10;

struct Cost {
    double seconds = 0;
    double processor_seconds = 0;
    long peak_mib = 0;
};

Cost Shell(const std::string& command)
{
    int status = -1;
    rusage usage{};
    const double seconds = Seconds([&] {
        const pid_t child = fork();
        if (child == 0) {
            execlp("bash", "bash", "-eo", "pipefail", "-c", ("exec >log 2>&1; " + command).c_str(), nullptr);
            _exit(127);
        }
        wait4(child, &status, 0, &usage);
    });
    if (status != 0)
        throw app_error(
            xstring::from_native(command + " failed:\n" + std::string(AsChars(FileLoad(u"log")))));
    return {seconds, Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss / 1024};
}

/// The fastest of a few rounds, or one long one. `prepare` is not timed.
Cost Measure(const std::string& prepare, const std::string& command)
{
    std::vector<Cost> costs;
    for (int round = 0; round < kRounds; ++round) {
        Shell(prepare);
        if (costs.emplace_back(Shell(command)).seconds > kLongRound)
            break;
    }
    return std::ranges::min(costs, {}, &Cost::seconds);
}

void Heading(const std::string& title)
{
    std::printf("\n| %s | seconds | processor seconds | peak MiB | ratio | processor ratio | goal |\n"
                "|---|--:|--:|--:|--:|--:|--:|\n",
                title.c_str());
}

void Row(const char* name, const Cost& cost, const Cost& yardstick, const char* goal = "")
{
    std::printf("| %s | %.2f | %.2f | %ld | %.2f | %.2f | %s |\n", name, cost.seconds, cost.processor_seconds,
                cost.peak_mib, cost.seconds / yardstick.seconds,
                cost.processor_seconds / yardstick.processor_seconds, goal);
    std::fflush(stdout);
}

void MakeKeysForThePipe()
{
    Shell("[ -f identity ] || age-keygen -o identity; age-keygen -y identity >recipient");
}

Cost Encrypt(const std::string& source)
{
    return Measure("rm -f x.edc", "\"$CONSOLAN\" -E -I " + source + " -O x.edc -P pw");
}

Cost Decrypt(const std::string& source)
{
    const Cost cost = Measure("rm -rf out", "\"$CONSOLAN\" -D x.edc -T out -P pw");
    Shell("diff -rq --no-dereference " + source + " out/" + source + "; rm -rf out");
    return cost;
}

/// What adding one small file appends to x.edc, whose other bytes must stay as they are.
void ReportSmallAdd()
{
    const std::uint64_t before = FileSize(u"x.edc");
    const std::string digest = "head -c " + std::to_string(before) + " x.edc | md5sum";
    Shell("old=$(" + digest +
          "); echo hello >small; \"$CONSOLAN\" -E -I small -Ou x.edc -P pw; [ \"$old\" = \"$(" + digest +
          ")\" ]");
    std::printf("\nAdding one small file appends %.1f KiB (goal: under 1 MiB).\n",
                static_cast<double>(FileSize(u"x.edc") - before) / 1024);
}

void LargeFile()
{
    Shell("head -c 1G /dev/urandom >random");
    Heading("1 GiB of random bytes");
    const Cost md5sum = Measure(":", "md5sum random");
    Row("md5sum", md5sum, md5sum);
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, false);
    Row("encrypt", Encrypt("random"), md5sum, "1.35");
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, true);
    Row("encrypt and verify", Encrypt("random"), md5sum, "2.4");
    Row("decrypt", Decrypt("random"), md5sum, "1.3");
    ReportSmallAdd();
    Shell("rm random x.edc");
}

void RealTree()
{
    struct Peer {
        const char *name, *prepare, *store, *restore;
    };
    const Peer peers[] = {{"tar, zstd -T0, age", "rm -f peer",
                           "tar c tree | zstd -T0 | age -R recipient >peer",
                           "age -d -i identity peer | zstd -d | tar x -C out"},
                          {"restic", "rm -rf peer; restic -r peer init", "restic -r peer backup tree",
                           "restic -r peer restore latest --target out"},
                          {"borg", "rm -rf peer; borg init -e repokey peer", "borg create peer::a tree",
                           "cd out; borg extract ../peer::a"},
                          // It refuses links that lead out of the tree, and says so with its exit code.
                          {"7-Zip", "rm -rf peer", "7zz a -t7z -snl -ppw -mhe peer. tree",
                           "7zz x -ppw -oout peer || [ -d out/tree ]"}};

    Shell("mkdir tree; cp -a /usr/include /usr/share/doc tree");
    MakeKeysForThePipe();
    Shell("echo -n $(find tree -type f | wc -l) files, $(du -sm --apparent-size tree | cut -f1) MiB");
    const std::string title = "A real tree: " + std::string(AsChars(FileLoad(u"log")));

    std::vector<Cost> stores, restores;
    for (const Peer& peer : peers) {
        stores.push_back(Measure(peer.prepare, peer.store));
        restores.push_back(Measure("rm -rf out; mkdir out", peer.restore));
    }
    const auto table = [&](const char* action, const Cost& ours, const std::vector<Cost>& theirs,
                           const char* goal) {
        Heading(title + ", " + action);
        Row("Consolan", ours, theirs.front(), goal);
        for (std::size_t i = 0; i < theirs.size(); ++i)
            Row(peers[i].name, theirs[i], theirs.front());
    };
    table("encrypt (Consolan also verifies)", Encrypt("tree"), stores, "1.0, processor 2");
    table("decrypt", Decrypt("tree"), restores, "0.6, processor 2");
    ReportSmallAdd();
    Shell("rm -rf tree peer x.edc");
}

/// The largest real tree that every machine has, where a few files of a hundred MiB and more lie among many
/// small ones. Only the pipe keeps pace with it.
void SystemTree()
{
    Shell("mkdir tree; cp -a /usr/lib tree");
    MakeKeysForThePipe();
    Shell("echo -n $(find tree | wc -l) entries, $(du -sm --apparent-size tree | cut -f1) MiB");
    const std::string title = "/usr/lib: " + std::string(AsChars(FileLoad(u"log")));
    const Cost pipe_store = Measure("rm -f peer", "tar c tree | zstd -T0 | age -R recipient >peer");
    const Cost pipe_restore =
        Measure("rm -rf out; mkdir out", "age -d -i identity peer | zstd -d | tar x -C out");
    Shell("rm -rf out peer");
    const Cost store = Encrypt("tree"), restore = Decrypt("tree");
    Heading(title + " (Consolan also verifies)");
    Row("tar, zstd -T0, age: encrypt", pipe_store, pipe_store);
    Row("Consolan: encrypt", store, pipe_store, "1.0, processor 2");
    Row("tar, zstd -T0, age: decrypt", pipe_restore, pipe_restore);
    Row("Consolan: decrypt", restore, pipe_restore, "1.0, processor 2");
    Shell("rm -rf tree x.edc");
}

void MakeSmallFilesInOneFolder()
{
    Shell("mkdir folder; head -c 7500000 /dev/urandom | base64 -w0 | split -b 200 -a 5 -d - folder/message-");
}

/// Mail, photos and caches: many small files that share one folder.
void SmallFilesInOneFolder()
{
    MakeSmallFilesInOneFolder();
    MakeKeysForThePipe();
    const Cost pipe_store = Measure("rm -f peer", "tar c folder | zstd -T0 | age -R recipient >peer");
    const Cost pipe_restore =
        Measure("rm -rf out; mkdir out", "age -d -i identity peer | zstd -d | tar x -C out");
    const Cost store = Encrypt("folder"), restore = Decrypt("folder");
    Heading("50,000 files of 200 bytes in one folder (Consolan also verifies)");
    Row("tar, zstd -T0, age: encrypt", pipe_store, pipe_store);
    Row("Consolan: encrypt", store, pipe_store, "1.0, processor 2");
    Row("tar, zstd -T0, age: decrypt", pipe_restore, pipe_restore);
    Row("Consolan: decrypt", restore, pipe_restore, "1.0, processor 2");
    Shell("rm -rf folder peer x.edc");
}

/// A decryption over an existing copy replaces every file, and the old copies must outlast a power cut until
/// the new ones are on disk; that costs a sync, which a decryption into an empty folder does not need.
void ReplacingFiles(const xstring& place)
{
    const xstring here = xstring::from_native(std::filesystem::current_path().string());
    const xstring disk = CreateTempDir(place, u"bench-");
    try {
        if (chdir(disk.native().c_str()) != 0)
            throw win_error::from_errno(errno, disk);
        MakeSmallFilesInOneFolder();
        Shell("\"$CONSOLAN\" -E -I folder -O x.edc -P pw");
        // Freed blocks discarded at once make every replaced file wait for the device.
        Shell("echo -n $(findmnt -n -o FSTYPE -T .); findmnt -n -o OPTIONS -T . | grep -qw discard && "
              "echo -n ', mounted with discard' || true");
        const std::string file_system(AsChars(FileLoad(u"log")));
        const std::string decrypt = "\"$CONSOLAN\" -D x.edc -T out -P pw";
        const Cost empty = Measure("rm -rf out; sync -f .", decrypt);
        const Cost synced = Measure("rm -rf out; sync -f .", decrypt + "; sync -f out");
        const Cost replacing = Measure(":", decrypt + " -Y");
        Shell("diff -rq folder out/folder");
        Heading("50,000 files of 200 bytes in one folder, decrypted on " + file_system);
        Row("into an empty folder", empty, empty);
        Row("the same, and then a sync of the file system", synced, empty);
        Row("with -Y over an existing copy", replacing, empty, "2");
    } catch (...) {
        (void)chdir(here.native().c_str());
        DeleteTree(disk);
        throw;
    }
    (void)chdir(here.native().c_str());
    DeleteTree(disk);
}

void ManyFiles()
{
    const auto measure = [](const std::string& count) {
        Shell("mkdir many; seq " + count + " | split -l 1 -a 6 - many/file-");
        const std::pair costs{Encrypt("many"), Decrypt("many")};
        Shell("rm -rf many x.edc");
        return costs;
    };
    const auto few = measure("50000"), many = measure("200000");
    Heading("Files in one folder (at most 400 MiB)");
    Row("encrypt 50,000", few.first, few.first);
    Row("encrypt 200,000", many.first, few.first, "about 4");
    Row("decrypt 50,000", few.second, few.second);
    Row("decrypt 200,000", many.second, few.second, "about 4");
}

void EnterSandbox(const xstring& folder)
{
    setenv("CONSOLAN", test::ProgramPath("Consolan").c_str(), 1);
    setenv("HOME", folder.native().c_str(), 1);
    setenv("VELKARN_RUNTIME_DIR", (folder + u"/run").native().c_str(), 1);
    setenv("RESTIC_PASSWORD", "pw", 1);
    setenv("BORG_PASSPHRASE", "pw", 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        unsetenv(variable);
    if (chdir(folder.native().c_str()) != 0)
        throw win_error::from_errno(errno, folder);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view only = argc > 2 ? argv[2] : "";
    xstring folder;
    int exit_code = 0;
    try {
        const xstring disk = argc > 3 ? NormalPath(xstring::from_native(argv[3]))
                                      : GetFileDir(xstring::from_native(test::ProgramPath("Consolan")));
        folder = CreateTempDir(NormalPath(xstring::from_native(argc > 1 ? argv[1] : "/dev/shm")), u"bench-");
        EnterSandbox(folder);
        const auto replacing = [&] { ReplacingFiles(disk); };
        for (const auto& [name, run] : {std::pair<const char*, std::function<void()>>{"large", LargeFile},
                                        {"tree", RealTree},
                                        {"system", SystemTree},
                                        {"folder", SmallFilesInOneFolder},
                                        {"replace", replacing},
                                        {"many", ManyFiles}}) {
            if (only.empty() || only == name)
                run();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", ErrorText(error).native().c_str());
        exit_code = 1;
    }
    if (!folder.empty())
        DeleteTree(folder);
    return exit_code;
}
