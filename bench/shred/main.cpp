// Usage: bench_shred [FOLDER]. The folder must be on a disk, with 1 GiB free; the default is the temporary
// one.

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "shred/shredder.h"
#include "support/core/files.h"
#include "support/measure.h"

#include <cstdio>
#include <cstdlib>

using namespace bench;
using namespace velkarn;

namespace {

void MakeLargeFile(const xstring& path)
{
    const Bytes mebibyte(1 << 20, 'x');
    xfile file(path, Access::Write, Disposition::CreateNew, Share::None);
    for (int i = 0; i < 1024; ++i)
        file.write(mebibyte);
    file.flush();
}

void MakeTree(const xstring& root, int files)
{
    const Bytes contents(1000, 'x');
    for (int i = 0; i < files; ++i) {
        const xstring folder = Format(u"%s/folder-%d", root, i / 100);
        DirCreate(folder);
        xfile(Format(u"%s/file-%d", folder, i), Access::Write, Disposition::CreateNew, Share::None)
            .write(contents);
    }
    SyncParentDir(root);
}

void CompareLargeFile(const xstring& path)
{
    const auto measure = [&](const std::vector<std::string>& command) {
        return BestSeconds([&] { Run(command); }, [&] { MakeLargeFile(path); });
    };
    const double theirs = measure({"shred", "-n1", "-u", path.native()});
    const double ours = measure({test::ProgramPath("Shred"), "/I", path.native(), "/S", "1"});
    std::printf("1 GiB, one pass: %.2f s; shred -n1 -u: %.2f s; ratio %.2f (goal: at most 1.5)\n", ours,
                theirs, ours / theirs);
}

void CompareTrees(const char* label, const xstring& root, const std::function<void()>& shred)
{
    MakeTree(root, 2'000);
    const double small = Seconds(shred);
    MakeTree(root, 20'000);
    const double large = Seconds(shred);
    std::printf("%s: 2,000 files %.2f s; 20,000 files %.2f s; ratio %.1f (linear: 10)\n", label, small, large,
                large / small);
}

} // namespace

int main(int argc, char** argv)
{
    const xstring folder =
        CreateTempDir(argc > 1 ? xstring::from_native(argv[1]) : FetchTempDir(), u"bench-");
    // Settings and queues of its own, so that nothing of the user's is shredded or waited for.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "VELKARN_RUNTIME_DIR"})
        setenv(variable, folder.native().c_str(), 1);

    const xstring object = folder + u"/object";
    CompareLargeFile(object);
    CompareTrees("In memory", object, [&] { Run({test::ProgramPath("Shred"), "/I", object.native()}); });
    CompareTrees("On disk", object, [&] {
        AsyncShredder().Enqueue(object, 1, ShredReport::Print);
        Run({test::ProgramPath("Shredder"), "/quiet"});
    });
    DeleteTree(folder);
}
