// The plainest SDL 1.2 program that keeps a window and polls for its close every 10 ms:
// the baseline of end_phase_bench. It says "ready" on standard output once its window is
// open.
#include <SDL.h>

#include <cstdio>

namespace {
constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Depth = 16;
constexpr Uint32 PollMs = 10;
}  // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || SDL_SetVideoMode(Width, Height, Depth, SDL_DOUBLEBUF) == nullptr) {
        std::fprintf(stderr, "poll_loop: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (bool quit = false; !quit;) {
        SDL_Delay(PollMs);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            quit = quit || event.type == SDL_QUIT;
    }
    SDL_Quit();
    return 0;
}
