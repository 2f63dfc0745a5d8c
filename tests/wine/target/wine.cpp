// The Windows build under Wine, run as a user runs it: its zip unpacked into a folder
// whose path has blanks and letters beyond ASCII, in a Wine prefix of its own. Its time()
// is fixed by a test build of the program, put beside the unpacked flood.exe so that it
// runs with the same SDL.dll, as does the probe of its seeding.
//
// Making the prefix takes about ten seconds, so the folder FLOOD_WINE_RUN holds both for
// a whole test run: the first test makes them, the later ones find them ready (unless
// the zip has been built again since), and CTest removes the folder before and after the
// run. The prefix's first start has ended, its server and every process it started, once
// the folder is ready.
//
// Each test program runs its programs in a session of its own: the session's holder
// (tests/wine/probes/session_holder.cpp) is its first program, whose start waits for
// Wine's start-up (wineboot, the services, the hosts of the drivers) and which then holds
// the desktop until the session ends, when the server ends with every process it serves.
// A program under test thus starts in a session that has finished starting, and its end
// does not end the session: Wine's own processes, which start and end with a session and
// may fault as they do, neither start nor end around it, and they write on the holder's
// standard error (the log session.log in FLOOD_WINE_RUN), not on the program's.
//
// The prefix has Wine's X11 driver alone: the tests' display is an X server, and Wine 10
// would otherwise go on to its Wayland driver when no X display opens, which writes its
// own complaint on standard error beside the program's line (and, on a desktop with a
// Wayland session, could open the window there).
#include "target.h"
#include "wine_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef FLOOD_WINDOWS_ZIP
#error "FLOOD_WINDOWS_ZIP names the zip of the Windows build under test"
#endif
#ifndef FLOOD_WINDOWS_FIXED_TIME
#error "FLOOD_WINDOWS_FIXED_TIME names the test build of flood.exe whose time() is fixed"
#endif
#ifndef FLOOD_WINDOWS_SEEDING_PROBE
#error "FLOOD_WINDOWS_SEEDING_PROBE names the Windows build's seeding-probe.exe"
#endif
#ifndef FLOOD_WINDOWS_SESSION_HOLDER
#error "FLOOD_WINDOWS_SESSION_HOLDER names the Windows build's session-holder.exe"
#endif
#ifndef FLOOD_CMAKE
#error "FLOOD_CMAKE names the cmake that unpacks the zip"
#endif
#ifndef FLOOD_WINE_RUN
#error "FLOOD_WINE_RUN names the folder of the test run's prefix and unpacked zip"
#endif

