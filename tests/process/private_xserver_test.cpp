// The private X server serves a client that connects just as its last client leaves.
// SDL 1.2's X11 driver does so at start-up: it closes a probe connection and at once
// opens its own, and a loaded machine lets the server meet both in one go. The test
// makes that certain by stopping the server across the two. Where Xvfb is missing, the
// server's error names the package that brings it.
#include "child_process.h"
#include "private_xserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr const char* SocketPrefix = "/tmp/.X11-unix/X";  // Xvfb's socket for display :N
// A connection's setup request: little-endian, protocol 11.0, no authorization.
constexpr unsigned char SetupRequest[] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int SetupSuccess = 1;  // the first byte of the server's answer
constexpr int Dropped = -1;
constexpr int AnswerTimeoutMs = 20000;
// What the server says where no Xvfb is on PATH: what the table of needs
// (scripts/needs.txt) gives program:Xvfb, as configure read it.
#ifndef FLOOD_XVFB_REMEDY
#error "FLOOD_XVFB_REMEDY names what brings Xvfb, from the table of needs"
#endif
constexpr const char* MissingXvfb = "could not start Xvfb (" FLOOD_XVFB_REMEDY ")";

// A connection to `display` (":N") that has sent its setup request; -1 if it could not.
int Connect(const std::string& display)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPrefix + display.substr(1);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        write(fd, SetupRequest, sizeof SetupRequest) != static_cast<ssize_t>(sizeof SetupRequest)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first byte of the server's answer to the setup (0 refused, 1 accepted, 2 more
// authorization wanted), or Dropped when the server closed the connection unanswered
// or did not answer in time.
int SetupStatus(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    unsigned char status = 0;
    if (poll(&wait, 1, AnswerTimeoutMs) != 1 || read(fd, &status, 1) != 1)
        return Dropped;
    return status;
}

}  // namespace

TEST(PrivateXServer, ServesAClientThatConnectsAsTheLastOneLeaves)
{
    Child server;
    std::string display;
    ASSERT_EQ(StartPrivateXServer(&server, &display), "");
    const int probe = Connect(display);
    ASSERT_GE(probe, 0) << "could not connect to " << display;
    ASSERT_EQ(SetupStatus(probe), SetupSuccess);

    ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
    int stopped = 0;
    ASSERT_EQ(waitpid(server.pid, &stopped, WUNTRACED), server.pid);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    close(probe);
    const int client = Connect(display);
    ASSERT_EQ(kill(server.pid, SIGCONT), 0);
    ASSERT_GE(client, 0) << "could not connect to " << display << " a second time";
    EXPECT_EQ(SetupStatus(client), SetupSuccess)
        << "the server dropped a client that connected as its last client left";
    close(client);
    EndPrivateXServer(&server, SIGTERM);
}

TEST(PrivateXServer, NamesThePackageOfAMissingXvfb)
{
    const char* path = std::getenv("PATH");
    const std::string kept = path != nullptr ? path : "";
    char empty[] = "/tmp/flood-no-xvfb-XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    ASSERT_EQ(setenv("PATH", empty, 1), 0);
    Child server;
    std::string display;
    const std::string said = StartPrivateXServer(&server, &display);
    setenv("PATH", kept.c_str(), 1);
    rmdir(empty);
    EXPECT_EQ(said, MissingXvfb);
    EXPECT_LE(server.pid, 0) << "a server runs without Xvfb";
}
