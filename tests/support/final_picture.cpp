/*
 * Checks a captured final frame twice: by the pixel counts that Summarise gives, then by the
 * statistics read back from the overlay's text, which must agree with those counts. The size is
 * asserted first, since a failed ASSERT returns before the pixels are judged.
 */
#include "final_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void ExpectFinalPicture(const Capture& final)
{
    ASSERT_EQ(final.w, PictureWidth) << "the flood did not settle";
    ASSERT_EQ(final.h, PictureHeight);
    const PictureSummary p = Summarise(final);
    EXPECT_EQ(p.strange, 0) << "pixels of an unexpected colour";
    EXPECT_EQ(p.whiteOnTheEdge, 0);
    EXPECT_EQ(p.blueComponents, p.blue > 0 ? 1 : 0);  // a pocket may lie wholly under the text
    EXPECT_EQ(p.openEdges, 0) << "the blue region touches unfilled cells";
    // Obstacles that do not show must lie under the overlay and cannot be filled cells: with 10 of
    // them among 300 hidden pixels, at most 290 hidden cells are filled.
    const int hiddenObstacles = PictureObstacles - p.red;
    EXPECT_GE(hiddenObstacles, 0);
    EXPECT_LE(hiddenObstacles, p.hidden);

    const std::vector<std::string> lines = ReadText(final);
    const Statistics last = Parse(lines);
    ASSERT_TRUE(last.read) << "unreadable overlay:\n" << lines[0] << "\n" << lines[1] << "\n" << lines[2];
    EXPECT_EQ(last.frontier, 0);
    // Cells under the overlay are filled but show the text instead.
    EXPECT_GE(last.cases, p.blue);
    EXPECT_LE(last.cases, p.blue + p.hidden - hiddenObstacles);
    if (::testing::Test::HasFailure())
        SavePpm(final, ::testing::TempDir() + "flood-final.ppm");
}
