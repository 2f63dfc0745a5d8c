// Text drawn into small 16-bit surfaces, compared pixel by pixel with what the layout
// and sampling rules give.
#include "canvas.h"
#include "sdltext.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Ink and block background. In the 5-6-5 layout they become 0xFFE0 and 0x001F, so a pixel tells
// which of the two was painted.
const _color Top{255, 255, 0};
const _color Back{0, 0, 255};

Uint16 Value(const Canvas& c, _color colour)
{
    return Mapped(c.surface, colour.r, colour.g, colour.b);
}

// Takes the text by value, so that callers can pass literals while SDLText gets a mutable buffer.
void Draw(Canvas& c, std::string text, _rect area, float scale)
{
    SDLText(c.surface, text.data(), area, scale, Top, Back);
}

// ---- glyph sampling ----------------------------------------------------------------
// An undefined code carries a scrambled glyph of the test's own: SDLTextCarac does not
// rebuild the table, and every row and column of this glyph differs from the others.
constexpr unsigned char Probe = 200;
const char* const ProbeRows[GlyphRows] = {"100000", "010001", "111000", "001101", "000111",
                                          "110011", "101010", "011110", "100101"};

// A scale and the sampling expected of it. The lengths of `rows` and `columns` are also the
// block's height and width in pixels, so empty lists mean that nothing is drawn.
struct Sampling {
    const char* name;
    float scale;
    std::vector<int> rows;     // glyph row sampled by pixel row i of the block
    std::vector<int> columns;  // glyph column sampled by pixel column j
};

// GoogleTest finds this function by the argument's type and prints the case's name in place of the
// object's bytes.
void PrintTo(const Sampling& s, std::ostream* out)
{
    *out << s.name;
}

class GlyphBlock : public ::testing::TestWithParam<Sampling> {};

// Draws the probe at (3, 2) and checks the whole canvas: a pixel inside the block must have the
// colour of the glyph cell it samples, and one outside must be untouched.
TEST_P(GlyphBlock, SamplesTheGlyphAndPaintsTheWholeBlock)
{
    const Sampling& s = GetParam();
    // Each case writes the probe anew, because the end of the test wipes it. A row takes seven
    // bytes with its terminator.
    for (int row = 0; row < GlyphRows; ++row)
        std::strcpy(TableCar[Probe][row], ProbeRows[row]);
    Canvas c(40, 40);
    const int x = 3;
    const int y = 2;
    SDLTextCarac(c.surface, static_cast<char>(Probe), x, y, s.scale, Top, Back);

    const int blockH = static_cast<int>(s.rows.size());
    const int blockW = static_cast<int>(s.columns.size());
    for (int py = 0; py < c.h; ++py)
        for (int px = 0; px < c.w; ++px) {
            const int i = py - y;
            const int j = px - x;
            Uint16 want = Canvas::Untouched;
            if (i >= 0 && i < blockH && j >= 0 && j < blockW)
                want = Value(c, ProbeRows[s.rows[i]][s.columns[j]] == '1' ? Top : Back);
            ASSERT_EQ(c.At(px, py), want) << "pixel (" << px << "," << py << ")"
                                          << Art(c, Value(c, Top), Value(c, Back));
        }
    // TableCar is shared by the whole program, so the code goes back to having no glyph.
    std::memset(TableCar[Probe], 0, sizeof TableCar[Probe]);
}

// Pixel row i samples glyph row i / scale, rounded down, and the block ends where that would reach
// 9. At 1.5, i = 4 gives 2.67 and so row 2, i = 13 gives 8.67 and so row 8, and i = 14 gives 9.33,
// so the block has 14 rows. Columns follow the same rule with a limit of 6. At 0.5 every second
// glyph row and column is skipped.
INSTANTIATE_TEST_SUITE_P(
    Scales, GlyphBlock,
    ::testing::Values(
        Sampling{"One", 1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5}},
        Sampling{"Two", 2.0f, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        Sampling{"OneAndAHalf", 1.5f, {0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8}, {0, 0, 1, 2, 2, 3, 4, 4, 5}},
        Sampling{"Half", 0.5f, {0, 2, 4, 6, 8}, {0, 2, 4}},
        // 6 / 1.2f is just under 5: single precision would round the quotient up.
        Sampling{"OnePointTwo", 1.2f, {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8}, {0, 0, 1, 2, 3, 4, 4, 5}},
        Sampling{"ZeroDrawsNothing", 0.0f, {}, {}}, Sampling{"NegativeDrawsNothing", -2.0f, {}, {}}),
    [](const ::testing::TestParamInfo<Sampling>& info) { return std::string(info.param.name); });

