/*
 * Compares a final frame with the replay of the same seed, first pixel by pixel outside the
 * overlay, then by the statistics that the overlay shows.
 */
#include "known_run.h"

#include "overlay_reader.h"
#include "target.h"

#include <gtest/gtest.h>

#include <string>

unsigned PocketSeed()
{
    return FirstPocketSeed(ReplaySeeded);
}

void ExpectTheEndOfTheReplay(const Capture& final, const Replay& want, unsigned seed)
{
    int wrong = 0;
    std::string first;
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            if (InOverlay(x, y))
                continue;
            // Replay stores its cells row by row, as y * 800 + x: pixel (3, 2) is entry 1603.
            const std::size_t i = static_cast<std::size_t>(y) * PictureWidth + x;
            const Ink expected = want.obstacle[i] ? Ink::Red : want.filled[i] ? Ink::Blue : Ink::Black;
            // The count goes on after the first mismatch, but only that one is named.
            if (Classify(final.At(x, y)) != expected && wrong++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrong, 0) << "pixels differ from the grid of seed " << seed << ", the first at " << first;

    const Statistics last = Parse(ReadText(final));
    EXPECT_EQ(last.frontier, 0);
    EXPECT_EQ(last.largest, want.largestGeneration);
    EXPECT_EQ(last.cases, want.region);
}
