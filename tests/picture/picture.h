// A picture of the whole demo, however it was captured (an X window, a page's canvas),
// and what the tests read from it: the colour of each pixel, the statistics overlay and
// the summary that the checks of a final frame read.
#ifndef FLOOD_HARNESS_PICTURE_H
#define FLOOD_HARNESS_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

constexpr int PictureWidth = 800;
constexpr int PictureHeight = 600;
constexpr int PictureObstacles = 160000;

struct Rgb {
    std::uint8_t r, g, b;
};

struct Capture {
    int w = 0;
    int h = 0;
    std::vector<Rgb> pixels;  // row by row
    const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

bool operator==(const Capture& a, const Capture& b);
void SavePpm(const Capture& capture, const std::string& path);
// A binary PPM of 8-bit components, as SavePpm and screen grabbers write it; an empty
// capture (w 0) when the file is no such picture.
Capture LoadPpm(const std::string& path);

// ---- colours -------------------------------------------------------------------------
enum class Ink { Red, Blue, Black, White, Other };

// The demo's four colours, each within what a 5-6-5 surface and the display make of it.
Ink Classify(const Rgb& p);

// ---- the overlay ---------------------------------------------------------------------
std::vector<std::string> ReadText(const Capture& c);

// The three values and the time as the overlay shows them; `read` is false when the
// picture holds no readable overlay.
struct Statistics {
    bool read = false;
    long long frontier = 0;
    long long largest = 0;
    long long cases = 0;
    long long ms = 0;
};

Statistics Parse(const std::vector<std::string>& lines);

// ---- the picture as a whole ----------------------------------------------------------
struct PictureSummary {
    int red = 0;
    int blue = 0;
    int hidden = 0;           // overlay-area pixels that are neither red nor blue
    int strange = 0;          // outside the overlay: neither red, blue nor black
    int whiteOnTheEdge = 0;   // pixel row 0 and column 0 are never written by text
    int blueComponents = 0;   // joined through the overlay, which may hide a path
    int openEdges = 0;        // blue pixels beside an unfilled black pixel outside the overlay
};

PictureSummary Summarise(const Capture& c);

// ---- the picture on a desktop ----------------------------------------------------------
// Where a capture of a whole desktop shows the demo's picture: the bounds of the red
// obstacles, which span the whole grid from the first frame on. `found` when they span
// exactly the 800 x 600 picture, unscaled; w is 0 when the capture holds no red at all.
struct Placed {
    bool found = false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
Placed FindPicture(const Capture& desktop);
// The demo's picture cut out of a capture of the desktop; an empty capture (w 0) where
// FindPicture finds none.
Capture CutPicture(const Capture& desktop);

#endif
