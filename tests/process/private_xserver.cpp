#include "private_xserver.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int StartTimeoutMs = 20000;
// Xvfb writes the number of the display it took to its standard output, the pipe here,
// once it listens. Without -noreset it resets when its last client leaves, and the reset
// drops every connection whose setup it has not yet answered: SDL 1.2's X11 driver opens
// and closes a probe connection and at once opens its own, which a loaded machine lets
// arrive before the server has seen the probe go, and the demo cannot open its window.
constexpr const char* Command[] = {"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0"};
constexpr const char* ScreenSize = "1024x768x";
}  // namespace

std::string StartPrivateXServer(Child* server, std::string* display, int depth, const std::vector<std::string>& options)
{
    std::vector<std::string> command{std::begin(Command), std::end(Command)};
    command.push_back(ScreenSize + std::to_string(depth));
    command.insert(command.end(), options.begin(), options.end());
    *server = Spawn(command, {}, Streams{Stream::Piped, Stream::Discarded, ""});
    if (server->pid <= 0) {
        Stop(*server);
        return "could not start Xvfb (" FLOOD_XVFB_REMEDY ")";
    }
    std::string number;
    pollfd wait{server->errors, POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, StartTimeoutMs) > 0 && read(server->errors, &c, 1) == 1 && c != '\n')
        number += c;
    if (number.empty()) {
        StopGroup(*server);
        return "Xvfb did not report its display";
    }
    *display = ":" + number;
    return "";
}

// A killed server leaves its lock file and its socket behind; they stay, since another
// server may take the display number the moment the lock is stale, and Xvfb itself
// replaces a stale lock when it takes that number.
void EndPrivateXServer(Child* server, int signal)
{
    if (server->pid > 0) {
        kill(server->pid, signal);
        waitpid(server->pid, nullptr, 0);
        server->pid = 0;
    }
    Stop(*server);
}
