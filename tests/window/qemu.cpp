// An ARM build of the Linux program, run on the host under qemu-user: FLOOD_QEMU is the
// emulator of its architecture (qemu-aarch64, qemu-arm), which finds that architecture's
// loader and libraries through multiarch. Its time() is fixed through a shim built for
// the same architecture, which qemu's -E puts into the guest's environment alone: set in
// the test's environment, LD_PRELOAD would also reach the host's qemu, which cannot load
// an ARM library. LD_PRELOAD names the shim alone, found through LD_LIBRARY_PATH, since
// the loader cuts LD_PRELOAD at blanks, which a build folder's path may hold. What it
// shares with the Linux build run directly is in linux_program.cpp.
#include "target.h"

#include <filesystem>

#ifndef FLOOD_QEMU
#error "FLOOD_QEMU names the user-mode emulator of the program's architecture"
#endif
#ifndef FLOOD_BINARY
#error "FLOOD_BINARY names the ARM program under test"
#endif
#ifndef FLOOD_FIXED_TIME
#error "FLOOD_FIXED_TIME names the shim, built for the program's architecture, that fixes time()"
#endif
#ifndef FLOOD_EMULATION_SLOWDOWN
#error "FLOOD_EMULATION_SLOWDOWN says how much longer an emulated program may take than a native one"
#endif

namespace {

// ---- constants -------------------------------------------------------------------
// The native build's wait for the end after a close request, scaled for emulation.
constexpr int NativeCloseTimeoutMs = 5000;
constexpr int CloseTimeoutMs = NativeCloseTimeoutMs * FLOOD_EMULATION_SLOWDOWN;
// qemu's option that sets a variable in the guest's environment. It takes several at
// once, separated by commas, and the loader's LD_LIBRARY_PATH is a list separated by
// colons or semicolons, so the shim's folder must hold none of them.
constexpr const char* GuestEnvironment = "-E";
constexpr const char* Separators = ",:;";
// The video library draws the window through OpenGL where Mesa is installed for the
// guest's architecture, and Mesa's software rasteriser under emulation takes minutes a
// run: the guest draws with the video library's own software paths instead.
constexpr const char* SoftwareDrawing[] = {"SDL12COMPAT_OPENGL_SCALING=0", "SDL_FRAMEBUFFER_ACCELERATION=0",
                                           "SDL_RENDER_DRIVER=software"};

// ---- state -----------------------------------------------------------------------
const std::filesystem::path Shim = FLOOD_FIXED_TIME;

// ---- helpers ---------------------------------------------------------------------
// qemu with its own options, then the program and its arguments.
Child Start(const std::vector<std::string>& qemuOptions, const std::vector<std::string>& args,
           const std::vector<std::string>& env)
{
    std::vector<std::string> command{FLOOD_QEMU};
    for (const char* setting : SoftwareDrawing)
        command.insert(command.end(), {GuestEnvironment, setting});
    command.insert(command.end(), qemuOptions.begin(), qemuOptions.end());
    command.push_back(FLOOD_BINARY);
    command.insert(command.end(), args.begin(), args.end());
    return Spawn(command, env);
}

}  // namespace

std::string PrepareTarget()
{
    for (const char* built : {FLOOD_BINARY, FLOOD_FIXED_TIME})
        if (!std::filesystem::exists(built))
            return std::string("no ") + built +
                   " (the ARM build makes the shim; the host build unpacks the program from its package)";
    if (Shim.parent_path().string().find_first_of(Separators) != std::string::npos)
        return "the shim's folder holds one of \"" + std::string(Separators) +
               "\", at which qemu's -E or the loader would cut it: " + Shim.parent_path().string();
    return "";
}

void CleanUpTarget() {}

std::string TargetName()
{
    return FLOOD_QEMU " " FLOOD_BINARY;
}

Child Launch(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    return Start({}, args, env);
}

Child LaunchSeeded(unsigned seed, const std::vector<std::string>& env)
{
    return Start({GuestEnvironment, "LD_LIBRARY_PATH=" + Shim.parent_path().string(), GuestEnvironment,
                  "LD_PRELOAD=" + Shim.filename().string(), GuestEnvironment,
                  "FLOOD_TEST_TIME=" + std::to_string(seed)},
                 {}, env);
}

int ExitTimeoutMs()
{
    return CloseTimeoutMs;
}

int Slowdown()
{
    return FLOOD_EMULATION_SLOWDOWN;
}
