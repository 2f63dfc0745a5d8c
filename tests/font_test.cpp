// The glyph table: properties an exact copy of the font shows and a slip breaks.
#include "sdltext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

// The codes the font covers, in rising order: space, '(' to ';', 'A' to 'Z', 'a' to 'z', which
// makes 1 + 20 + 26 + 26 = 73. EveryGlyphMatchesItsPicture compares this string with the sheet's
// characters, so the order counts.
const std::string Defined = [] {
    std::string codes = " ";
    for (int c = 40; c <= 59; ++c)
        codes += static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        codes += static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        codes += static_cast<char>(c);
    return codes;
}();

// The terminator is not part of what find searches, so code 0 is undefined like the other codes
// outside the list.
bool IsDefined(int code)
{
    return Defined.find(static_cast<char>(code)) != std::string::npos;
}

// Takes GlyphColumns characters without looking for a terminator, so even a row cut short by a
// zero byte gives a full-width string. The cast keeps a negative char from becoming a negative
// index.
std::string Row(char c, int row)
{
    return std::string(TableCar[static_cast<unsigned char>(c)][row], GlyphColumns);
}

bool RowHasInk(char c, int row)
{
    return Row(c, row).find('1') != std::string::npos;
}

// The columns with ink anywhere in the glyph, as a string of '0'/'1'.
std::string InkColumns(char c)
{
    // Ink is added up over the rows: ':' has its dots in rows 3 and 6, both in column 2, which
    // gives "001000".
    std::string columns(GlyphColumns, '0');
    for (int row = 0; row < GlyphRows; ++row)
        for (int k = 0; k < GlyphColumns; ++k)
            if (Row(c, row)[k] == '1')
                columns[k] = '1';
    return columns;
}

class Font : public ::testing::Test {
protected:
    // TableCar is shared by the whole program and a FontInit test overwrites it, so each Font test
    // fills the defined glyphs itself.
    void SetUp() override { SDLTextInit(); }
};

TEST_F(Font, DefinesExactlyTheSeventyThreeGlyphs)
{
    // Guards the list itself: were a range in Defined mistyped, the checks below would take the
    // wrong codes for defined.
    ASSERT_EQ(Defined.size(), 73u);
    for (int code = 0; code < GlyphCodes; ++code) {
        const char* entry = TableCar[code][0];
        if (!IsDefined(code)) {
            // An undefined code must hold zero bytes, not '0' characters: both are blank, but only
            // zero bytes show that no row was written.
            for (int i = 0; i < GlyphRows * GlyphRowBytes; ++i)
                ASSERT_EQ(entry[i], 0) << "undefined code " << code << " byte " << i;
            continue;
        }
        for (int row = 0; row < GlyphRows; ++row) {
            const char* bytes = TableCar[code][row];
            // strspn stops at the first character that is neither '0' nor '1', so 6 means six
            // pixels and then something else; the next check wants that to be the terminator.
            EXPECT_EQ(std::strspn(bytes, "01"), 6u) << "code " << code << " row " << row;
            EXPECT_EQ(bytes[GlyphColumns], '\0') << "code " << code << " row " << row;
            // Column 5 is the last of the six and stays blank, which leaves a gap between glyphs
            // set six pixels apart.
            EXPECT_EQ(bytes[GlyphColumns - 1], '0') << "ink in column 5: code " << code << " row " << row;
        }
    }
}

TEST_F(Font, OnlyCommaSemicolonQAndTheDescendersReachBelowTheBaseLine)
{
    const std::string rowSevenOnly = ",;Q";
    const std::string descenders = "gjpqy";
    for (const char c : Defined) {
        // Rows count from 0 and the capitals end in row 6, so rows 7 and 8 lie below the base
        // line. Each defined character must fit its group: ink in row 7 only, in both, or in
        // neither.
        const bool seven = RowHasInk(c, 7);
        const bool eight = RowHasInk(c, 8);
        if (rowSevenOnly.find(c) != std::string::npos)
            EXPECT_TRUE(seven && !eight) << "'" << c << "'";
        else if (descenders.find(c) != std::string::npos)
            EXPECT_TRUE(seven && eight) << "'" << c << "'";
        else
            EXPECT_TRUE(!seven && !eight) << "'" << c << "'";
    }
}