// ---- layout --------------------------------------------------------------------------
struct Placed {
    char c;
    // Counted in cells, not pixels: the test multiplies by the pitch and adds the area's corner.
    int column;
    int row;
};

// A text with its area and scale, and the characters that must appear. One that is left out of
// `cells`, for example past the last row, must leave no trace in the picture.
struct Layout {
    const char* name;
    std::string text;
    _rect area;
    float scale;
    std::vector<Placed> cells;  // in drawing order
};

void PrintTo(const Layout& l, std::ostream* out)
{
    *out << l.name;
}

class TextLayout : public ::testing::TestWithParam<Layout> {};

// The expected picture is the listed characters drawn one by one at their cells.
TEST_P(TextLayout, PlacesEveryCharacterInItsCell)
{
    const Layout& l = GetParam();
    Canvas got(64, 48);
    Canvas want(64, 48);
    // Comes before the loop below because SDLText rebuilds the glyph table, which SDLTextCarac
    // uses as it finds it.
    Draw(got, l.text, l.area, l.scale);
    // The product is computed in double and cut to a whole number: at 1.5 the column pitch is 9
    // and the line pitch 13, from 13.5.
    const int columnPitch = static_cast<int>(6.0 * l.scale);
    const int linePitch = static_cast<int>(9.0 * l.scale);
    // The order of `cells` counts where blocks overlap, since the later character paints over the
    // earlier one.
    for (const Placed& p : l.cells)
        SDLTextCarac(want.surface, p.c, l.area.x + p.column * columnPitch, l.area.y + p.row * linePitch, l.scale,
                     Top, Back);
    EXPECT_TRUE(SamePixels(got, want)) << "drawn:" << Art(got, Value(got, Top), Value(got, Back)) << "expected:"
                                       << Art(want, Value(want, Top), Value(want, Back));
}

