// How the POSIX platform part ends the program on a lost display: once, whichever of its
// threads hears of the loss first, however close the other follows. And the guard on the
// video library's faults under a Wayland compositor: a fault where the compositor named at the start no longer takes a connection is
// that compositor lost, and ends the program at once with status 1 and its one line; a
// fault where it still answers stays the crash that it is. The compositor here is a
// socket file of the test's own, listened on or left without a listener, as a killed
// compositor leaves it.
#include "posix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* DisplayName = "flood-guard-test";

class LibraryFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/flood-faults-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime = folder;
        path = runtime + "/" + DisplayName;
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
    }
    void TearDown() override
    {
        if (listener >= 0)
            close(listener);
        unlink(path.c_str());
        rmdir(runtime.c_str());
    }
    // The compositor killed: its socket file stays, with no one listening.
    void Kill()
    {
        close(listener);
        listener = -1;
    }
    // In the child of a death test: the guard set as the program sets it, then two faults,
    // the second for a guard that let the first through (a real fault comes again by
    // itself on return; a raised one does not).
    void Fault()
    {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("WAYLAND_DISPLAY", DisplayName, 1);
        std::signal(SIGSEGV, SIG_DFL);  // what the guard lets a fault through to
        GuardDisplayFaults();
        raise(SIGSEGV);
        raise(SIGSEGV);
        std::_Exit(EXIT_SUCCESS);
    }

    std::string runtime;
    std::string path;
    int listener = -1;
};

TEST_F(LibraryFaults, WhereTheCompositorHasGoneEndTheProgramWithItsLine)
{
    Kill();
    EXPECT_EXIT(Fault(), ::testing::ExitedWithCode(1),
                "^flood: lost the connection to the Wayland display flood-guard-test\n$");
}

TEST_F(LibraryFaults, WhereTheCompositorAnswersStayACrash)
{
    EXPECT_EXIT(Fault(), ::testing::KilledBySignal(SIGSEGV), "");
}

// Both threads end the program at the same moment, released together; each run is a
// child of its own, and many runs give the two every chance to overlap.
constexpr int EndingRuns = 100;
std::atomic<int> Ready{0};

void EndTwiceAtOnce()
{
    std::thread other([] {
        ++Ready;
        while (Ready.load() < 2) {
        }
        EndLost("flood: lost %s\n", "it");
    });
    ++Ready;
    while (Ready.load() < 2) {
    }
    EndLost("flood: lost %s\n", "it");
}

TEST(EndLost, SaysItOnceWhereTwoThreadsEndTheProgramAtOnce)
{
    for (int run = 0; run < EndingRuns && !HasFailure(); ++run)
        EXPECT_EXIT(EndTwiceAtOnce(), ::testing::ExitedWithCode(1), "^flood: lost it\n$") << "run " << run;
}

}  // namespace
