#include "support/storage/storages.h"

#include "engines/engines.h"
#include "keys/key_callback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

using namespace velkarn;

namespace {

void WriteSparseFile(const std::string& path, off_t size, std::initializer_list<off_t> offsets)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    for (const off_t offset : offsets) {
        const std::string run = Noise(700'000, static_cast<unsigned>(offset));
        EXPECT_EQ(pwrite(file, run.data(), run.size(), offset), std::ssize(run));
    }
    EXPECT_EQ(ftruncate(file, size), 0);
    close(file);
}

void SetModeAndTime(const std::string& path, mode_t mode, timespec time)
{
    const timespec times[] = {time, time};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
}

} // namespace

KeyCallback PasswordKey(const xstring& password)
{
    RegisterEngines();
    return MakeKeyCallback({.preset = {.password = password}, .strict_preset = true});
}

Algorithms QuickAlgorithms()
{
    RegisterEngines();
    Algorithms algorithms = GetDefaultAlgorithms();
    algorithms.hash.scheme = hash_scheme::kPlain;
    return algorithms;
}

StorageAgentPtr NewStorage(const std::string& path, StorageKind kind, const Algorithms& algorithms)
{
    return CreateStorage(Path(path), kind, PasswordKey(), IfExists::Fail, algorithms);
}

StorageAgentPtr Reopen(const std::string& path, OpenMode mode)
{
    return OpenStorage(Path(path), mode, PasswordKey());
}

AddReport Store(const std::string& path, const std::vector<std::string>& sources, StorageKind kind)
{
    const StorageAgentPtr storage = Exists(path) ? Reopen(path, OpenMode::Update) : NewStorage(path, kind);
    std::vector<xstring> paths;
    for (const std::string& source : sources)
        paths.push_back(Path(source));
    AddReport report = storage->GetRoot().RunAdd(paths, {.replace = ReplaceAlways});
    storage->Close();
    return report;
}

std::map<std::string, std::string> StoredTree(const std::string& path, Compare compare)
{
    const TempDir out;
    Reopen(path)->GetRoot().ExtractAll(Path(out.path()), {});
    return Snapshot(out.path(), compare);
}

void MakeAwkwardTree(const std::string& root)
{
    for (const char* name :
         {"a.txt", "A.txt", ".hidden", "star*?.txt", "back\\slash", "line\nbreak", "caf\xE9\xFF",
          "gr\u00FC\u00DFe \U0001F600", "deep/er/still/file", "locked/inside"})
        WriteFile(root + '/' + name, std::string("contents of ") + name);
    WriteFile(root + '/' + std::string(255, 'n'), "longest name");
    WriteFile(root + "/empty", "");
    WriteFile(root + "/one frame", Noise(1 << 20, 2));
    WriteFile(root + "/one frame and a byte", Noise((1 << 20) + 1, 3));
    WriteFile(root + "/large", Noise(2'500'000, 4) + std::string(2'000'000, 'x'));
    WriteSparseFile(root + "/sparse", 12'000'000, {2'000'000, 7'000'000});
    WriteSparseFile(root + "/all hole", 3'000'000, {});
    MakeDirs(root + "/empty folder");
    for (const auto& [link, target] :
         {std::pair{"/link", "a.txt"}, {"/dangling", "/no/such\xFF"}, {"/deep/up", ".."}})
        EXPECT_EQ(symlink(target, (root + link).c_str()), 0);

    SetModeAndTime(root + "/a.txt", 0751, {1'000'000'000, 123'456'789});
    SetModeAndTime(root + "/locked/inside", 0400, {-86'400, 1});
    SetModeAndTime(root + "/locked", 0555, {1'200'000'000, 999'999'999});
    SetModeAndTime(root + "/empty folder", 0750, {0, 0});
}

} // namespace test