// A cell is used while its offset from the area's corner does not exceed the area's size, so a
// block may stick out. In a width of 12 the offsets 0, 6 and 12 hold A, B and C, and D at 18
// wraps. A height of 9 likewise allows the row offsets 0 and 9, a height of 8 only 0, and the text
// ends after the last allowed row. A line feed that follows a full row breaks it once, not twice.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayout,
    ::testing::Values(
        Layout{"TwoLines", "AB\nCD", {1, 1, 100, 100}, 1.0f, {{'A', 0, 0}, {'B', 1, 0}, {'C', 0, 1}, {'D', 1, 1}}},
        Layout{"LeadingLineFeed", "\nA", {1, 1, 100, 100}, 1.0f, {{'A', 0, 1}}},
        Layout{"DoubleLineFeed", "A\n\nB", {1, 1, 100, 100}, 1.0f, {{'A', 0, 0}, {'B', 0, 2}}},
        Layout{"TrailingLineFeed", "A\n", {1, 1, 100, 100}, 1.0f, {{'A', 0, 0}}},
        Layout{"OnlyLineFeeds", "\n\n\n", {1, 1, 100, 100}, 1.0f, {}},
        Layout{"FullRowWraps", "ABCD", {1, 1, 12, 100}, 1.0f, {{'A', 0, 0}, {'B', 1, 0}, {'C', 2, 0}, {'D', 0, 1}}},
        Layout{"LineFeedAtAFullRowBreaksOnce", "ABC\nD", {1, 1, 12, 100}, 1.0f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 2, 0}, {'D', 0, 1}}},
        Layout{"TwoLineFeedsAtAFullRow", "ABC\n\nD", {1, 1, 12, 100}, 1.0f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 2, 0}, {'D', 0, 2}}},
        Layout{"NarrowerThanACell", "ABC", {1, 1, 5, 100}, 1.0f, {{'A', 0, 0}, {'B', 0, 1}, {'C', 0, 2}}},
        Layout{"ZeroWidth", "AB", {1, 1, 0, 100}, 1.0f, {{'A', 0, 0}, {'B', 0, 1}}},
        Layout{"LowerThanARow", "AB\nC", {1, 1, 100, 8}, 1.0f, {{'A', 0, 0}, {'B', 1, 0}}},
        Layout{"NarrowAndLow", "ABC", {1, 1, 0, 0}, 1.0f, {{'A', 0, 0}}},
        Layout{"FullRowAtTheLastRowEnds", "ABCDEFG", {1, 1, 12, 9}, 1.0f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 2, 0}, {'D', 0, 1}, {'E', 1, 1}, {'F', 2, 1}}},
        Layout{"LineFeedAtTheLastRowEnds", "A\nB\nC", {1, 1, 100, 9}, 1.0f, {{'A', 0, 0}, {'B', 0, 1}}},
        // A negative width makes every character break its row, the first included.
        Layout{"NegativeWidth", "AB", {1, 1, -12, 100}, 1.0f, {{'A', 0, 1}, {'B', 0, 2}}},
        Layout{"ScaleTwo", "Ab\n1", {1, 1, 100, 100}, 2.0f, {{'A', 0, 0}, {'b', 1, 0}, {'1', 0, 1}}},
        // Blocks of 9 x 14 on a 9 x 13 grid: the lower row paints over the upper's last pixel row.
        Layout{"OneAndAHalfOverlaps", "AB\nCD", {1, 1, 100, 100}, 1.5f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 0, 1}, {'D', 1, 1}}},
        // 6 x s is just under 7 in double precision; single precision would give 7.
        Layout{"PitchJustBelowAWholeNumber", "AB\nC", {1, 1, 100, 100}, 0x1.2aaaaap+0f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 0, 1}}},
        Layout{"AtTheSurfaceCorner", "AB", {0, 0, 100, 100}, 1.0f, {{'A', 0, 0}, {'B', 1, 0}}},
        Layout{"PartlyAboveAndLeft", "AB\nCD", {-4, -5, 100, 100}, 1.0f,
               {{'A', 0, 0}, {'B', 1, 0}, {'C', 0, 1}, {'D', 1, 1}}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(Text, OneAndAHalfLetsTheLowerRowOwnTheSharedPixelRow)
{
    Canvas c(30, 40);
    Draw(c, "g\nA", {1, 1, 100, 100}, 1.5f);
    // Row 1 + 13 is the g block's last pixel row and the A block's first: A's row 0.
    SDLTextInit();
    // The A block is 9 pixels wide at this scale; j = 4 samples glyph column 2, from 2.67.
    for (int j = 0; j < 9; ++j) {
        const bool ink = TableCar['A'][0][static_cast<int>(j / 1.5)] == '1';
        EXPECT_EQ(c.At(1 + j, 14), Value(c, ink ? Top : Back)) << "column " << j;
    }
}

struct Clip {
    int x;
    int y;
    bool written;
};

// On this 20 x 15 canvas x may run from 1 to 19 and y from 1 to 14. Row 0 and column 0 are refused
// like the points beyond the surface, and so are the extreme integers.
TEST(TextPoint, WritesOnlyStrictlyInsideTheSurface)
{
    const Clip cases[] = {{1, 1, true},   {19, 14, true},  {0, 5, false},  {5, 0, false},  {0, 0, false},
                          {20, 5, false}, {5, 15, false},  {-1, 5, false}, {5, -1, false}, {19, 1, true},
                          {-2147483647 - 1, 3, false},     {3, 2147483647, false}};
    for (const Clip& clip : cases) {
        Canvas c(20, 15);
        // Colour components are taken modulo 256: 300 becomes 44 and -1 becomes 255, as expected
        // below.
        SDLTextPoint(c.surface, clip.x, clip.y, {300, 0, -1});
        // Scans all pixels, so that a refused point that lands somewhere else on the canvas is
        // noticed too.
        const bool any = [&c] {
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.At(x, y) != Canvas::Untouched)
                        return true;
            return false;
        }();
        EXPECT_EQ(any, clip.written) << "(" << clip.x << "," << clip.y << ")";
        if (clip.written) {
            EXPECT_EQ(c.At(clip.x, clip.y), Mapped(c.surface, 44, 0, 255)) << "(" << clip.x << "," << clip.y << ")";
        }
        EXPECT_EQ(c.GuardDamage(), "");
    }
}

// From the corner (0, 0) a block at scale 2 covers x 0 to 11 and y 0 to 17. Its first pixel row
// and column are cut off, not shifted inwards, and the check of (1, 1) makes sure that the rest
// was drawn.
TEST(Text, NeverWritesPixelColumnZeroOrRowZero)
{
    Canvas c(20, 20);
    Draw(c, "W", {0, 0, 100, 100}, 2.0f);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c.At(0, i), Canvas::Untouched) << "column 0, row " << i;
        EXPECT_EQ(c.At(i, 0), Canvas::Untouched) << "row 0, column " << i;
    }
    EXPECT_NE(c.At(1, 1), Canvas::Untouched);
    EXPECT_EQ(c.GuardDamage(), "");
}

