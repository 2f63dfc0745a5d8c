// A program under test as a child process: the demo itself, or what runs it.
#ifndef FLOOD_HARNESS_DEMO_H
#define FLOOD_HARNESS_DEMO_H

#include <string>
#include <sys/types.h>
#include <vector>

struct Demo {
    pid_t pid = 0;
    pid_t group = 0;  // the child's process group, which it leads; kept once it is reaped
    int errors = -1;  // read end of the child's standard error
};

// Starts `command`: the program (a path, or a name looked up on PATH) and its
// arguments. Each entry of `env` either sets ("NAME=value") or removes ("NAME") a
// variable of the test's own environment.
Demo Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env = {});
bool StillRunning(Demo& demo);
// Waits up to `timeoutMs` for the child to end; false if it is still running.
bool WaitForExit(Demo& demo, int timeoutMs, int* status);
std::string ReadErrors(Demo& demo);
// WaitForExit that reads the child's standard error into `said` meanwhile, for a child
// that writes more than a pipe holds, and the rest as ReadErrors does once it has ended.
bool WaitForExitReading(Demo& demo, int timeoutMs, int* status, std::string* said);
// Kills the child if it is still running.
void Stop(Demo& demo);
// Kills whatever still runs in the child's process group, the child included, then Stop.
void StopGroup(Demo& demo);
// Nothing runs any more in the child's process group, the child itself (reaped or not)
// included.
bool GroupGone(const Demo& demo);
// The processor time, user and system, that the running child has used so far, in
// seconds; negative when it cannot be read.
double CpuSeconds(const Demo& demo);

#endif
