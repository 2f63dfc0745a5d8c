// overlay — the statistics text that every frame carries in the top-left corner.
//
//   OverlaySettings()       assigns Zone (x 1, y 1, w and h of Screen), Top (white) and
//                           Back (black); called once, right after the video mode is set.
//   DrawOverlay(start)      formats NbThread, MaxThread, NbBlock and the milliseconds
//                           since `start` (a ClockMs reading) into Text, then draws it
//                           white on black at scale 2 into Zone. The caller holds the
//                           surface lock where SDL_MUSTLOCK asks for it.
//
// The overlay is never erased: cells that a shorter text no longer reaches keep what
// was drawn there before.
#ifndef FLOOD_OVERLAY_H
#define FLOOD_OVERLAY_H

#include "sdltext.h"

// ---- constants -------------------------------------------------------------------
constexpr int TextSize = 1024;
constexpr float OverlayScale = 2.0f;

// ---- globals ---------------------------------------------------------------------
extern _rect Zone;
extern _color Top;
extern _color Back;
extern char Text[TextSize];

// ---- functions -------------------------------------------------------------------
void OverlaySettings();
void DrawOverlay(long long startInstant);

#endif