// The eight characters form one band of 48 x 9 pixels from (1, 1), so x = 49 is the first pixel
// past it. Codes 0x80 and 0xff are negative where char is signed, and must still count as
// characters without a glyph.
TEST(Text, CharactersWithoutAGlyphDrawBackgroundBlocks)
{
    Canvas c(64, 20);
    const std::string text = "\x80\xff!%?=\x7f ";
    Draw(c, text, {1, 1, 100, 100}, 1.0f);
    const int cells = static_cast<int>(text.size());
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 1 + 6 * cells; ++x)
            ASSERT_EQ(c.At(x, y), Value(c, Back)) << "pixel (" << x << "," << y << ")";
    EXPECT_EQ(c.At(1 + 6 * cells, 1), Canvas::Untouched);
}

TEST(Text, TakesColourComponentsModulo256)
{
    Canvas c(20, 20);
    std::string text = "I";
    // Modulo 256 the ink is (0, 44, 255) and the background (0, 255, 44).
    SDLText(c.surface, text.data(), {1, 1, 100, 100}, 1.0f, {256, 300, -1}, {-256, 511, 44 + 256});
    EXPECT_EQ(c.At(1 + 2, 1), Mapped(c.surface, 0, 44, 255));  // ink: row 0 of I is 011100
    EXPECT_EQ(c.At(1, 1), Mapped(c.surface, 0, 255, 44));
}

// The table is zeroed first, so the glyph row of 'A' can only come from this call, although it has
// no character to draw.
TEST(Text, AnEmptyTextDrawsNothingButRebuildsTheTable)
{
    Canvas c(20, 20);
    std::memset(TableCar, 0, sizeof TableCar);
    Draw(c, "", {1, 1, 100, 100}, 2.0f);
    EXPECT_STREQ(TableCar['A'][4], "111110");
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            ASSERT_EQ(c.At(x, y), Canvas::Untouched);
}

// The column pitch is 6 x scale cut to a whole number: 0.1 gives 0.6 and so 0, with which a row
// would never advance. Such scales draw nothing, and neither do negative ones, NaN or negative
// infinity.
TEST(Text, AScaleWithoutAWholeColumnPitchDrawsNothingButRebuildsTheTable)
{
    // nextafter gives the largest float below 1/6, the last scale whose pitch is still 0.
    const float scales[] = {0.0f, -1.0f, 0.1f, std::nextafter(1.0f / 6, 0.0f), std::nanf(""),
                            -std::numeric_limits<float>::infinity()};
    for (const float scale : scales) {
        Canvas c(20, 20);
        std::memset(TableCar, 0, sizeof TableCar);
        Draw(c, "AB\nC", {1, 1, 100, 100}, scale);
        EXPECT_STREQ(TableCar['A'][4], "111110") << "scale " << scale;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(c.At(x, y), Canvas::Untouched) << "scale " << scale;
    }
    // The other side of that limit: as a float 1/6 is rounded up, so the product in double is just
    // above 1.
    Canvas c(20, 20);
    Draw(c, "A", {1, 1, 100, 100}, 1.0f / 6);  // 6 x s just reaches one pixel
    EXPECT_NE(c.At(1, 1), Canvas::Untouched);
}

// At these scales the first block covers the whole canvas, and a pixel's offset divided by the
// scale always falls in glyph cell (0, 0). For 'A' that corner is background, so Back is expected
// everywhere except in row 0 and column 0.
TEST(Text, AHugeScaleFillsTheSurfaceWithTheCornerSample)
{
    const float scales[] = {1e6f, 1e30f, std::numeric_limits<float>::infinity()};
    for (const float scale : scales) {
        Canvas c(30, 20);
        // With this area, x + w would already overflow an int, and at the larger scales the pitch
        // does not fit one either.
        Draw(c, "AB\nC", {1, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}, scale);
        for (int y = 1; y < c.h; ++y)
            for (int x = 1; x < c.w; ++x)
                ASSERT_EQ(c.At(x, y), Value(c, Back)) << "scale " << scale << " pixel (" << x << "," << y << ")";
        EXPECT_EQ(c.GuardDamage(), "");
    }
}

