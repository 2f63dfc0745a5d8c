// The suppressions of the test programs leave out the leaks of the system libraries they
// name, and report every leak through code of ours: the probe leaks one way per run, with
// the test programs' suppressions and leak detection on, whatever the caller's options.
#include "child_process.h"
#include "leak_probe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/wait.h>

namespace {

constexpr const char* Report = "ERROR: LeakSanitizer: detected memory leaks";
// What the sanitizer prints at exit when a suppression has matched a leak.
constexpr const char* Suppressed = "Suppressions used:";
// The caller's sanitizer options would change what is reported: the probe has these
// alone.
constexpr const char* OnlyLeakDetection = "ASAN_OPTIONS=detect_leaks=1";
constexpr const char* CallerLeakOptions = "LSAN_OPTIONS";
constexpr int ProbeTimeoutMs = 120000;

struct ProbeRun {
    int status = -1;
    std::string output;  // standard output and error
};

ProbeRun RunProbe(const char* way)
{
    ProbeRun run;
    Child probe = Spawn({FLOOD_LEAK_PROBE, way}, {OnlyLeakDetection, CallerLeakOptions},
                       Streams{Stream::Piped, Stream::Piped, ""});
    if (probe.pid > 0 && !WaitForExitReading(probe, ProbeTimeoutMs, &run.status, &run.output))
        run.status = -1;
    Stop(probe);
    return run;
}

struct Leak {
    const char* name;
    const char* way;
    bool reported;
    const char* named;  // what the report must name, or nullptr
};

// Names the case in ctest's list, which would otherwise show the structure's bytes.
void PrintTo(const Leak& leak, std::ostream* out)
{
    *out << leak.way;
}

class Leaks : public ::testing::TestWithParam<Leak> {};

TEST_P(Leaks, AreReportedUnlessInsideASuppressedSystemLibrary)
{
    const Leak& leak = GetParam();
    const ProbeRun run = RunProbe(leak.way);
    ASSERT_TRUE(WIFEXITED(run.status)) << "the probe did not run or was killed\n" << run.output;
    if (WEXITSTATUS(run.status) == ProbeSkipped)
        GTEST_SKIP() << run.output;
    if (leak.reported) {
        EXPECT_NE(WEXITSTATUS(run.status), 0) << run.output;
        EXPECT_NE(run.output.find(Report), std::string::npos) << "the leak went unreported\n" << run.output;
        if (leak.named != nullptr) {
            EXPECT_NE(run.output.find(leak.named), std::string::npos) << run.output;
        }
    } else {
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
        EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(Suppressed), std::string::npos) << "no leak was suppressed\n" << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Leaks,
                         ::testing::Values(Leak{"OfOurs", OurLeak, true, "LeakOfOurs"},
                                           Leak{"ThroughTheVideoLibrary", VideoLibraryLeak, true, nullptr},
                                           Leak{"InsideTheBusLibrary", BusLibraryLeak, false, nullptr}),
                         [](const ::testing::TestParamInfo<Leak>& info) { return info.param.name; });

}  // namespace
