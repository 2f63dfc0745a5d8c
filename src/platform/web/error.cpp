/*
 * Keeps a single failure reason in a static buffer: each new one overwrites the last, and text
 * past 255 characters is cut off.
 */
#include "web.h"

#include <cstdarg>
#include <cstdio>

static constexpr int ErrorSize = 256;

// The reason of the last failure.
static char ErrorText[ErrorSize];

void SDL_SetError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(ErrorText, sizeof ErrorText, fmt, args);
    va_end(args);
}

const char* SDL_GetError()
{
    return ErrorText;
}
