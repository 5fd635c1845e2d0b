#include "support/core/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace test {
namespace {

constexpr std::size_t kLargestQuotedFile = 256;

void MakeRemovable(const fs::path& folder)
{
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (fs::is_directory(entry.symlink_status(ignored)))
            MakeRemovable(entry.path());
}

std::string DescribeContents(const fs::directory_entry& entry)
{
    if (entry.is_symlink())
        return "<link to " + fs::read_symlink(entry).string() + '>';
    if (entry.is_directory())
        return "<folder>";
    if (!entry.is_regular_file())
        return "<special>";
    const std::string contents = ReadFile(entry.path());
    if (contents.size() <= kLargestQuotedFile)
        return contents;
    return '<' + std::to_string(contents.size()) + " bytes, digest " +
           std::to_string(std::hash<std::string>{}(contents)) + '>';
}

std::string DescribeModeAndTime(const fs::path& path)
{
    struct stat status {};
    lstat(path.c_str(), &status);
    std::ostringstream text;
    text << " mode " << std::oct << (status.st_mode & ALLPERMS) << std::dec << " time "
         << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec;
    return text.str();
}

} // namespace

TempDir::TempDir() : path_(fs::canonical(fs::temp_directory_path()) / "vk-XXXXXX")
{
    if (!mkdtemp(path_.data()))
        throw std::runtime_error("Cannot create " + path_);
}

TempDir::~TempDir()
{
    MakeRemovable(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, std::string_view contents)
{
    MakeDirs(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    if (!file.write(contents.data(), static_cast<std::streamsize>(contents.size())).flush())
        throw std::runtime_error("Cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read " + path);
    std::ostringstream contents;
    contents << file.rdbuf();
    return std::move(contents).str();
}

void MakeDirs(const std::string& path)
{
    fs::create_directories(path);
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

void FlipByte(const std::string& path, std::size_t offset)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    const auto position = static_cast<std::streamoff>(offset);
    const int byte = file.seekg(position).get();
    if (!file.seekp(position).put(static_cast<char>(~byte)).flush())
        throw std::runtime_error("Cannot change " + path);
}

std::string Noise(std::size_t size, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::string bytes;
    bytes.reserve(size + sizeof(std::uint64_t));
    while (bytes.size() < size) {
        const std::uint64_t word = generator();
        bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    bytes.resize(size);
    return bytes;
}

std::map<std::string, std::string> Snapshot(const std::string& root, Compare compare)
{
    return LookAtChangingTree(root, [&] {
        std::map<std::string, std::string> objects;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            std::string description = DescribeContents(entry);
            if (compare == Compare::ContentsModesAndTimes && !entry.is_symlink())
                description += DescribeModeAndTime(entry.path());
            objects[entry.path().lexically_relative(root)] = std::move(description);
        }
        return objects;
    });
}

std::string ProgramPath(std::string_view name)
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / name;
}

} // namespace test
