// The one way the test code starts a child process: the program under test, what runs
// it (Wine, qemu), its X server, a browser, a probe or a tool.
//
// No child outlives the test process that started it, however that process ends: each
// child leads a process group of its own and carries a marker in its environment, which
// whatever it starts (Wine's server, Chromium's helpers) inherits; a reaper, started with
// the first child and no descendant of the test, holds one end of a socket whose other
// end only the test process holds. When that end closes (the test returned, failed, or
// was killed by ctest's timeout, which kills the test and its descendants but not what
// they left to init), the reaper kills every process of those groups and every process
// with the marker. At a normal exit the test process waits for the reaper to have done
// so.
#ifndef FLOOD_TESTS_CHILD_PROCESS_H
#define FLOOD_TESTS_CHILD_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

struct Child {
    pid_t pid = 0;
    pid_t group = 0;  // the child's process group, which it leads; kept once it is reaped
    int errors = -1;  // read end of the pipe of the child's piped streams
};

// Where each of the child's standard output and error goes.
enum class Stream {
    Discarded,  // /dev/null
    Piped,      // the pipe that `errors` reads
    Inherited,  // the test's own
    File,       // the file `Streams::file`, made afresh
};
struct Streams {
    Stream output = Stream::Discarded;
    Stream errors = Stream::Piped;
    std::string file;
};

// The name of the variable that marks the test's children, and its value in this
// process: what the reaper looks for.
constexpr const char* ChildMarker = "FLOOD_CHILD_OF";
std::string ChildMarkerValue();

// Starts `command`: the program (a path, or a name looked up on PATH) and its
// arguments. Each entry of `env` either sets ("NAME=value") or removes ("NAME") a
// variable of the test's own environment. By default standard output is discarded, so
// that a child left behind never keeps the test runner's pipe open, and standard error
// is piped; standard input is /dev/null. A pid of 0 when it could not start. One thread
// at a time starts children.
Child Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env = {},
           const Streams& streams = {});
bool StillRunning(Child& child);
// Waits up to `timeoutMs` for the child to end; false if it is still running.
bool WaitForExit(Child& child, int timeoutMs, int* status);
std::string ReadErrors(Child& child);
// WaitForExit that reads the child's piped streams into `said` meanwhile, for a child
// that writes more than a pipe holds, and the rest as ReadErrors does once it has ended.
bool WaitForExitReading(Child& child, int timeoutMs, int* status, std::string* said);
// Kills the child if it is still running.
void Stop(Child& child);
// Kills whatever still runs in the child's process group, the child included, then Stop.
void StopGroup(Child& child);
// Nothing runs any more in the child's process group, the child itself (reaped or not)
// included.
bool GroupGone(const Child& child);
// The processor time, user and system, that the running child has used so far, in
// seconds; negative when it cannot be read.
double CpuSeconds(const Child& child);

#endif