TEST_F(Font, UsesTwentySevenDistinctRowPatterns)
{
    std::set<std::string> patterns;
    for (const char c : Defined)
        for (int row = 0; row < GlyphRows; ++row)
            patterns.insert(Row(c, row));
    // 73 glyphs of 9 rows are 657 strings that fall together into 27. A mistyped row that makes a
    // new pattern raises the count; one that hits another existing pattern may not, and is left to
    // the picture test.
    EXPECT_EQ(patterns.size(), 27u);
}

TEST_F(Font, ShowsTheDistinguishingShapes)
{
    // The tail covers columns 3 and 4 under the letter. It alone tells 'Q' from 'O', whose rows 0
    // to 6 are the same.
    EXPECT_EQ(Row('Q', 7), "000110");
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c == 'Q')
            continue;
        EXPECT_FALSE(RowHasInk(c, 7)) << "'" << c << "'";
    }
    // Fixes the sideways place of the small marks, which a shift by one column would change: ';'
    // in column 0, ',' and '.' in column 1, ':' in column 2.
    EXPECT_EQ(InkColumns(';'), "100000");
    EXPECT_EQ(InkColumns(':'), "001000");
    EXPECT_EQ(InkColumns(','), "010000");
    EXPECT_EQ(InkColumns('.'), "010000");
    EXPECT_EQ(InkColumns('('), "001110");
    EXPECT_EQ(InkColumns(')'), "111000");
    EXPECT_EQ(Row('m', 2), "110100");
    EXPECT_EQ(Row('j', 8), "110000");
    EXPECT_EQ(Row('y', 8), "110000");
    const char* const a[] = {"001000", "010100", "100010", "100010", "111110", "100010", "100010", "000000", "000000"};
    for (int row = 0; row < GlyphRows; ++row)
        EXPECT_EQ(Row('A', row), a[row]) << "row " << row;
    // The dot in the middle of row 3, "101010", sets the zero apart from 'O', which has "100010"
    // there.
    const char* const zero[] = {"011100", "100010", "100010", "101010", "100010", "100010", "011100", "000000", "000000"};
    for (int row = 0; row < GlyphRows; ++row)
        EXPECT_EQ(Row('0', row), zero[row]) << "row " << row;
}

