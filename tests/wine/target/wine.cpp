// The Windows build under Wine, run as a user runs it: its zip unpacked into a folder
// whose path has blanks and letters beyond ASCII, in a Wine prefix of its own. Its time()
// is fixed by a test build of the program, put beside the unpacked flood.exe so that it
// runs with the same SDL.dll, as does the probe of its seeding.
//
// Making the prefix takes about ten seconds, so the folder FLOOD_WINE_RUN holds both for
// a whole test run: the first test makes them, the later ones find them ready (unless
// the zip has been built again since), and CTest removes the folder before and after the
// run. Each test ends every Wine process it left.
//
// The prefix has Wine's X11 driver alone: the tests' display is an X server, and Wine 10
// would otherwise go on to its Wayland driver when no X display opens, which writes its
// own complaint on standard error beside the program's line (and, on a desktop with a
// Wayland session, could open the window there).
#include "target.h"
#include "wine_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#ifndef FLOOD_WINDOWS_ZIP
#error "FLOOD_WINDOWS_ZIP names the zip of the Windows build under test"
#endif
#ifndef FLOOD_WINDOWS_FIXED_TIME
#error "FLOOD_WINDOWS_FIXED_TIME names the test build of flood.exe whose time() is fixed"
#endif
#ifndef FLOOD_WINDOWS_SEEDING_PROBE
#error "FLOOD_WINDOWS_SEEDING_PROBE names the Windows build's seeding-probe.exe"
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
constexpr const char* GraphicsKey = "HKCU\\Software\\Wine\\Drivers";  // its value Graphics lists the drivers
constexpr int PrefixTimeoutMs = 120000;
constexpr int ToolTimeoutMs = 30000;
// A close request ends the program after about 2 s: without a window manager, Wine
// waits for the window to be withdrawn.
constexpr int CloseTimeoutMs = 15000;

// ---- state -----------------------------------------------------------------------
const fs::path Base = FLOOD_WINE_RUN;
fs::path Program;       // the unpacked flood.exe
fs::path SeededProgram; // the fixed-time build beside it
fs::path Probe;         // the seeding probe beside it
std::string Image;      // the file name of the last program started, for taskkill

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

// Ends the prefix's Wine server and every program it runs.
void EndWineProcesses()
{
    RunToEnd({WineServer, "-k"}, ToolTimeoutMs);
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
    return Ready() ? "" : MakeRunFolder(folder);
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

// A Wine server that met a display it could not open refuses the next program's window.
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
