/*
 * Runs sway as a child process in a runtime folder of its own and reads its output by running grim
 * as a client. StartSway writes the configuration, settles which user sway runs as, spawns it,
 * then polls for the socket and after that for a first capture, since grim needs the socket's name
 * to connect. The Sway struct carries the process, folder and socket name between these steps, and
 * StopSway undoes them.
 */
#include "sway.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef FLOOD_SWAY
#error "FLOOD_SWAY names the sway program"
#endif
#ifndef FLOOD_GRIM
#error "FLOOD_GRIM names the grim program"
#endif
#ifndef FLOOD_SETPRIV
#error "FLOOD_SETPRIV names the setpriv program"
#endif

namespace {

// ---- constants -------------------------------------------------------------------
constexpr const char* Unprivileged = "nobody";
constexpr const char* ConfigName = "config";
constexpr const char* LogName = "sway.log";
constexpr const char* ShotName = "output.ppm";
constexpr const char* SocketPrefix = "wayland-";
// One output, larger than the demo's window with sway's title bar, as a small desktop's;
// X clients find no Xwayland.
constexpr const char* Config = "output HEADLESS-1 mode 1024x768\n"
                               "xwayland disable\n";
constexpr int StartTimeoutMs = 20000;
constexpr int GrabTimeoutMs = 10000;
constexpr int PollMs = 50;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Reads the log before StopSway, which removes the folder that holds it.
std::string Failed(Sway* sway, const std::string& what)
{
    const std::string log = Slurp(sway->runtimeDir + "/" + LogName);
    StopSway(sway);
    return what + "; sway said:\n" + log;
}

// The socket that sway made in its runtime folder, named as it chose; empty until then.
std::string SocketName(const std::string& runtimeDir)
{
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and so an empty name.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir, failed)) {
        const std::string name = entry.path().filename().string();
        // The socket check passes over plain files with the same prefix, such as the lock file
        // that libwayland puts beside a socket.
        if (name.rfind(SocketPrefix, 0) == 0 && entry.is_socket(failed))
            return name;
    }
    return "";
}

// The command that runs sway as this process's user or, under root, as the unprivileged
// user, whose runtime folder it is then. Empty, with the reason in `error`, when the
// folder cannot be handed over.
std::vector<std::string> Command(const std::string& runtimeDir, std::string* error)
{
    const std::vector<std::string> sway{FLOOD_SWAY, "-c", runtimeDir + "/" + ConfigName};
    if (geteuid() != 0)
        return sway;
    const passwd* user = getpwnam(Unprivileged);
    if (user == nullptr) {
        *error = std::string("no user ") + Unprivileged + " to run sway as, which refuses root";
        return {};
    }
    // mkdtemp makes a folder that only its owner may enter, so sway could not reach its
    // configuration or create its socket there without this.
    for (const std::string& path : {runtimeDir, runtimeDir + "/" + ConfigName})
        if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
            *error = "could not hand " + path + " over to " + Unprivileged;
            return {};
        }
    // The "--" ends setpriv's own options, so that sway's -c is not taken for one of them.
    std::vector<std::string> dropped{FLOOD_SETPRIV, "--reuid=" + std::to_string(user->pw_uid),
                                     "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--"};
    dropped.insert(dropped.end(), sway.begin(), sway.end());
    return dropped;
}

// Adds up only the sleeps: 20000 / 50 allows 400 tries, and the time spent inside `ready` comes on
// top, which matters when each try runs grim.
template <typename Ready>
bool PollUntil(Ready ready)
{
    for (int waited = 0; waited < StartTimeoutMs; waited += PollMs) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

}  // namespace

std::string StartSway(Sway* sway)
{
    char folder[] = "/tmp/flood-sway-XXXXXX";  // short: a socket's path has 108 bytes
    if (mkdtemp(folder) == nullptr)
        return "could not make sway's runtime folder";
    sway->runtimeDir = folder;
    // The temporary stream is closed, and its text written out, at the end of this statement,
    // before sway starts and reads the file.
    std::ofstream(sway->runtimeDir + "/" + ConfigName) << Config;
    std::string error;
    const std::vector<std::string> command = Command(sway->runtimeDir, &error);
    if (command.empty())
        return Failed(sway, error);
    sway->process = Spawn(command,
                          {"XDG_RUNTIME_DIR=" + sway->runtimeDir, "HOME=" + sway->runtimeDir, "WLR_BACKENDS=headless",
                           "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "DISPLAY", "WAYLAND_DISPLAY"},
                          Streams{Stream::File, Stream::File, sway->runtimeDir + "/" + LogName});
    if (sway->process.pid <= 0)
        return Failed(sway, "could not start " FLOOD_SWAY " (" FLOOD_SWAY_REMEDY ")");
    // The condition also stores the name in sway->socket, which the capture below needs.
    if (!PollUntil([sway] { return !(sway->socket = SocketName(sway->runtimeDir)).empty(); }))
        return Failed(sway, "sway made no Wayland socket in time");
    if (!PollUntil([sway] { return GrabOutput(*sway).w > 0; }))
        return Failed(sway, "grim could not capture sway's output");
    return "";
}

void StopSway(Sway* sway)
{
    // The processes end first, so that sway does not use the folder while it is being removed.
    StopGroup(sway->process);
    // Empty when no folder was made or it is gone already, as when a test's TearDown follows a
    // failed start.
    if (!sway->runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(sway->runtimeDir, ignored);
    }
    sway->runtimeDir.clear();
}

std::vector<std::string> SwayClientEnvironment(const Sway& sway)
{
    return {"XDG_RUNTIME_DIR=" + sway.runtimeDir, "WAYLAND_DISPLAY=" + sway.socket, "DISPLAY"};
}

Capture GrabOutput(const Sway& sway)
{
    const std::string shot = sway.runtimeDir + "/" + ShotName;
    Child grim = Spawn({FLOOD_GRIM, "-t", "ppm", shot}, SwayClientEnvironment(sway));
    int status = 0;
    // When grim does not start, status keeps its 0, which would read as success; `ended` is
    // therefore tested first below.
    const bool ended = grim.pid > 0 && WaitForExit(grim, GrabTimeoutMs, &status);
    Stop(grim);
    // Every grab uses the same file name, so after a failure the file may still hold an earlier
    // picture and is not loaded.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return LoadPpm(shot);
}