// ---- the whole font, pictured ---------------------------------------------------------------
// Every glyph as a picture, '#' ink and '.' background, transcribed from the font's table
// into a form of its own, so that a slip in either shows. Each block is a line naming up
// to ten characters ("space" for the space), in code order, then their nine pixel rows.
const char* const Sheet[] = {
    "space  (      )      *      +      ,      -      .      /      0     ",
    "...... ....#. #..... ...... ...... ...... ...... ...... ...#.. .###..",
    "...... ...#.. .#.... ...... ...... ...... ...... ...... ...#.. #...#.",
    "...... ..#... ..#... ...... ...... ...... ...... ...... ..#... #...#.",
    "...... ..#... ..#... .#.#.. ..#... ...... ...... ...... ..#... #.#.#.",
    "...... ..#... ..#... ..#... .###.. ...... .###.. ...... ..#... #...#.",
    "...... ...#.. .#.... .#.#.. ..#... ...... ...... ...... .#.... #...#.",
    "...... ....#. #..... ...... ...... .#.... ...... .#.... .#.... .###..",
    "...... ...... ...... ...... ...... .#.... ...... ...... ...... ......",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "1      2      3      4      5      6      7      8      9      :     ",
    "..#... .###.. .###.. ...#.. #####. ..##.. #####. .###.. .###.. ......",
    ".##... #...#. #...#. ..#... #..... .#.... ....#. #...#. #...#. ......",
    "..#... ....#. ....#. .#.... #..... #..... ...#.. #...#. #...#. ......",
    "..#... ...#.. ..##.. .#.... ####.. ####.. ...#.. .###.. .####. ..#...",
    "..#... ..#... ....#. #..#.. ....#. #...#. ..#... #...#. ....#. ......",
    "..#... .#.... #...#. #####. #...#. #...#. ..#... #...#. ...#.. ......",
    ".###.. #####. .###.. ...#.. .###.. .###.. ..#... .###.. .##... ..#...",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    ";      A      B      C      D      E      F      G      H      I     ",
    "...... ..#... ####.. .###.. ####.. #####. #####. .###.. #...#. .###..",
    "...... .#.#.. #...#. #...#. #...#. #..... #..... #...#. #...#. ..#...",
    "...... #...#. #...#. #..... #...#. #..... #..... #..... #...#. ..#...",
    "#..... #...#. ####.. #..... #...#. ####.. ####.. #..##. #####. ..#...",
    "...... #####. #...#. #..... #...#. #..... #..... #...#. #...#. ..#...",
    "...... #...#. #...#. #...#. #...#. #..... #..... #...#. #...#. ..#...",
    "#..... #...#. ####.. .###.. ####.. #####. #..... .###.. #...#. .###..",
    "#..... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "J      K      L      M      N      O      P      Q      R      S     ",
    "....#. #...#. #..... #...#. #...#. .###.. ####.. .###.. ####.. .###..",
    "....#. #..#.. #..... ##.##. ##..#. #...#. #...#. #...#. #...#. #...#.",
    "....#. #.#... #..... ##.##. ##..#. #...#. #...#. #...#. #...#. #.....",
    "....#. ##.... #..... #.#.#. #.#.#. #...#. ####.. #...#. ####.. .###..",
    "....#. #.#... #..... #.#.#. #..##. #...#. #..... #...#. #...#. ....#.",
    "#...#. #..#.. #..... #...#. #..##. #...#. #..... #...#. #...#. #...#.",
    ".###.. #...#. #####. #...#. #...#. .###.. #..... .###.. #...#. .###..",
    "...... ...... ...... ...... ...... ...... ...... ...##. ...... ......",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "T      U      V      W      X      Y      Z      a      b      c     ",
    "#####. #...#. #...#. #...#. #...#. #...#. #####. ...... #..... ......",
    "..#... #...#. #...#. #...#. #...#. #...#. ....#. ...... #..... ......",
    "..#... #...#. #...#. #...#. .#.#.. #...#. ...#.. .###.. #.##.. .###..",
    "..#... #...#. .#.#.. #.#.#. ..#... .#.#.. ..#... ....#. ##..#. #...#.",
    "..#... #...#. .#.#.. #.#.#. .#.#.. ..#... .#.... .####. #...#. #.....",
    "..#... #...#. ..#... .#.#.. #...#. ..#... #..... #...#. ##..#. #...#.",
    "..#... .###.. ..#... .#.#.. #...#. ..#... #####. .####. #.##.. .###..",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "...... ...... ...... ...... ...... ...... ...... ...... ...... ......",
    "d      e      f      g      h      i      j      k      l      m     ",
    "....#. ...... ..##.. ...... #..... ..#... ..#... #..... .##... ......",
    "....#. ...... .#..#. ...... #..... ...... ...... #..... ..#... ......",
    ".##.#. .###.. ###... .##.#. #.##.. .##... .##... #...#. ..#... ##.#..",
    "#..##. #...#. .#.... #..##. ##..#. ..#... ..#... #..#.. ..#... #.#.#.",
    "#...#. #####. .#.... #...#. #...#. ..#... ..#... ###... ..#... #.#.#.",
    "#..##. #..... .#.... #..##. #...#. ..#... ..#... #..#.. ..#... #.#.#.",
    ".##.#. .###.. .#.... .##.#. #...#. .###.. ..#... #...#. .###.. #.#.#.",
    "...... ...... ...... ....#. ...... ...... ..#... ...... ...... ......",
    "...... ...... ...... .###.. ...... ...... ##.... ...... ...... ......",
    "n      o      p      q      r      s      t      u      v      w     ",
    "...... ...... ...... ...... ...... ...... ..#... ...... ...... ......",
    "...... ...... ...... ...... ...... ...... ..#... ...... ...... ......",
    "#.##.. .###.. #.##.. .##.#. #.##.. .####. .###.. #...#. #...#. #.#.#.",
    "##..#. #...#. ##..#. #..##. ##..#. #..... ..#... #...#. #...#. #.#.#.",
    "#...#. #...#. #...#. #...#. #..... .###.. ..#... #...#. #...#. #.#.#.",
    "#...#. #...#. ##..#. #..##. #..... ....#. ..#... #..##. .#.#.. #.#.#.",
    "#...#. .###.. #.##.. .##.#. #..... ####.. ...##. .##.#. ..#... .#.#..",
    "...... ...... #..... ....#. ...... ...... ...... ...... ...... ......",
    "...... ...... #..... ....#. ...... ...... ...... ...... ...... ......",
    "x      y      z                                                      ",
    "...... ...... ......                                                 ",
    "...... ...... ......                                                 ",
    "#...#. #...#. #####.                                                 ",
    ".#.#.. #...#. ...#..                                                 ",
    "..#... #...#. ..#...                                                 ",
    ".#.#.. .#.#.. .#....                                                 ",
    "#...#. ..#... #####.                                                 ",
    "...... ..#... ......                                                 ",
    "...... ##.... ......                                                 ",
};
constexpr int PictureRows = 9;
constexpr int PictureColumns = 6;
constexpr int SheetPitch = PictureColumns + 1;  // one blank between neighbouring pictures