namespace {

namespace fs = std::filesystem;

// ---- constants -------------------------------------------------------------------
constexpr const char* Wine = "wine";
constexpr const char* WineServer = "wineserver";
constexpr const char* Folder = "Flood démo – ünïcode 洪水";
// The one folder at the zip's top.
constexpr const char* ZipTop = FLOOD_WINDOWS_ZIP_TOP;
constexpr const char* FixedTimeName = "flood-fixed-time.exe";
constexpr const char* SeedingProbeName = "seeding-probe.exe";
constexpr const char* ReadyName = "ready";  // written once the folder is complete
constexpr const char* SessionLogName = "session.log";  // what the session's processes write
constexpr const char* HolderReady = "ready";  // what the holder says once it holds the session
constexpr const char* GraphicsKey = "HKCU\\Software\\Wine\\Drivers";  // its value Graphics lists the drivers
constexpr int PrefixTimeoutMs = 120000;
constexpr int ToolTimeoutMs = 30000;
constexpr int HearEveryMs = 100;  // how often a wait for the holder's word looks whether it still runs
// A close request ends the program after about 2 s: without a window manager, Wine
// waits for the window to be withdrawn.
constexpr int CloseTimeoutMs = 15000;

// ---- state -----------------------------------------------------------------------
const fs::path Base = FLOOD_WINE_RUN;
fs::path Program;       // the unpacked flood.exe
fs::path SeededProgram; // the fixed-time build beside it
fs::path Probe;         // the seeding probe beside it
std::string Image;      // the file name of the last program started, for taskkill
Child Holder;           // the session's holder; no pid while no session runs

// ---- helpers ---------------------------------------------------------------------
// Wine's notes stay off standard error, and a prefix without the .NET and HTML engines
// asks no questions.
std::vector<std::string> WineEnvironment(std::vector<std::string> env)
{
    env.push_back("WINEPREFIX=" + (Base / "prefix").string());
    env.push_back("WINEDEBUG=-all");
    env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    return env;
}

// Runs a helper to its end; empty when it ended with status 0, otherwise what it said.
std::string RunToEnd(const std::vector<std::string>& command, int timeoutMs)
{
    Child tool = Spawn(command, WineEnvironment({}));
    if (tool.pid <= 0)
        return "could not start " + command[0];
    int status = 0;
    const bool ended = WaitForExit(tool, timeoutMs, &status);
    const std::string said = ReadErrors(tool);
    Stop(tool);
    if (!ended)
        return command[0] + " " + command[1] + " did not end";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return command[0] + " " + command[1] + " failed: " + said;
    return "";
}

// Ends the prefix's Wine server and every program it runs, the session with them.
void EndWineProcesses()
{
    RunToEnd({WineServer, "-k"}, ToolTimeoutMs);
    Stop(Holder);
    Holder = Child{};
}

// Reads what the child writes until it has said `text`; false when it ends, closes its
// output or has not said it in `timeoutMs`.
bool WaitToHear(Child& child, const std::string& text, int timeoutMs, std::string* said)
{
    char buffer[512];
    pollfd ready{child.errors, POLLIN, 0};
    for (int waited = 0; said->find(text) == std::string::npos; waited += HearEveryMs) {
        if (waited > timeoutMs || !StillRunning(child))
            return false;
        if (poll(&ready, 1, HearEveryMs) <= 0)
            continue;
        const ssize_t got = read(child.errors, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        said->append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// The session's holder started, once it holds the session; empty on success, otherwise
// what went wrong, with what the session's processes wrote.
std::string StartSession()
{
    const fs::path log = Base / SessionLogName;
    Holder = Spawn({Wine, FLOOD_WINDOWS_SESSION_HOLDER}, WineEnvironment({}),
                   Streams{Stream::Piped, Stream::File, log.string()});
    if (Holder.pid <= 0)
        return "could not start the session's holder " FLOOD_WINDOWS_SESSION_HOLDER;
    std::string said;
    if (WaitToHear(Holder, HolderReady, PrefixTimeoutMs, &said))
        return "";
    EndWineProcesses();
    std::ifstream written(log);
    return "the session's holder did not get ready; it said '" + said + "', the session wrote:\n" +
           std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
}

// The zip unpacked, the test builds beside it, and the prefix.
std::string MakeRunFolder(const fs::path& folder)
{
    std::error_code failed;
    fs::remove_all(Base, failed);
    fs::create_directories(folder, failed);
    if (failed)
        return "could not make " + folder.string() + ": " + failed.message();
    std::string error =
        RunToEnd({FLOOD_CMAKE, "-E", "chdir", folder.string(), FLOOD_CMAKE, "-E", "tar", "xf", FLOOD_WINDOWS_ZIP},
                 ToolTimeoutMs);
    if (!error.empty())
        return "unpacking the zip: " + error;
    fs::copy_file(FLOOD_WINDOWS_FIXED_TIME, SeededProgram, failed);
    if (failed)
        return "could not copy the fixed-time build: " + failed.message();
    fs::copy_file(FLOOD_WINDOWS_SEEDING_PROBE, Probe, failed);
    if (failed)
        return "could not copy the seeding probe: " + failed.message();
    error = RunToEnd({Wine, "wineboot", "-i"}, PrefixTimeoutMs);
    if (error.empty())
        error = RunToEnd({Wine, "reg", "add", GraphicsKey, "/v", "Graphics", "/d", "x11", "/f"}, ToolTimeoutMs);
    if (error.empty())
        error = RunToEnd({WineServer, "-w"}, PrefixTimeoutMs);
    if (!error.empty())
        return "making the Wine prefix: " + error;
    std::ofstream(Base / ReadyName) << "ready\n";
    return "";
}

// Made, and since then neither the zip nor a test build has been built again.
bool Ready()
{
    std::error_code missing;
    const auto made = fs::last_write_time(Base / ReadyName, missing);
    if (missing)
        return false;
    for (const fs::path built : {FLOOD_WINDOWS_ZIP, FLOOD_WINDOWS_FIXED_TIME, FLOOD_WINDOWS_SEEDING_PROBE})
        if (fs::last_write_time(built, missing) > made || missing)
            return false;
    return true;
}

}  // namespace

Child StartUnderWine(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env)
{
    // A session that has ended (a test ended it) is followed by a new one.
    if (!StillRunning(Holder)) {
        EndWineProcesses();
        const std::string error = StartSession();
        if (!error.empty()) {
            std::fprintf(stderr, "could not start %s: %s\n", program.c_str(), error.c_str());
            return Child{};
        }
    }
    Image = fs::path(program).filename().string();
    std::vector<std::string> command{Wine, program};
    command.insert(command.end(), args.begin(), args.end());
    return Spawn(command, WineEnvironment(env));
}

std::string PrepareTarget()
{
    const fs::path folder = Base / Folder;
    Program = folder / ZipTop / "flood.exe";
    SeededProgram = folder / ZipTop / FixedTimeName;
    Probe = folder / ZipTop / SeedingProbeName;
    const std::string error = Ready() ? "" : MakeRunFolder(folder);
    return error.empty() ? StartSession() : error;
}

void CleanUpTarget()
{
    EndWineProcesses();
}

std::string SeedingProbe()
{
    return Probe.string();
}

std::string TargetName()
{
    return "wine " + Program.string();
}

Child Launch(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    return StartUnderWine(Program.string(), args, env);
}

Child LaunchSeeded(unsigned seed, const std::vector<std::string>& env)
{
    std::vector<std::string> seeded{"FLOOD_TEST_TIME=" + std::to_string(seed)};
    seeded.insert(seeded.end(), env.begin(), env.end());
    return StartUnderWine(SeededProgram.string(), {}, seeded);
}

Replay ReplaySeeded(unsigned seed)
{
    return ReplayDraws(WindowsRand(seed), WindowsRandMax);
}

// SIGTERM would end Wine itself, not reach the program; taskkill sends its windows the
// close message that Windows sends.
bool AskToEnd(Child&)
{
    return RunToEnd({Wine, "taskkill", "/im", Image}, ToolTimeoutMs).empty();
}

int ExitTimeoutMs()
{
    return CloseTimeoutMs;
}

int Slowdown()
{
    return 1;
}

std::vector<NoWindow> NoWindowCases()
{
    return {NoWindow{"NoDisplay", {"DISPLAY"}}, NoWindow{"UnknownDisplay", {"DISPLAY=:9999"}},
            NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}};
}

// Every program starts in a session as fresh as the others': one whose program met a
// display it could not open (a server whose desktop met it refuses the next program's
// window) is ended, and the next program starts in a new one.
void AfterNoWindow()
{
    EndWineProcesses();
}

// Wine's X11 driver handles the loss of its own connections: the program ends with
// status 1, but after Xlib's own complaint, once for each connection Wine holds, and
// other Wine processes of its group may still be ending.
bool EndsOnLostDisplay()
{
    return false;
}
