// The promises of the Windows platform part (src/platform/windows), kept under Wine as
// the Linux ones are kept natively (tests/display_test.cpp): TempWait(ms) lasts at least
// ms, and ClockMs counts milliseconds of the wall time. The probe of the Windows build
// (tests/wine/probes/platform_probe.cpp) takes the readings inside Windows, against the
// system's wall clock; these tests judge them.
#include "target.h"
#include "target_session.h"
#include "wine_run.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifndef FLOOD_WINDOWS_PLATFORM_PROBE
#error "FLOOD_WINDOWS_PLATFORM_PROBE names the Windows build's platform-probe.exe"
#endif

namespace {

// ---- constants -------------------------------------------------------------------
constexpr long long WallUnitsPerMs = 10000;  // the wall clock counts 100 ns
constexpr int ProbeTimeoutMs = 60000;
// The wall clock and the performance counter may drift apart by what NTP allows, far
// under a thousandth; a reading of ClockMs is up to a millisecond behind the time.
constexpr long long DriftPerThousand = 1;
constexpr long long ReadingMs = 1;

// ---- the session -------------------------------------------------------------------
// The probe runs in the prefix that the end-to-end tests use, on a private X server as
// they do.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TargetSession);

// ---- the probe -----------------------------------------------------------------------
struct Readings {
    std::string failure;                      // empty when the probe ran and reported
    std::string said;                         // all it wrote, for messages
    std::vector<std::vector<long long>> rows;  // the numbers of its lines for `keyword`
};

Readings Probe(const std::vector<std::string>& args, const std::string& keyword)
{
    Readings readings;
    Child probe = StartUnderWine(FLOOD_WINDOWS_PLATFORM_PROBE, args);
    if (probe.pid <= 0) {
        readings.failure = "could not start wine";
        return readings;
    }
    int status = 0;
    const bool ended = WaitForExit(probe, ProbeTimeoutMs, &status);
    readings.said = ReadErrors(probe);
    Stop(probe);
    if (!ended)
        readings.failure = "the probe did not end";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        readings.failure = "the probe failed";
    std::istringstream lines(readings.said);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != keyword)
            continue;  // Wine's own notes, if any
        std::vector<long long> row;
        for (long long value; words >> value;)
            row.push_back(value);
        readings.rows.push_back(row);
    }
    if (readings.failure.empty() && readings.rows.empty())
        readings.failure = "the probe reported no '" + keyword + "' line";
    return readings;
}

// ---- the pause -----------------------------------------------------------------------
// Below, at and above the system timer's period, whose Sleep may come back early.
TEST(WindowsTempWait, LastsAtLeastItsTimeOnTheClockAndTheWall)
{
    const std::vector<int> pauses{1, 2, 5, 15, 16, 17, 40, 100};
    std::vector<std::string> args{"pause"};
    for (const int ms : pauses)
        args.push_back(std::to_string(ms));
    const Readings readings = Probe(args, "pause");
    ASSERT_TRUE(readings.failure.empty()) << readings.failure << ":\n" << readings.said;
    ASSERT_EQ(readings.rows.size(), pauses.size()) << readings.said;
    for (size_t i = 0; i < pauses.size(); ++i) {
        const std::vector<long long>& row = readings.rows[i];
        ASSERT_EQ(row.size(), 3u) << readings.said;
        const long long ms = row[0], clockMs = row[1], wall = row[2];
        EXPECT_EQ(ms, pauses[i]) << readings.said;
        EXPECT_GE(clockMs, ms) << "TempWait(" << ms << ") by ClockMs";
        EXPECT_GE(wall * (1000 + DriftPerThousand), ms * WallUnitsPerMs * 1000)
            << "TempWait(" << ms << ") by the wall clock: " << static_cast<double>(wall) / WallUnitsPerMs << " ms";
    }
}

// ---- the clock -----------------------------------------------------------------------
// Read as fast as the loop can, it moves on by single milliseconds: a clock of seconds,
// or of coarser ticks, never takes a step of one.
TEST(WindowsClockMs, StepsByOneMillisecond)
{
    const Readings readings = Probe({"steps"}, "step");
    ASSERT_TRUE(readings.failure.empty()) << readings.failure << ":\n" << readings.said;
    std::vector<long long> steps;
    for (const std::vector<long long>& row : readings.rows) {
        ASSERT_EQ(row.size(), 1u) << readings.said;
        EXPECT_GT(row[0], 0) << "the clock went back";
        steps.push_back(row[0]);
    }
    EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), 1) << readings.said;
}

// Across half a second, it advances by the wall time that passed between its readings:
// no less than the wall time inside them, no more than the wall time around them.
TEST(WindowsClockMs, AdvancesWithTheWallTime)
{
    const Readings readings = Probe({"span"}, "span");
    ASSERT_TRUE(readings.failure.empty()) << readings.failure << ":\n" << readings.said;
    ASSERT_EQ(readings.rows.size(), 1u) << readings.said;
    const std::vector<long long>& row = readings.rows[0];
    ASSERT_EQ(row.size(), 3u) << readings.said;
    const long long innerMs = row[0] / WallUnitsPerMs, clockMs = row[1];
    const long long outerMs = (row[2] + WallUnitsPerMs - 1) / WallUnitsPerMs;
    const long long drift = (outerMs * DriftPerThousand + 999) / 1000;
    EXPECT_GE(clockMs, innerMs - ReadingMs - drift) << readings.said;
    EXPECT_LE(clockMs, outerMs + ReadingMs + drift) << readings.said;
}

}  // namespace