TEST_F(Font, EveryGlyphMatchesItsPicture)
{
    std::string pictured;
    // A block takes 10 strings, the names and nine pixel rows, so the names are at 0, 10, 20 and
    // so on.
    for (std::size_t block = 0; block < std::size(Sheet); block += 1 + PictureRows) {
        // Reading word by word skips the padding after the last name; it also means that a blank
        // could not name itself, hence the word "space".
        std::istringstream names(Sheet[block]);
        std::string name;
        for (int i = 0; names >> name; ++i) {
            const char c = name == "space" ? ' ' : name[0];
            pictured += c;
            for (int row = 0; row < PictureRows; ++row) {
                // Picture i starts at 7 * i: the third, i = 2, covers columns 14 to 19, and column
                // 20 is the blank.
                std::string want = std::string(Sheet[block + 1 + row]).substr(SheetPitch * i, PictureColumns);
                // Brings the picture into the table's form, "..#..." to "001000". Any character
                // but '#' becomes background.
                for (char& pixel : want)
                    pixel = pixel == '#' ? '1' : '0';
                EXPECT_EQ(Row(c, row), want) << "'" << c << "' row " << row;
            }
        }
    }
    // The names were gathered in sheet order, so a missing, doubled or misplaced picture shows
    // here even when each picture matched its glyph.
    EXPECT_EQ(pictured, Defined) << "the sheet pictures other characters than the font defines";
}

TEST(FontInit, WritesOnlyTheDefinedRowsAndTheSameBytesEveryTime)
{
    constexpr char Stranger = 0x5A;
    // Fills the table with a byte that is neither '0', '1' nor zero, so that a byte written can be
    // told from one left alone. In a zeroed table, a stray zero written to an undefined code would
    // pass unseen.
    std::memset(TableCar, Stranger, sizeof TableCar);
    SDLTextInit();
    for (int code = 0; code < GlyphCodes; ++code)
        for (int row = 0; row < GlyphRows; ++row)
            for (int b = 0; b < GlyphRowBytes; ++b) {
                // In a defined glyph the byte after the pixels is the terminator and the others
                // are pixels, so a Stranger left anywhere in it means that the init missed a
                // place.
                const char byte = TableCar[code][row][b];
                if (!IsDefined(code))
                    ASSERT_EQ(byte, Stranger) << "code " << code << " was touched";
                else if (b == GlyphColumns)
                    ASSERT_EQ(byte, '\0') << "code " << code << " row " << row;
                else
                    ASSERT_TRUE(byte == '0' || byte == '1') << "code " << code << " row " << row;
            }

    char once[sizeof TableCar];
    std::memcpy(once, TableCar, sizeof TableCar);
    // This second run starts from the finished table, not from Stranger, so equal bytes show that
    // the result does not depend on what was there before.
    SDLTextInit();
    EXPECT_EQ(std::memcmp(once, TableCar, sizeof TableCar), 0);
}

// A fresh process: before the first SDLTextInit every lookup is background.
TEST(FontInit, TableIsEmptyBeforeTheFirstInit)
{
    // In this style the child process starts the test program afresh and runs just this test, so
    // SDLTextInit calls of earlier tests cannot have filled its table. A plain fork would inherit
    // the parent's filled one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code: 1 at the first byte that is not zero, 0 when the
    // whole table is.
    EXPECT_EXIT(
        {
            for (int code = 0; code < GlyphCodes; ++code)
                for (int row = 0; row < GlyphRows; ++row)
                    for (int k = 0; k < GlyphRowBytes; ++k)
                        if (TableCar[code][row][k] != 0)
                            std::exit(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
