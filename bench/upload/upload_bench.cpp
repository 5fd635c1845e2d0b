// Nimbrel against curl, both sending to the same HTTPS server on loopback.

#include "suite/options.h"
#include "support/cloud/fake_cloud.h"
#include "support/core/process.h"
#include "support/measure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr std::uint64_t kGiB = 1 << 30;

struct Cost {
    double seconds;
    double peak_mib;
};

/// The best of a few rounds, each on a new file of `size` bytes.
Cost Measure(std::vector<std::string> command, const std::string& file, std::uint64_t size, int rounds)
{
    command.insert(command.begin(), {"/usr/bin/time", "-f", "%e %M"});
    Cost best{1e9};
    for (int round = 0; round < rounds; ++round) {
        test::WriteFile(file, "");
        EXPECT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0);
        const test::Outcome outcome = test::RunCommand(command);
        Cost cost{};
        EXPECT_EQ(std::sscanf(outcome.output.c_str(), "%lf %lf", &cost.seconds, &cost.peak_mib), 2)
            << outcome.output;
        if (cost.seconds < best.seconds)
            best = {cost.seconds, cost.peak_mib / 1024};
    }
    return best;
}

TEST(Bench, Upload)
{
    test::FakeCloud cloud;
    cloud.Answer("/sink", "{}");
    velkarn::SetStringOption(velkarn::StringOption::NimbrelRefreshToken, test::FakeCloud::kRefreshToken);
    const test::TempDir folder;
    const std::string file = folder / "large.ebk";
    const std::vector<std::string> nimbrel = {test::ProgramPath("Backup Uploaders/Nimbrel"), file};

    const Cost curl = Measure({"curl", "-sS", "-o", "/dev/null", "-H", "Expect:", "-A",
                               "Velkarn Backup Uploader", "--cacert", cloud.server().certificate(), "-T",
                               file, "https://" + cloud.server().host() + "/sink"},
                              file, kGiB, bench::kRounds);
    const Cost one = Measure(nimbrel, file, kGiB, bench::kRounds);
    const Cost five = Measure(nimbrel, file, 5 * kGiB, 1);
    ASSERT_GT(cloud.state().last_upload_size, 5 * kGiB);

    std::printf("upload 1 GiB: Nimbrel %.2f s, curl %.2f s, ratio %.2f (at most 1.3)\n", one.seconds,
                curl.seconds, one.seconds / curl.seconds);
    std::printf("peak memory: %.0f MiB for 1 GiB, %.0f MiB for 5 GiB\n", one.peak_mib, five.peak_mib);
}

} // namespace
