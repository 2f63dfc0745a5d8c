// The Debian package that ships installed for real: apt-get installs it, its
// /usr/bin/flood floods a known grid to the final frame in a window on a private X server
// and ends on a close request, and apt-get removes it again without a trace. Installing
// changes the machine, so the test runs only where CI=true marks a machine made for one
// run, and is skipped everywhere else.
#include "clean_exit.h"
#include "child_process.h"
#include "known_seed.h"
#include "replay.h"
#include "screen.h"
#include "target.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int WindowTimeoutMs = 20000;
const std::string Prefix = "/usr/";
const std::string Installed = "install ok installed";
constexpr int ShellTimeoutMs = 800000;  // apt-get waits up to 600 s for another's lock

// Runs a shell command and returns its exit status; what it printed goes to `output`.
int Shell(const std::string& command, std::string* output)
{
    output->clear();
    Child shell = Spawn({"sh", "-c", command}, {}, Streams{Stream::Piped, Stream::Piped, ""});
    int status = 0;
    const bool ended = shell.pid > 0 && WaitForExitReading(shell, ShellTimeoutMs, &status, output);
    Stop(shell);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A word the shell takes as it stands, whatever blanks or quotes it holds.
std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// apt-get as root, waiting for the lock that another apt-get may hold.
std::string AptGet(const std::string& arguments)
{
    const std::string sudo = geteuid() == 0 ? "" : "sudo -n ";
    return sudo + "env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 " + arguments;
}

// dpkg's status line for the package; empty when dpkg knows nothing of it.
std::string Status()
{
    std::string out;
    return Shell("dpkg-query -W -f='${Status}' flood", &out) == 0 ? out : "";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ExpectedFiles()
{
    std::vector<std::string> files;
    std::ifstream list(FLOOD_EXPECTED_FILES);
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            files.push_back(line);
    return files;
}

class InstalledPackage : public ::testing::Test {
protected:
    void TearDown() override
    {
        Stop(demo);
        StopXServer();
        // A test that stopped half-way still leaves the machine without the package.
        std::string out;
        if (installed)
            Shell(AptGet("purge flood"), &out);
    }

    Child demo;
    bool installed = false;
};

TEST_F(InstalledPackage, RunsFromUsrBinToItsFinalFrameEndsOnCloseAndRemovesCleanly)
{
    const char* ci = std::getenv("CI");
    if (ci == nullptr || std::string(ci) != "true")
        GTEST_SKIP() << "installs the package system-wide, which only a CI machine (CI=true) may do";
    const std::string deb = FLOOD_PACKAGE_FILE;
    ASSERT_TRUE(Exists(deb)) << "no " << deb << "; cmake --workflow --preset demo makes it";
    ASSERT_NE(Status(), Installed) << "flood is installed already; the test would remove it";
    ASSERT_FALSE(Exists(Prefix + "bin/flood")) << "/usr/bin/flood exists already";
    const std::vector<std::string> files = ExpectedFiles();
    ASSERT_FALSE(files.empty()) << "no files listed in " FLOOD_EXPECTED_FILES;

    std::string out;
    installed = true;
    ASSERT_EQ(Shell(AptGet("install " + Quoted(deb)), &out), 0) << "apt-get install failed:\n" << out;
    ASSERT_EQ(Status(), Installed);
    for (const std::string& file : files)
        EXPECT_TRUE(Exists(Prefix + file)) << Prefix + file << " was not installed";
    ASSERT_EQ(Shell("man -w flood", &out), 0) << "man finds no page for flood: " << out;
    EXPECT_EQ(out, Prefix + "share/man/man6/flood.6.gz\n");

    const std::string error = StartXServer();
    ASSERT_TRUE(error.empty()) << error;
    demo = LaunchSeeded(KnownSeed);
    ASSERT_GT(demo.pid, 0) << "could not start " FLOOD_BINARY;
    Window window = WaitForWindow(Width, Height, WindowTimeoutMs * Slowdown());
    ASSERT_NE(window, 0u) << "no 800 x 600 window appeared";
    std::vector<Statistics> seen;
    const Capture final = WaitForFinalFrame(window, &seen, Slowdown());
    ASSERT_EQ(final.w, Width) << "the flood did not settle";
    const std::vector<std::string> lines = ReadText(final);
    const Statistics last = Parse(lines);
    ASSERT_TRUE(last.read) << "unreadable overlay:\n" << lines[0] << "\n" << lines[1] << "\n" << lines[2];
    const Replay want = ReplayRun(KnownSeed);
    EXPECT_EQ(last.frontier, 0) << "not the final frame";
    EXPECT_EQ(last.largest, want.largestGeneration);
    EXPECT_EQ(last.cases, want.region);

    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
    if (HasFatalFailure())
        return;

    ASSERT_EQ(Shell(AptGet("purge flood"), &out), 0) << "apt-get purge failed:\n" << out;
    installed = false;
    const std::string after = Status();
    EXPECT_TRUE(after.empty() || after == "unknown ok not-installed") << "dpkg still has flood as: " << after;
    for (const std::string& file : files)
        EXPECT_FALSE(Exists(Prefix + file)) << Prefix + file << " was left behind";
}

}  // namespace
