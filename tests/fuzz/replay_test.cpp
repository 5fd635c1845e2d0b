#include "fuzz/targets/target.h"

#include <gtest/gtest.h>

namespace fuzz {
namespace {

class Replay : public testing::TestWithParam<Target> {
protected:
    Replay() { Prepare(); }
};

TEST_P(Replay, AcceptsItsSeedsAndSurvivesItsKeptCases)
{
    const Target& target = GetParam();
    // A refused seed means that the fuzzer would never get past the reader's first check.
    for (int number = 0; const std::string& seed : target.seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << ++number);
        EXPECT_TRUE(target.run(AsBytes(seed)));
        target.run(AsBytes(seed).first(seed.size() / 2));
    }
    target.run({});

    const std::string folder = VELKARN_FUZZ_CASES "/" + target.name;
    if (!test::Exists(folder))
        return;
    for (const auto& [name, summary] : test::Snapshot(folder)) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(target.run(AsBytes(test::ReadFile(folder + '/' + name))));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, testing::ValuesIn(AllTargets()),
                         [](const auto& test) { return test.param.name; });

} // namespace

void PrintTo(const Target& target, std::ostream* stream)
{
    *stream << target.name;
}

} // namespace fuzz
