// Link-time wrappers (-Wl,--wrap) around the SDL calls the driver makes, so that a test
// can watch them and change what they do. With the spy reset, every call passes straight
// through, but SDL_Flip only counts (no window shows it; the dummy driver has none). The
// spy brings the time shim in too: time() answers KnownSeed (known_seed.h), the variable
// being sealed away, so a whole run floods a known grid.
#ifndef FLOOD_TESTS_SDL_SPY_H
#define FLOOD_TESTS_SDL_SPY_H

#include "known_seed.h"

#include <SDL.h>

#include <functional>

// What a scrambled video surface holds in every pixel: neither black, red, blue nor white.
constexpr Uint16 Garbage = 0x5AA5;
// Written to standard error when SDL_Quit has run and left the library shut down.
extern const char* const ShutDownMessage;
// The error a refused call reports.
extern const char* const Refusal;

struct SdlSpy {
    int lockCalls = 0;
    int unlockCalls = 0;
    int flipCalls = 0;
    int depth = 0;                    // locks held
    int refuseLock = 0;               // the lock call that fails; 0: none
    bool refuseFill = false;          // SDL_FillRect fails
    int refuseFlip = 0;               // the flip call that fails; 0: none
    bool flippedWhileLocked = false;
    bool needsLock = false;           // the video surface claims to need locking
    bool scramble = false;            // the new video surface starts as Garbage
    bool reportShutDown = false;      // SDL_Quit writes ShutDownMessage
    int scrambledPixels = 0;          // how many pixels the spy scrambled
    std::function<void()> onFlip;     // runs at every flip, before it is counted
};

extern SdlSpy Spy;
// Forgets every count and setting.
void ResetSpy();
// Queues a quit event, as closing the window does.
void PushQuit();

#endif
