#include "web.h"

// The page being left is the only event; a poll without a record only peeks at it.
int SDL_PollEvent(SDL_Event* event)
{
    const bool take = event != nullptr;
    if (PageTakeQuit(take ? 1 : 0) == 0)
        return 0;
    if (take) {
        *event = SDL_Event{};
        event->type = SDL_QUIT;
    }
    return 1;
}
