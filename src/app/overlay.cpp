/*
 * Turns the flood's counters and the elapsed time into text drawn over the frame, using the area
 * and colours that OverlaySettings must have stored first.
 */
#include "overlay.h"

#include "flood.h"

#include <cstdio>

// ---- constants -------------------------------------------------------------------
static constexpr int ZoneX = 1;
static constexpr int ZoneY = 1;
static constexpr _color White{255, 255, 255};
static constexpr _color Black{0, 0, 0};
static const char* const StatisticsFormat = "Thread:%i (%i) \nCases :%i\nTime  :%i ms";

// ---- globals ---------------------------------------------------------------------
_rect Zone;
_color Top;
_color Back;
char Text[TextSize];

// ---- functions -------------------------------------------------------------------
void OverlaySettings()
{
    Zone = {ZoneX, ZoneY, Screen->w, Screen->h};
    Top = White;
    Back = Black;
}

void DrawOverlay(long long startInstant)
{
    const int elapsedMs = static_cast<int>(ClockMs() - startInstant);
    // Drawn after the pass, so NbThread is already the next generation's size, which MaxThread
    // takes in only at the next BeginPass.
    std::snprintf(Text, sizeof Text, StatisticsFormat, NbThread, MaxThread, NbBlock, elapsedMs);
    SDLText(Screen, Text, Zone, OverlayScale, Top, Back);
}
