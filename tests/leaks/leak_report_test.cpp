// The suppressions of the test programs leave out the leaks of the system libraries they
// name, and report every leak through code of ours: the probe leaks one way per run, with
// the test programs' suppressions and leak detection on, whatever the caller's options.
#include "leak_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* Report = "ERROR: LeakSanitizer: detected memory leaks";
// What the sanitizer prints at exit when a suppression has matched a leak.
constexpr const char* Suppressed = "Suppressions used:";
constexpr const char* OnlyLeakDetection = "ASAN_OPTIONS=detect_leaks=1";
// The caller's sanitizer options would change what is reported.
constexpr const char* CallerOptions[] = {"ASAN_OPTIONS=", "LSAN_OPTIONS="};

struct ProbeRun {
    int status = -1;
    std::string output;  // standard output and error
};

std::vector<std::string> ProbeEnvironment()
{
    std::vector<std::string> env{OnlyLeakDetection};
    for (char** e = environ; *e != nullptr; ++e) {
        bool callers = false;
        for (const char* prefix : CallerOptions)
            callers = callers || std::strncmp(*e, prefix, std::strlen(prefix)) == 0;
        if (!callers)
            env.emplace_back(*e);
    }
    return env;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

ProbeRun RunProbe(const char* way)
{
    ProbeRun run;
    std::vector<std::string> env = ProbeEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = FLOOD_LEAK_PROBE;
    std::string argument = way;
    char* argv[] = {program.data(), argument.data(), nullptr};

    int fds[2];
    if (pipe(fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed == 0) {
        run.output = ReadAll(fds[0]);
        waitpid(pid, &run.status, 0);
    }
    close(fds[0]);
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
