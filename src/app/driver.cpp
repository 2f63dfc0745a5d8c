#include "driver.h"

#include "overlay.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// ---- constants -------------------------------------------------------------------
static constexpr Uint32 VideoFlags = SDL_DOUBLEBUF;
static constexpr int FramePauseMs = 1;
static constexpr int PollPauseMs = 10;

// ---- failures and the surface lock ---------------------------------------------------
// One line on standard error for a failed SDL call; false, for the caller to pass on.
static bool Report(const char* failed)
{
    std::fprintf(stderr, "flood: could not %s: %s\n", failed, SDL_GetError());
    return false;
}

static bool LockScreen()
{
    if (SDL_MUSTLOCK(Screen) && SDL_LockSurface(Screen) < 0)
        return Report("lock the screen surface");
    return true;
}

static void UnlockScreen()
{
    if (SDL_MUSTLOCK(Screen))
        SDL_UnlockSurface(Screen);
}

// ---- start-up --------------------------------------------------------------------
bool OpenScreen()
{
    if (!AskForFixedSize())
        return Report("open the window");
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return Report("open the window");
    std::atexit(SDL_Quit);
    if (!WindowShown())
        return Report("open the window");
    Screen = SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, VideoFlags);
    if (Screen == nullptr)
        return Report("open the window");
    // Once the window is open: the video library sets its own handlers while it opens.
    if (!WatchDisplay())
        return Report("watch the display");
    // Classic SDL 1.2 clears a new video surface to black; sdl12-compat leaves it as
    // malloc left it. Clearing once here gives every library the same black start.
    if (SDL_FillRect(Screen, nullptr, SDL_MapRGB(Screen->format, 0, 0, 0)) < 0)
        return Report("clear the window");
    OverlaySettings();
    return true;
}

bool StartFlood(long long* startInstant)
{
    ClearMatrice();
    if (!LockScreen())
        return false;
    SeedObstacles();
    _vecteur start;
    ChooseStart(&start);
    InitCounters();
    *startInstant = ClockMs();
    Propa(&start);
    UnlockScreen();
    return true;
}

bool StartUp(unsigned seed, long long* startInstant)
{
    std::srand(seed);
    return OpenScreen() && StartFlood(startInstant);
}

// ---- frame loop ------------------------------------------------------------------
int FrameLoop(long long startInstant)
{
    int frames = 0;
    int n = 0;
    do {
        n = BeginPass();
        if (!LockScreen())
            return FrameLoopFailed;
        PropaGeneration(n);
        DrawOverlay(startInstant);
        TempWait(FramePauseMs);
        UnlockScreen();
        CheckConnection();
        if (SDL_Flip(Screen) < 0)
            Report("show the frame");
        ++frames;
    } while (n != 0);
    return frames;
}

// ---- end phase -------------------------------------------------------------------
// A window that was covered, or minimised and restored, may have lost its picture:
// classic SDL 1.2 restores it itself, sdl12-compat asks for it with an expose event. The
// screen surface still holds the final frame, so showing it again restores the picture
// exactly; nothing is drawn.
static void ShowAgain()
{
    if (SDL_Flip(Screen) < 0)
        Report("show the frame");
}

void EndPhase()
{
    int quit = 0;
    SDL_Event event;
    while (quit == 0) {
        TempWait(PollPauseMs);
        // Before the library reads: its event loop may never return from a lost display.
        CheckConnection();
        bool exposed = false;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT)
                quit = 1;
            else if (event.type == SDL_VIDEOEXPOSE)
                exposed = true;
        }
        if (exposed && quit == 0)
            ShowAgain();
        CheckDisplay();
    }
    // The video library may report a lost display as a quit.
    CheckConnection();
}

int SDL_main(int argc, char* argv[])
{
    (void)argc;  // the demo takes no arguments
    (void)argv;
    long long startInstant = 0;
    if (!StartUp(static_cast<unsigned>(std::time(nullptr)), &startInstant))
        return EXIT_FAILURE;
    if (FrameLoop(startInstant) == FrameLoopFailed)
        return EXIT_FAILURE;
    EndPhase();
    return EXIT_SUCCESS;
}
