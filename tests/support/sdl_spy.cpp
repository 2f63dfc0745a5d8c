/*
 * Stands between the driver and SDL: wrapped calls land in the __wrap_ functions, which consult
 * and update the shared Spy, and the __real_ names lead on to SDL. Lock, unlock and flip calls
 * stop here and are only counted. A refused call sets Refusal as SDL's error and returns -1.
 */
#include "sdl_spy.h"

#include <cstdio>
#include <cstring>

SdlSpy Spy;
const char* const ShutDownMessage = "SDL_Quit ran and SDL is shut down";
const char* const Refusal = "refused by the test";

static Uint32 RealFlags = 0;

void ResetSpy()
{
    Spy = SdlSpy{};
}

void PushQuit()
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

static void Scramble(SDL_Surface* surface)
{
    for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes, so the row is found through a byte pointer before it is used as
        // 16-bit pixels.
        Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            row[x] = Garbage;
        Spy.scrambledPixels += surface->w;
    }
}

extern "C" {
SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int __real_SDL_LockSurface(SDL_Surface* surface);
void __real_SDL_UnlockSurface(SDL_Surface* surface);
int __real_SDL_FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 colour);
void __real_SDL_Quit();

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    SDL_Surface* surface = __real_SDL_SetVideoMode(width, height, bpp, flags);
    if (surface == nullptr)
        return surface;
    // Takes the real lock, so that the spy's own locking does not show in lockCalls or depth.
    if (Spy.scramble && __real_SDL_LockSurface(surface) == 0) {
        Scramble(surface);
        __real_SDL_UnlockSurface(surface);
    }
    // SDL_HWSURFACE makes SDL_MUSTLOCK true for the surface, so the driver has to lock it.
    if (Spy.needsLock) {
        RealFlags = surface->flags;
        surface->flags |= SDL_HWSURFACE;
    }
    return surface;
}

int __wrap_SDL_LockSurface(SDL_Surface* surface)
{
    // The first call counts as 1, so a refuseLock of 0 matches none. A refused lock leaves depth
    // alone, as nothing is held.
    if (++Spy.lockCalls == Spy.refuseLock) {
        if (Spy.needsLock)
            surface->flags = RealFlags;  // SDL shuts down with the flags it gave
        SDL_SetError("%s", Refusal);
        return -1;
    }
    ++Spy.depth;
    return 0;
}

void __wrap_SDL_UnlockSurface(SDL_Surface*)
{
    ++Spy.unlockCalls;
    --Spy.depth;
}

int __wrap_SDL_FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 colour)
{
    if (Spy.refuseFill) {
        SDL_SetError("%s", Refusal);
        return -1;
    }
    return __real_SDL_FillRect(surface, rect, colour);
}

int __wrap_SDL_Flip(SDL_Surface*)
{
    // During the first flip the callback still reads flipCalls as 0, and a refuseFlip that it sets
    // can apply to this same flip.
    if (Spy.onFlip)
        Spy.onFlip();
    ++Spy.flipCalls;
    Spy.flippedWhileLocked = Spy.flippedWhileLocked || Spy.depth != 0;
    if (Spy.flipCalls == Spy.refuseFlip) {
        SDL_SetError("%s", Refusal);
        return -1;
    }
    return 0;
}

void __wrap_SDL_Quit()
{
    __real_SDL_Quit();
    if (Spy.reportShutDown && SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        std::fprintf(stderr, "%s\n", ShutDownMessage);
}
}
