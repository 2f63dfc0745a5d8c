#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int PollMs = 20;
constexpr int QuietPipeMs = 500;
// The groups the reaper keeps, and how it ends them: a round kills every group and
// every marked process, and rounds follow until one finds no marked process left (a
// child may be starting another at the moment). A zombie has no environment left to
// read, so one that nobody reaps does not keep the rounds going.
constexpr int MaxGroups = 4096;
constexpr int ReapRoundMs = 20;
constexpr int MaxReapRounds = 500;
constexpr std::size_t EnvironLimit = 1 << 20;  // what a process's environment is read up to
constexpr char Nested = '/';  // between the marker of a test and that of a test it started

// ---- state -----------------------------------------------------------------------
int Reaper = -1;  // the test's end of the reaper's socket; -1 until the first child
pid_t ReaperOwner = 0;  // the test process, and not a copy that fork made of it
char Environ[EnvironLimit];  // the reaper's buffer for a process's environment

// ---- the reaper ------------------------------------------------------------------
// Whether the process's environment holds the marker `entry` ("NAME=value"), alone or as
// the start of the marker of a test that this test started.
bool Marked(pid_t pid, const std::string& entry)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t size = 0;
    ssize_t got = 0;
    while (size < sizeof Environ && (got = read(fd, Environ + size, sizeof Environ - size)) > 0)
        size += static_cast<std::size_t>(got);
    close(fd);
    for (std::size_t start = 0; start < size;) {
        const char* text = Environ + start;
        const std::size_t length = strnlen(text, size - start);
        if (length >= entry.size() && std::memcmp(text, entry.data(), entry.size()) == 0 &&
            (length == entry.size() || text[entry.size()] == Nested))
            return true;
        start += length + 1;
    }
    return false;
}

// Kills every marked process but the reaper; true if it found one.
bool KillMarked(const std::string& entry)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    bool found = false;
    const pid_t self = getpid();
    while (const dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        if (Marked(static_cast<pid_t>(pid), entry) && kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            found = true;
    }
    closedir(proc);
    return found;
}

// Whether the process has ended: gone, or a zombie that nobody reaps any more (its
// parent, the test, has died).
bool Ended(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char line[512];
    const ssize_t got = read(fd, line, sizeof line - 1);
    close(fd);
    if (got <= 0)
        return true;
    line[got] = '\0';
    // The state follows the name in parentheses, which may hold blanks.
    const char* nameEnd = std::strrchr(line, ')');
    return nameEnd != nullptr && nameEnd[1] == ' ' && nameEnd[2] == 'Z';
}

// A group is killed while it is the test's: its leader has ended (what it left runs on
// in the group) or still carries the marker. A group id taken again by another
// program's leader, once every process of the test's group has ended, is left alone.
void KillGroup(pid_t group, const std::string& entry)
{
    if (Ended(group) || Marked(group, entry))
        kill(-group, SIGKILL);
}

// The reaper's life: it takes the group of each child as the test starts it, and once
// the test's end of the socket has closed it ends them all.
[[noreturn]] void Reap(int watch, const std::string& entry)
{
    // Only the socket stays open: a reaper holding the test runner's pipe would keep the
    // runner waiting.
    if (watch != 3 && dup2(watch, 3) != 3)
        _exit(EXIT_FAILURE);
    close_range(4, ~0U, 0);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
    static pid_t groups[MaxGroups];
    int count = 0;
    pid_t group = 0;
    for (;;) {
        const ssize_t got = read(3, &group, sizeof group);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof group))
            break;
        if (group > 0 && count < MaxGroups) {
            groups[count++] = group;
        } else if (group < 0) {
            for (int i = 0; i < count; ++i)
                if (groups[i] == -group)
                    groups[i] = groups[--count];
        }
    }
    for (int round = 0; round < MaxReapRounds; ++round) {
        for (int i = 0; i < count; ++i)
            KillGroup(groups[i], entry);
        if (!KillMarked(entry))
            break;
        usleep(ReapRoundMs * 1000);
    }
    _exit(EXIT_SUCCESS);
}

