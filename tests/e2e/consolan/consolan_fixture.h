#pragma once

#include "suite/catalogue.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace test {

using Words = std::vector<std::string>;
using Tree = std::map<std::string, std::string>;

/// Runs the built program in a folder of the test's own, which relative paths refer to.
class ConsolanTest : public testing::Test {
protected:
    std::string At(std::string_view name) const { return folder_ / name; }

    Process Start(Words arguments, bool terminal = true) const
    {
        arguments.insert(arguments.begin(), ProgramPath("Consolan"));
        return Process(arguments, {.folder = folder_.path(), .environment = {}, .terminal = terminal});
    }

    /// With nobody to ask.
    Outcome Consolan(const Words& arguments) const { return Start(arguments, false).wait(); }

    testing::AssertionResult Succeeds(const Words& arguments) const
    {
        const Outcome outcome = Consolan(arguments);
        return testing::AssertionResult(outcome.exit_code == 0) << outcome.output;
    }

    testing::AssertionResult FailsWith(const char* key, const Words& arguments) const
    {
        const Outcome outcome = Consolan(arguments);
        return testing::AssertionResult(outcome.exit_code == 1 &&
                                        outcome.output.find(Text(key)) != std::string::npos)
               << "expected " << key << ", got exit code " << outcome.exit_code << " and\n"
               << outcome.output;
    }

    static std::string Text(const char* key) { return velkarn::LookupMessage(key).native(); }

    void Write(std::string_view name, std::string_view contents, time_t modified = 1'500'000'000) const
    {
        WriteFile(At(name), contents);
        const timespec times[] = {{modified, 0}, {modified, 123'456'789}};
        ASSERT_EQ(utimensat(AT_FDCWD, At(name).c_str(), times, 0), 0);
    }

    Tree Files(std::string_view name = ".") const { return Snapshot(At(name)); }

    /// What a container with the password "pw" holds.
    Tree Contents(const std::string& container) const
    {
        const TempDir target;
        EXPECT_TRUE(Succeeds({"-D", container, "-T", target.path(), "-P", "pw"}));
        return Snapshot(target.path());
    }

private:
    TempDir folder_;
};

} // namespace test
