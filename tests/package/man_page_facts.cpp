// What the manual page has to document, as the program itself forms it, one fact a line:
//
//   message <line>   a line the driver prints on standard error when an SDL call that it
//                    checks fails, the SDL reason in it written {reason}; each failure is
//                    made for real (no video driver, or the SDL spy refusing the call)
//   overlay <line>   a line of the overlay's text, formed by DrawOverlay itself, its
//                    numbers written {queued}, {largest}, {filled} and {ms}
//
// Exits 1 after one line on standard error when a failure is not reported as one line
// or the overlay shows a number that is none of its four.
#include "driver.h"
#include "overlay.h"
#include "sdl_spy.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Queued = 4321;
constexpr int Largest = 98765;
constexpr int Filled = 307686;
constexpr long long ElapsedMs = 1234567;
const char* const Reason = "{reason}";
std::string ReasonGiven;  // SDL's error right after the failure, before SDL_Quit clears it

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "man_page_facts: %s\n", why.c_str());
    std::exit(EXIT_FAILURE);
}

void UseVideoDriver(const char* name)
{
    if (setenv("SDL_VIDEODRIVER", name, 1) != 0)
        Fail("could not set SDL_VIDEODRIVER");
}

// Runs `scenario` with standard error going to a file and returns what it wrote there.
std::string StandardErrorOf(bool (*scenario)())
{
    std::FILE* sink = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    if (sink == nullptr || saved < 0 || dup2(fileno(sink), STDERR_FILENO) < 0)
        Fail("could not redirect standard error");
    const bool reported = scenario();
    std::fflush(stderr);
    if (dup2(saved, STDERR_FILENO) < 0)
        Fail("could not restore standard error");
    close(saved);
    if (!reported)
        Fail("a failure made for the driver went through as a success");
    std::string said;
    std::rewind(sink);
    for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink))
        said += static_cast<char>(c);
    std::fclose(sink);
    return said;
}

// ---- the failures the driver reports ---------------------------------------------
bool Noted(bool failed)
{
    ReasonGiven = SDL_GetError();
    return failed;
}

bool NoVideoDriver()
{
    UseVideoDriver("nosuchdriver");
    return Noted(!OpenScreen());
}

bool ClearRefused()
{
    UseVideoDriver("dummy");
    Spy.refuseFill = true;
    const bool failed = Noted(!OpenScreen());
    SDL_Quit();
    return failed;
}

bool LockRefused()
{
    UseVideoDriver("dummy");
    Spy.needsLock = true;
    Spy.refuseLock = 1;
    long long startInstant = 0;
    const bool failed = OpenScreen() && Noted(!StartFlood(&startInstant));
    SDL_Quit();
    return failed;
}

// An empty queue: the frame loop shows one frame, whose flip is refused.
bool FlipRefused()
{
    UseVideoDriver("dummy");
    Spy.refuseFlip = 1;
    bool failed = false;
    if (OpenScreen()) {
        ClearMatrice();
        InitCounters();
        failed = Noted(FrameLoop(ClockMs()) != FrameLoopFailed && Spy.flipCalls == 1);
    }
    SDL_Quit();
    return failed;
}

// The one line `scenario` made the driver print, with SDL's reason replaced by Reason.
void PrintMessage(bool (*scenario)())
{
    ResetSpy();
    ReasonGiven.clear();
    std::string said = StandardErrorOf(scenario);
    const std::string& reason = ReasonGiven;
    const std::string ending = ": " + reason + "\n";
    if (reason.empty() || said.size() <= ending.size() || said.find('\n') != said.size() - 1 ||
        said.compare(said.size() - ending.size(), ending.size(), ending) != 0)
        Fail("expected one line ending in SDL's reason \"" + reason + "\", got \"" + said + "\"");
    said.resize(said.size() - ending.size());
    std::printf("message %s: %s\n", said.c_str(), Reason);
}

// ---- the overlay's lines ---------------------------------------------------------
// The token for a number the overlay shows; the time lies between the two readings.
std::string Token(long long value, long long earliestMs, long long latestMs)
{
    if (value == Queued)
        return "{queued}";
    if (value == Largest)
        return "{largest}";
    if (value == Filled)
        return "{filled}";
    if (value >= earliestMs && value <= latestMs)
        return "{ms}";
    Fail("the overlay shows " + std::to_string(value) + ", none of its numbers");
}

void PrintOverlay()
{
    Screen = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, 0, 0, 0, 0);
    if (Screen == nullptr)
        Fail(std::string("no off-screen surface: ") + SDL_GetError());
    OverlaySettings();
    NbThread = Queued;
    MaxThread = Largest;
    NbBlock = Filled;
    const long long startInstant = ClockMs() - ElapsedMs;
    DrawOverlay(startInstant);
    const long long latestMs = ClockMs() - startInstant;
    std::string line;
    for (const char* at = Text;; ++at) {
        if (std::isdigit(static_cast<unsigned char>(*at))) {
            char* end = nullptr;
            line += Token(std::strtoll(at, &end, 10), ElapsedMs, latestMs);
            at = end - 1;
        } else if (*at == '\n' || *at == '\0') {
            std::printf("overlay %s\n", line.c_str());
            line.clear();
            if (*at == '\0')
                break;
        } else {
            line += *at;
        }
    }
    SDL_FreeSurface(Screen);
    Screen = nullptr;
}

}  // namespace

int main()
{
    PrintMessage(NoVideoDriver);
    PrintMessage(ClearRefused);
    PrintMessage(LockRefused);
    PrintMessage(FlipRefused);
    PrintOverlay();
    return EXIT_SUCCESS;
}