// ---- the overlay's geometry ------------------------------------------------------------
TEST(Text, FillsTheWindowAtScaleTwoWithClippedLastColumnAndRow)
{
    ScopedScreen screen;
    std::string text;
    // A row holds 67 characters, as the last offset, 66 * 12 = 792, is within 800, and there are
    // 34 rows, as 33 * 18 = 594 is within 600. The five characters beyond them must not be drawn.
    for (int i = 0; i < 67 * 34 + 5; ++i)
        text += static_cast<char>('0' + i % 75);  // digits, punctuation, capitals, lower case
    // Text never reaches row 0 and column 0, so they keep this 0, which the loop below expects
    // there.
    std::memset(Screen->pixels, 0, static_cast<std::size_t>(Screen->pitch) * Screen->h);
    SDLText(Screen, text.data(), {1, 1, ScreenWidth, ScreenHeight}, 2.0f, Top, Back);

    // The expected pixels are read straight from the table, which is filled anew so that they do
    // not depend on what the draw left in it.
    SDLTextInit();
    const Uint16 top = Mapped(Screen, Top.r, Top.g, Top.b);
    const Uint16 back = Mapped(Screen, Back.r, Back.g, Back.b);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            Uint16 want = 0;
            if (x > 0 && y > 0) {
                // Undoes the layout: pixel (14, 20) has the offsets 13 and 19, so it lies in
                // column 1 of row 1, character 68, and samples glyph cell (0, 0). The window's
                // edge leaves 7 of the last column's 12 pixels and 5 of the last row's 18.
                const int column = (x - 1) / 12;
                const int row = (y - 1) / 18;
                const auto c = static_cast<unsigned char>(text[row * 67 + column]);
                want = TableCar[c][(y - 1) % 18 / 2][(x - 1) % 12 / 2] == '1' ? top : back;
            }
            ASSERT_EQ(PixelValue(Screen, x, y), want) << "pixel (" << x << "," << y << ")";
        }
}

// ---- robustness ----------------------------------------------------------------------------
int AnyInt(std::mt19937& random)
{
    const int extremes[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1, 1,
                            std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - 1};
    // A quarter of the calls give an extreme, a quarter any 32-bit pattern, and half a number from
    // -40 to 79, which lies on or near the small canvas.
    switch (random() % 4) {
    case 0:
        return extremes[random() % std::size(extremes)];
    case 1:
        return static_cast<int>(random());
    default:
        return static_cast<int>(random() % 120) - 40;
    }
}

// One scale in three is a special value, among them the limit of 1/6, infinity and NaN. The others
// are spread from -2 to 24, so that some draw nothing and some give blocks larger than the canvas.
float AnyScale(std::mt19937& random)
{
    const float specials[] = {1.0f / 6, 0.0f, -0.0f, 1e-30f, 1e30f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                              1.5f, 2.0f, 0.17f, 7.3f};
    if (random() % 3 == 0)
        return specials[random() % std::size(specials)];
    return std::uniform_real_distribution<float>(-2.0f, 24.0f)(random);
}

// Draws random texts, areas, scales and colours on one canvas and checks after each that nothing
// around the pixels, nor row 0 or column 0, was written. The canvas is not cleared between rounds,
// as the pixels inside are not compared.
TEST(TextRobustness, RandomDrawsNeverTouchAnythingOutsideThePixels)
{
    // A fixed seed repeats the same rounds in each run of the program, so a round named in a
    // failure can be reached again.
    std::mt19937 random(20261230);
    Canvas c(37, 23);
    for (int round = 0; round < 4000; ++round) {
        std::string text(random() % 40, ' ');
        // About one character in five is a line feed. The others run from 1 to 255, since a 0
        // would end the text early.
        for (char& ch : text)
            ch = random() % 5 == 0 ? '\n' : static_cast<char>(1 + random() % 255);
        const _rect area{AnyInt(random), AnyInt(random), AnyInt(random), AnyInt(random)};
        const float scale = AnyScale(random);
        const _color top{AnyInt(random), AnyInt(random), AnyInt(random)};
        SDLText(c.surface, text.data(), area, scale, top, Back);
        // Checked after each draw, so that damage is reported with the arguments that caused it.
        const std::string damage = c.GuardDamage();
        ASSERT_EQ(damage, "") << "round " << round << ": area " << area.x << "," << area.y << "," << area.w << ","
                              << area.h << " scale " << scale;
        for (int i = 0; i < c.w; ++i)
            ASSERT_EQ(c.At(i, 0), Canvas::Untouched) << "round " << round << " wrote row 0";
        for (int i = 0; i < c.h; ++i)
            ASSERT_EQ(c.At(0, i), Canvas::Untouched) << "round " << round << " wrote column 0";
    }
}

}  // namespace
