#include "weston.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#ifndef FLOOD_WESTON
#error "FLOOD_WESTON names the weston program"
#endif
#ifndef FLOOD_WESTON_REMEDY
#error "FLOOD_WESTON_REMEDY names what brings it, from the table of needs"
#endif

namespace {

// ---- constants -------------------------------------------------------------------
// The output leaves a margin of the tests' X screen (1024 x 768, private_xserver.cpp)
// outside it, where a click's pointer comes from (ClickAt), and holds the demo's window
// with its title bar below the desktop's panel.
constexpr int OutputWidth = 1000;
constexpr int OutputHeight = 720;
constexpr int StartTimeoutMs = 20000;
constexpr int HelpTimeoutMs = 10000;
constexpr int EndTimeoutMs = 10000;
constexpr int PollMs = 50;
constexpr const char* SocketName = "flood-test";
constexpr const char* LogName = "weston.log";
constexpr const char* OutputName = "weston.out";
// What Weston's log says once its Xwayland can take clients, the display following.
constexpr const char* XwaylandLine = "xserver listening on display ";
// The decoration library's plugins that a client of the session finds: the cairo plugin
// alone, whose title bar the close button's place below is measured on. A desktop may
// hold another plugin beside it, GTK's, which the library then prefers and whose header
// bar puts the button elsewhere.
constexpr const char* PluginFolder = "decorations";
#ifdef FLOOD_LIBDECOR_CAIRO
constexpr const char* CairoPlugin = FLOOD_LIBDECOR_CAIRO;
#else
constexpr const char* CairoPlugin = nullptr;  // configure found none
#endif
// Where the pointer waits, over the desktop's panel, whose launchers lie at its ends:
// Weston draws it into the output, and it must not cover the demo's picture.
constexpr int ParkedX = OutputWidth / 2;
constexpr int ParkedY = 0;
// Where the close button's middle lies, left of the picture's right edge and above its
// top, on the title bars of Weston's own frame for an X window and of the decoration
// library's cairo plugin alike.
constexpr int CloseFromRight = 15;
constexpr int CloseAbove = 12;
constexpr int CloseWaitMs = 1000;

// ---- the command line --------------------------------------------------------------
// What `weston --help` says, which lists the options of the version installed.
std::string Help()
{
    Child help = Spawn({FLOOD_WESTON, "--help"}, {}, Streams{Stream::Piped, Stream::Piped, ""});
    std::string said;
    int status = 0;
    if (help.pid <= 0 || !WaitForExitReading(help, HelpTimeoutMs, &status, &said))
        said.clear();
    Stop(help);
    return said;
}

// Weston 10 names its backends by their modules and loads Xwayland with --xwayland;
// later ones name them x11, headless, ..., and take the renderer with --renderer. Each
// option is the form that the installed Weston's help lists.
std::vector<std::string> Command(const std::string& runtimeDir)
{
    const std::string help = Help();
    const auto lists = [&help](const char* option) { return help.find(option) != std::string::npos; };
    std::vector<std::string> command{FLOOD_WESTON};
    command.push_back(lists("x11-backend.so") ? "--backend=x11-backend.so" : "--backend=x11");
    command.push_back(lists("--renderer") ? "--renderer=pixman" : "--use-pixman");
    command.push_back(lists("--xwayland") ? "--xwayland" : "--modules=xwayland.so");
    command.insert(command.end(), {std::string("--socket=") + SocketName, "--width=" + std::to_string(OutputWidth),
                                   "--height=" + std::to_string(OutputHeight), "--idle-time=0", "--no-config",
                                   "--log=" + runtimeDir + "/" + LogName});
    return command;
}

// ---- start-up ----------------------------------------------------------------------
template <typename Ready>
bool PollUntil(Ready ready, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += PollMs) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The display that the log names for Xwayland; empty until it does.
std::string XwaylandDisplay(const std::string& log)
{
    const std::size_t at = log.find(XwaylandLine);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + std::string(XwaylandLine).size();
    const std::size_t end = log.find('\n', from);
    return end == std::string::npos ? "" : log.substr(from, end - from);
}

std::string Failed(Weston* weston, const std::string& what)
{
    const std::string log = Slurp(weston->runtimeDir + "/" + LogName) + Slurp(weston->runtimeDir + "/" + OutputName);
    StopWeston(weston);
    return what + "; Weston said:\n" + log;
}

}  // namespace

std::string StartWeston(Weston* weston)
{
    char folder[] = "/tmp/flood-weston-XXXXXX";  // short: a socket's path has 108 bytes
    if (mkdtemp(folder) == nullptr)
        return "could not make Weston's runtime folder";
    weston->runtimeDir = folder;
    weston->socket = SocketName;
    const std::filesystem::path plugins = weston->runtimeDir + "/" + PluginFolder;
    std::error_code failed;
    std::filesystem::create_directory(plugins, failed);
    if (CairoPlugin == nullptr || failed)
        return Failed(weston, "configure found no cairo plugin of the decoration library, or its folder could not be made");
    std::filesystem::create_symlink(CairoPlugin, plugins / std::filesystem::path(CairoPlugin).filename(), failed);
    if (failed)
        return Failed(weston, "could not offer the cairo plugin: " + failed.message());
    weston->process = Spawn(Command(weston->runtimeDir), {"XDG_RUNTIME_DIR=" + weston->runtimeDir},
                            Streams{Stream::File, Stream::File, weston->runtimeDir + "/" + OutputName});
    if (weston->process.pid <= 0)
        return Failed(weston, "could not start " FLOOD_WESTON " (" FLOOD_WESTON_REMEDY ")");
    const std::string socket = weston->runtimeDir + "/" + SocketName;
    const bool up = PollUntil(
        [&] {
            weston->xwayland = XwaylandDisplay(Slurp(weston->runtimeDir + "/" + LogName));
            return std::filesystem::exists(socket) && !weston->xwayland.empty();
        },
        StartTimeoutMs);
    if (!up)
        return Failed(weston, "Weston made no socket or no Xwayland display in time");
    weston->output = WaitForWindow(OutputWidth, OutputHeight, StartTimeoutMs);
    if (weston->output == 0)
        return Failed(weston, "Weston's output window did not appear");
    MovePointer(weston->output, ParkedX, ParkedY);
    return "";
}

void KillWeston(Weston* weston, int signal)
{
    if (weston->process.pid <= 0)
        return;
    kill(weston->process.pid, signal);
    int status = 0;
    WaitForExit(weston->process, EndTimeoutMs, &status);
}

void StopWeston(Weston* weston)
{
    StopGroup(weston->process);
    if (!weston->runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(weston->runtimeDir, ignored);
    }
    weston->runtimeDir.clear();
}

std::vector<std::string> SessionEnvironment(const Weston& weston)
{
    return {"XDG_RUNTIME_DIR=" + weston.runtimeDir, "WAYLAND_DISPLAY=" + weston.socket, "DISPLAY=" + weston.xwayland,
            "LIBDECOR_PLUGIN_DIR=" + weston.runtimeDir + "/" + PluginFolder};
}

Capture GrabDemo(const Weston& weston)
{
    return CutPicture(Grab(weston.output));
}

bool ClickClose(const Weston& weston)
{
    const Placed at = FindPicture(Grab(weston.output));
    if (!at.found)
        return false;
    ClickAt(weston.output, at.x + PictureWidth - CloseFromRight, at.y - CloseAbove);
    return PollUntil([&weston] { return GrabDemo(weston).w == 0; }, CloseWaitMs);
}