// At a normal exit the test waits until the reaper has ended every child and closed its
// end, so that nothing of the test is left the moment it has ended.
void EndChildren()
{
    if (Reaper < 0 || getpid() != ReaperOwner)
        return;
    shutdown(Reaper, SHUT_WR);
    char ignored = 0;
    for (;;) {
        const ssize_t got = read(Reaper, &ignored, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    close(Reaper);
    Reaper = -1;
}

// The reaper is no descendant of the test, so that ctest's timeout, which kills the
// test's whole tree, leaves it to do its work, and leads a session of its own, so that
// a Ctrl-C to the test's group does not end it first.
bool StartReaper()
{
    const std::string entry = std::string(ChildMarker) + "=" + ChildMarkerValue();
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    const pid_t middle = fork();
    if (middle == 0) {
        close(fds[0]);
        setsid();
        if (fork() != 0)
            _exit(EXIT_SUCCESS);
        Reap(fds[1], entry);
    }
    close(fds[1]);
    if (middle < 0) {
        close(fds[0]);
        return false;
    }
    waitpid(middle, nullptr, 0);
    Reaper = fds[0];
    ReaperOwner = getpid();
    std::atexit(EndChildren);
    return true;
}

// Tells the reaper of a group to end, or (negative) of one that has ended.
void TellReaper(pid_t group)
{
    if (Reaper >= 0)
        send(Reaper, &group, sizeof group, MSG_NOSIGNAL);
}

// ---- the child's environment -------------------------------------------------------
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

// Points the child's descriptor `fd` where `stream` says; `pipeEnd` is the pipe's write
// end, and `fileOpen` whether the other stream has opened the file already (as 1).
void Direct(posix_spawn_file_actions_t* actions, int fd, Stream stream, int pipeEnd, const std::string& file,
            bool fileOpen)
{
    switch (stream) {
    case Stream::Discarded:
        posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0);
        break;
    case Stream::Piped:
        posix_spawn_file_actions_adddup2(actions, pipeEnd, fd);
        break;
    case Stream::Inherited:
        break;
    case Stream::File:
        if (fileOpen)
            posix_spawn_file_actions_adddup2(actions, 1, fd);
        else
            posix_spawn_file_actions_addopen(actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
    }
}

}  // namespace

std::string ChildMarkerValue()
{
    static const std::string value = [] {
        const char* parent = std::getenv(ChildMarker);
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string own = std::to_string(getpid()) + "." + std::to_string(now);
        return parent != nullptr && *parent != '\0' ? parent + std::string(1, Nested) + own : own;
    }();
    return value;
}

Child Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env, const Streams& streams)
{
    Child child;
    if (Reaper < 0 && !StartReaper())
        return child;
    std::vector<std::string> argv = command;
    // The window system's libraries leak at exit from modules already unloaded, which no
    // suppression can name; the unit tests check for leaks of our own. A preloaded test
    // shim comes before the sanitizer's runtime, which it must then accept.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> changes{std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                         ":detect_leaks=0:verify_asan_link_order=0",
                                     std::string(ChildMarker) + "=" + ChildMarkerValue()};
    changes.insert(changes.end(), env.begin(), env.end());
    std::vector<std::string> envp = Environment(changes);
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envpp = Pointers(envp);

    const bool piped = streams.output == Stream::Piped || streams.errors == Stream::Piped;
    int fds[2] = {-1, -1};
    if (piped && pipe2(fds, O_CLOEXEC) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    Direct(&actions, 1, streams.output, fds[1], streams.file, false);
    Direct(&actions, 2, streams.errors, fds[1], streams.file, streams.output == Stream::File);
    // The child leads a process group of its own, so that what it leaves running can be
    // found and ended.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&child.pid, argv[0].c_str(), &actions, &attributes, argp.data(), envpp.data()) != 0)
        child.pid = 0;
    child.group = child.pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (piped)
        close(fds[1]);
    child.errors = fds[0];
    if (child.group > 0)
        TellReaper(child.group);
    return child;
}

bool WaitForExit(Child& child, int timeoutMs, int* status)
{
    for (int waited = 0; waited <= timeoutMs; waited += PollMs) {
        if (waitpid(child.pid, status, WNOHANG) == child.pid) {
            child.pid = 0;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

bool StillRunning(Child& child)
{
    int status = 0;
    return child.pid > 0 && !WaitForExit(child, 0, &status);
}

// Helpers that the child leaves running (Wine's server, say) may hold the pipe open long
// after the child has gone: reading stops once it has been quiet for a while.
std::string ReadErrors(Child& child)
{
    std::string text;
    if (child.errors < 0)
        return text;
    char buffer[512];
    pollfd ready{child.errors, POLLIN, 0};
    ssize_t got = 0;
    while (poll(&ready, 1, QuietPipeMs) > 0 && (got = read(child.errors, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

bool WaitForExitReading(Child& child, int timeoutMs, int* status, std::string* said)
{
    char buffer[512];
    pollfd ready{child.errors, POLLIN, 0};
    for (int waited = 0; waited <= timeoutMs; waited += PollMs) {
        if (waitpid(child.pid, status, WNOHANG) == child.pid) {
            child.pid = 0;
            *said += ReadErrors(child);
            return true;
        }
        ssize_t got = 0;
        while (poll(&ready, 1, 0) > 0 && (got = read(child.errors, buffer, sizeof buffer)) > 0)
            said->append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

void Stop(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = 0;
    }
    // The reaper forgets a group that has ended, whose id another program may take.
    if (child.group > 0 && GroupGone(child))
        TellReaper(-child.group);
    if (child.errors >= 0)
        close(child.errors);
    child.errors = -1;
}

void StopGroup(Child& child)
{
    if (child.group > 0)
        kill(-child.group, SIGKILL);
    Stop(child);
}

// Signal 0 only asks whether any process of the group is there.
bool GroupGone(const Child& child)
{
    return child.group <= 0 || (kill(-child.group, 0) != 0 && errno == ESRCH);
}

double CpuSeconds(const Child& child)
{
    std::ifstream stat("/proc/" + std::to_string(child.pid) + "/stat");
    std::string line;
    if (child.pid <= 0 || !std::getline(stat, line))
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
