/*
 * Turns the overlay area of a picture back into text: for each cell it tries the printable
 * characters in turn against the pixel tones the caller supplies, so it depends on no picture
 * format.
 */
#include "overlay_reader.h"

#include "sdltext.h"

bool InOverlay(int x, int y)
{
    return x >= OverlayLeft && x < OverlayLeft + OverlayColumns * OverlayCellW && y >= OverlayTop &&
           y < OverlayTop + OverlayLines * OverlayCellH;
}

static bool Matches(unsigned char code, int left, int top, const std::function<Tone(int, int)>& tone)
{
    for (int i = 0; i < OverlayCellH; ++i)
        for (int j = 0; j < OverlayCellW; ++j) {
            // Each font dot covers 2 x 2 pixels: cell pixel j = 7, i = 11 is judged by row 5,
            // column 3 of the glyph.
            const Tone want = TableCar[code][i / 2][j / 2] == '1' ? Tone::Ink : Tone::Background;
            if (tone(left + j, top + i) != want)
                return false;
        }
    return true;
}

std::vector<std::string> ReadOverlay(const std::function<Tone(int, int)>& tone)
{
    SDLTextInit();
    std::vector<std::string> lines;
    for (int k = 0; k < OverlayLines; ++k) {
        std::string line;
        for (int j = 0; j < OverlayColumns; ++j) {
            char read = '?';
            // The lowest matching code wins; codes whose table entry starts with a null are passed
            // over, except the blank.
            for (int code = ' '; code < 127 && read == '?'; ++code)
                if ((code == ' ' || TableCar[code][0][0] != '\0') &&
                    Matches(static_cast<unsigned char>(code), OverlayLeft + OverlayCellW * j,
                            OverlayTop + OverlayCellH * k, tone))
                    read = static_cast<char>(code);
            line += read;
        }
        lines.push_back(line);
    }
    return lines;
}
