#pragma once

#include "support/core/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace test {

/// For a test that writes to the program folder, or needs a process that has not looked at it yet. Runs the
/// current test again from a copy of this program in an empty folder, and is true only there.
[[nodiscard]] inline bool InOwnInstallation()
{
    if (std::getenv("VELKARN_TEST_IS_COPY"))
        return true;
    const TempDir folder;
    std::filesystem::copy_file("/proc/self/exe", folder / "program");
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const Outcome outcome = RunCommand(
        {folder / "program", std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()},
        {.folder = {},
         .environment = {"VELKARN_TEST_IS_COPY=1",
                         "VELKARN_TEST_ORIGINAL=" +
                             std::filesystem::read_symlink("/proc/self/exe").string()}});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    return false;
}

/// In the copy: the folder of the program that was copied.
inline std::filesystem::path OriginalProgramFolder()
{
    return std::filesystem::path(std::getenv("VELKARN_TEST_ORIGINAL")).parent_path();
}

} // namespace test
