#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

/// File fixtures. They go straight to the system, so that they can judge the suite's own file layer.
namespace test {

/// A new folder that goes, with all that it holds, when the object does.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + '/' + std::string(name); }

private:
    std::string path_;
};

/// Creates or replaces a file, and any missing folder above it.
void WriteFile(const std::string& path, std::string_view contents);
std::string ReadFile(const std::string& path);
void MakeDirs(const std::string& path);
/// A dangling link exists.
bool Exists(const std::string& path);
void FlipByte(const std::string& path, std::size_t offset);

/// Bytes that do not compress; the same for the same seed.
std::string Noise(std::size_t size, unsigned seed = 1);

/// What `look` finds in the tree at `root`. A tree that another thread is still changing (a shredder at work,
/// say) can lose an entry between its listing and its reading; the look is then taken again, as a look a
/// moment later would have been. The hundredth failure, or one with the root gone, is thrown.
template <typename Look>
auto LookAtChangingTree(const std::string& root, Look look)
{
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        try {
            return look();
        } catch (const std::exception&) {
            if (attempt == kAttempts || !Exists(root))
                throw;
        }
    }
}

enum class Compare { Contents, ContentsModesAndTimes };

/// Every object below `root` by relative path, described so that equal trees give equal maps: a small file as
/// its contents, a large one as its size and digest, others as "<folder>", "<link to X>" or "<special>".
std::map<std::string, std::string> Snapshot(const std::string& root, Compare compare = Compare::Contents);

/// The path of a built program, relative to the program folder.
std::string ProgramPath(std::string_view name);

} // namespace test
