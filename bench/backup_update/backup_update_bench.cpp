// Updating a backup in which nothing has changed, and the walk under a script of many entries.

#include "dataset/lib/file_list.h"
#include "suite/options.h"
#include "support/core/files.h"
#include "support/measure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFiles = 20'000;
constexpr int kFilesPerFolder = 100;

TEST(Bench, BackupUpdate)
{
    using namespace velkarn;
    const test::TempDir folder;
    const auto file = [&](int number) {
        return folder / "tree/" + std::to_string(number / kFilesPerFolder) + '/' + std::to_string(number);
    };
    for (int number = 0; number < kFiles; ++number)
        test::WriteFile(file(number), test::Noise(4096, number + 1));
    test::WriteFile(folder / "Job.bk",
                    "TargetDir=" + folder.path() +
                        "\nPassword=pw\nNameCoflictResolve=Update\nIncludePath=" + folder / "tree");
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, false);

    setenv("RESTIC_PASSWORD", "pw", 1);
    const std::vector<std::string> ours{test::ProgramPath("Consolan"), "-Bd", folder / "Job.bk"};
    const std::vector<std::string> peer{"restic", "-r", folder / "repository", "backup", folder / "tree"};
    bench::Run({"restic", "-r", folder / "repository", "init"});
    bench::Run(ours);
    bench::Run(peer);
    const double update = bench::BestSeconds([&] { bench::Run(ours); });
    const double restic = bench::BestSeconds([&] { bench::Run(peer); });
    std::printf("update of %d unchanged files: %.2f s, restic %.2f s, ratio %.2f\n", kFiles, update, restic,
                update / restic);

    const auto walk = [&](int entries) {
        dslib::Selection selection;
        for (int number = 0; number < entries; ++number)
            selection.actions.emplace(xstring::from_native(file(number)), dslib::action::include_path);
        return bench::BestSeconds([&] { dslib::GetFileList(selection); });
    };
    const double few = walk(kFiles / 10);
    const double many = walk(kFiles);
    std::printf("walk of %d entries: %.3f s, of %d: %.3f s, ratio %.1f\n", kFiles / 10, few, kFiles, many,
                many / few);
}

} // namespace
