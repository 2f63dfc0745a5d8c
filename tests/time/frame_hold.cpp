// Preloaded into the demo by scripts/screenshot.sh, so that the script can grab chosen
// frames exactly as the demo showed them. After every FLOOD_HOLD_EVERY-th flip (the first
// flip included) and once more when the demo first reads events, which it does only
// after its last frame, the demo writes "frame N" or "final N" to the FLOOD_HOLD_ANNOUNCE
// fifo and waits for a line on the FLOOD_HOLD_REPLY fifo: the picture cannot change while
// the script grabs it. The demo's own readings of the monotonic clock leave out the time
// spent waiting, so the overlay's time reads as in a run that nobody held up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <link.h>

struct SDL_Surface;
union SDL_Event;

namespace {

constexpr long long NsPerSecond = 1000000000;

using FlipFunction = int (*)(SDL_Surface*);
using PollFunction = int (*)(SDL_Event*);
using ClockFunction = int (*)(clockid_t, timespec*);

ClockFunction RealClock()
{
    static const auto real = reinterpret_cast<ClockFunction>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

long long MonotonicNs()
{
    timespec now{};
    RealClock()(CLOCK_MONOTONIC, &now);
    return now.tv_sec * NsPerSecond + now.tv_nsec;
}

// Written and read only on the thread that runs the demo's own code, the one held: none
// of its readings of the clock falls inside a wait and sees the time go back once the
// wait is taken out.
long long HeldNs = 0;
int Frames = 0;

struct Range {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

// The executable's code, the first object that dl_iterate_phdr reports. Only calls from
// there see the adjusted clock: the libraries' threads (a software renderer's, say) keep
// the real one, which their timed waits compare with.
Range DemoCode()
{
    static const Range code = [] {
        Range range;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                auto* found = static_cast<Range*>(data);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
                        found->from = info->dlpi_addr + segment.p_vaddr;
                        found->to = found->from + segment.p_memsz;
                    }
                }
                return 1;
            },
            &range);
        return range;
    }();
    return code;
}

// Announces the current frame and waits for the reply. Without the fifos (the demo run by
// hand, say) nothing is held.
void Hold(const char* kind)
{
    static FILE* announce = nullptr;
    static FILE* reply = nullptr;
    if (announce == nullptr) {
        const char* to = std::getenv("FLOOD_HOLD_ANNOUNCE");
        const char* from = std::getenv("FLOOD_HOLD_REPLY");
        if (to == nullptr || from == nullptr)
            return;
        announce = std::fopen(to, "w");
        reply = std::fopen(from, "r");
        if (announce == nullptr || reply == nullptr)
            std::abort();
    }
    const long long from = MonotonicNs();
    std::fprintf(announce, "%s %d\n", kind, Frames);
    std::fflush(announce);
    int c = 0;
    while ((c = std::fgetc(reply)) != '\n' && c != EOF) {
    }
    HeldNs += MonotonicNs() - from;
}

int Every()
{
    static const int every = [] {
        const char* text = std::getenv("FLOOD_HOLD_EVERY");
        return text != nullptr ? std::atoi(text) : 0;
    }();
    return every;
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    static const auto real = reinterpret_cast<FlipFunction>(dlsym(RTLD_NEXT, "SDL_Flip"));
    const int result = real(screen);
    ++Frames;
    if (Every() > 0 && (Frames - 1) % Every() == 0)
        Hold("frame");
    return result;
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    static const auto real = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static bool finalHeld = false;
    if (!finalHeld && Frames > 0) {
        finalHeld = true;
        Hold("final");
    }
    return real(event);
}

extern "C" int clock_gettime(clockid_t clock, timespec* now)
{
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const int result = RealClock()(clock, now);
    const Range demo = DemoCode();
    if (result == 0 && clock == CLOCK_MONOTONIC && caller >= demo.from && caller < demo.to && HeldNs > 0) {
        const long long ns = now->tv_sec * NsPerSecond + now->tv_nsec - HeldNs;
        now->tv_sec = static_cast<time_t>(ns / NsPerSecond);
        now->tv_nsec = static_cast<long>(ns % NsPerSecond);
    }
    return result;
}
