#include "demo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int PollMs = 20;
constexpr int QuietPipeMs = 500;

std::vector<std::string> Environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        for (auto it = env.begin(); it != env.end();)
            it = it->compare(0, name.size() + 1, name + "=") == 0 ? env.erase(it) : it + 1;
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Demo Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env)
{
    Demo demo;
    std::vector<std::string> argv = command;
    // The window system's libraries leak at exit from modules already unloaded, which no
    // suppression can name; the unit tests check for leaks of our own. A preloaded test
    // shim comes before the sanitizer's runtime, which it must then accept.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> changes{std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                     ":detect_leaks=0:verify_asan_link_order=0"};
    changes.insert(changes.end(), env.begin(), env.end());
    std::vector<std::string> envp = Environment(changes);
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envpp = Pointers(envp);

    int fds[2];
    if (pipe(fds) != 0)
        return demo;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Standard output must not stay open to the test runner's pipe: a demo left behind
    // by a test process that died would keep the runner waiting until its timeout.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The child leads a process group of its own, so that what it leaves running can be
    // found and ended.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&demo.pid, argv[0].c_str(), &actions, &attributes, argp.data(), envpp.data()) != 0)
        demo.pid = 0;
    demo.group = demo.pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    demo.errors = fds[0];
    return demo;
}

bool WaitForExit(Demo& demo, int timeoutMs, int* status)
{
    for (int waited = 0; waited <= timeoutMs; waited += PollMs) {
        if (waitpid(demo.pid, status, WNOHANG) == demo.pid) {
            demo.pid = 0;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

bool StillRunning(Demo& demo)
{
    int status = 0;
    return demo.pid > 0 && !WaitForExit(demo, 0, &status);
}

// Helpers that the child leaves running (Wine's server, say) may hold the pipe open long
// after the child has gone: reading stops once it has been quiet for a while.
std::string ReadErrors(Demo& demo)
{
    std::string text;
    char buffer[512];
    pollfd ready{demo.errors, POLLIN, 0};
    ssize_t got = 0;
    while (poll(&ready, 1, QuietPipeMs) > 0 && (got = read(demo.errors, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

bool WaitForExitReading(Demo& demo, int timeoutMs, int* status, std::string* said)
{
    char buffer[512];
    pollfd ready{demo.errors, POLLIN, 0};
    for (int waited = 0; waited <= timeoutMs; waited += PollMs) {
        if (waitpid(demo.pid, status, WNOHANG) == demo.pid) {
            demo.pid = 0;
            *said += ReadErrors(demo);
            return true;
        }
        ssize_t got = 0;
        while (poll(&ready, 1, 0) > 0 && (got = read(demo.errors, buffer, sizeof buffer)) > 0)
            said->append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

void Stop(Demo& demo)
{
    if (demo.pid > 0) {
        kill(demo.pid, SIGKILL);
        waitpid(demo.pid, nullptr, 0);
        demo.pid = 0;
    }
    if (demo.errors >= 0)
        close(demo.errors);
    demo.errors = -1;
}

void StopGroup(Demo& demo)
{
    if (demo.group > 0)
        kill(-demo.group, SIGKILL);
    Stop(demo);
}

// Signal 0 only asks whether any process of the group is there.
bool GroupGone(const Demo& demo)
{
    return demo.group <= 0 || (kill(-demo.group, 0) != 0 && errno == ESRCH);
}

double CpuSeconds(const Demo& demo)
{
    std::ifstream stat("/proc/" + std::to_string(demo.pid) + "/stat");
    std::string line;
    if (demo.pid <= 0 || !std::getline(stat, line))
        return -1;
    // The name in parentheses may hold blanks; the fields after it are counted from its
    // closing parenthesis: utime and stime are fields 14 and 15 of the whole line.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    constexpr int FieldsBeforeUtime = 11;  // state (3) to cmajflt (13)
    for (int i = 0; i < FieldsBeforeUtime; ++i)
        fields >> skipped;
    long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
