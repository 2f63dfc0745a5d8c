// with-private-xserver COMMAND [ARGUMENT...]
//
// Runs COMMAND on a private X server (private_xserver.h) with DISPLAY pointing at it,
// COMMAND leading its own process group with the standard output and error of this
// program. Once COMMAND ends, whatever it left in its group is killed, then the server
// ends, and the program exits with COMMAND's status (128 + the signal that ended it).
// SIGTERM, SIGINT or SIGHUP ends both the same way and exits with 128 + that signal;
// should the program itself be killed, the reaper of its children ends both.
#include "child_process.h"
#include "private_xserver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int PollMs = 50;
constexpr int SignalStatusBase = 128;
constexpr int Ending[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t EndingSignal = 0;

void Note(int signal)
{
    EndingSignal = signal;
}

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "with-private-xserver: %s\n", why.c_str());
    std::exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Fail("usage: with-private-xserver COMMAND [ARGUMENT...]");
    // Set before the server starts: a shell starts a background job with SIGINT ignored.
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    for (const int signal : Ending)
        if (sigaction(signal, &action, nullptr) != 0)
            Fail("could not catch signal " + std::to_string(signal));
    Child server;
    std::string display;
    const std::string error = StartPrivateXServer(&server, &display);
    if (!error.empty())
        Fail(error);
    Child command = Spawn({argv + 1, argv + argc}, {"DISPLAY=" + display},
                         Streams{Stream::Inherited, Stream::Inherited, ""});
    if (command.pid <= 0) {
        EndPrivateXServer(&server, SIGTERM);
        Fail(std::string("could not start ") + argv[1]);
    }
    int status = 0;
    bool ended = false;
    while (!ended && EndingSignal == 0)
        ended = WaitForExit(command, PollMs, &status);
    // What the command leaves goes before its server: a client whose server has gone
    // may hang in its own exit.
    StopGroup(command);
    EndPrivateXServer(&server, SIGTERM);
    if (!ended)
        return SignalStatusBase + EndingSignal;
    return WIFEXITED(status) ? WEXITSTATUS(status) : SignalStatusBase + WTERMSIG(status);
}
