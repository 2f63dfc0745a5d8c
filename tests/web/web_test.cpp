// The page in headless Chromium, on grids made known by pinning the calendar time: every
// frame that the hooks capture must be the flood of that grid as far as it has come, with
// its statistics; the final picture stays until the page is left; and a browser that
// cannot run the page gets a message in plain words instead of a blank page.
#include "page_run.h"
#include "overlay_reader.h"
#include "picture.h"
#include "replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

constexpr unsigned FirstSeed = 20261230;
constexpr int FloodedCases = 100000;  // the large region of a grid holds about 300,000
constexpr int EarlyFlip = 20;

// The first seed from FirstSeed on whose start lies in the large region, in the browser's
// C library.
unsigned FloodSeed()
{
    for (unsigned seed = FirstSeed;; ++seed)
        if (ReplayDraws(BrowserRand(seed)).region >= FloodedCases)
            return seed;
}

// Outside the overlay, how many pixels differ from the replay's cells of generation
// `upTo` and below (blue), its obstacles (red) and the rest (black); `first` is the first.
int Differences(const Capture& c, const Replay& want, int upTo, std::string* first)
{
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (InOverlay(x, y))
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * c.w + x;
            const bool blue = want.generation[i] >= 0 && want.generation[i] <= upTo;
            const Ink expected = want.obstacle[i] ? Ink::Red : blue ? Ink::Blue : Ink::Black;
            if (Classify(c.At(x, y)) != expected && wrong++ == 0)
                *first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return wrong;
}

std::string Tail(const std::string& text)
{
    constexpr std::size_t Keep = 3000;
    return text.size() > Keep ? text.substr(text.size() - Keep) : text;
}

// ---- one run on a known grid, read by several tests -----------------------------------
class KnownGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        seed = FloodSeed();
        want = new Replay(ReplayDraws(BrowserRand(seed)));
        PageOptions options;
        options.query = "seed=" + std::to_string(seed) + "&early=" + std::to_string(EarlyFlip);
        run = new PageRun(RunPage(options));
    }
    static void TearDownTestSuite()
    {
        delete run;
        delete want;
    }
    void SetUp() override
    {
        ASSERT_EQ(run->error, "") << "browser output:\n" << Tail(run->browserOutput);
        ASSERT_GT(want->generations, EarlyFlip) << "seed " << seed << " floods too little";
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& [name, bytes] : run->frames)
                SavePpm(Frame(*run, name), ::testing::TempDir() + "flood-web-" + name + ".ppm");
    }

    static unsigned seed;
    static Replay* want;
    static PageRun* run;
};

unsigned KnownGrid::seed = 0;
Replay* KnownGrid::want = nullptr;
PageRun* KnownGrid::run = nullptr;

TEST_F(KnownGrid, FlipsOncePerGenerationOntoTheVisibleCanvas)
{
    EXPECT_EQ(InfoNumber(*run, "width"), PictureWidth);
    EXPECT_EQ(InfoNumber(*run, "height"), PictureHeight);
    // The start's own frame, one per generation, and the frame whose pass found nothing.
    EXPECT_EQ(InfoNumber(*run, "flipsWhenQuiet"), want->generations + 1);
    EXPECT_EQ(NotOpaque(*run, "early"), 0);
    EXPECT_EQ(NotOpaque(*run, "final"), 0);
}

TEST_F(KnownGrid, EarlyFrameShowsTheFloodSoFarAndItsStatistics)
{
    const Capture early = Frame(*run, "early");
    ASSERT_EQ(early.w, PictureWidth) << "no capture after flip " << EarlyFlip;
    std::string first;
    EXPECT_EQ(Differences(early, *want, EarlyFlip, &first), 0)
        << "pixels differ from generations 0.." << EarlyFlip << " of seed " << seed << ", the first at " << first;

    const PictureSummary p = Summarise(early);
    EXPECT_EQ(p.strange, 0) << "pixels of an unexpected colour";
    EXPECT_EQ(p.blueComponents, 1);
    EXPECT_GE(PictureObstacles - p.red, 0);
    EXPECT_LE(PictureObstacles - p.red, p.hidden);

    const std::vector<std::string> lines = ReadText(early);
    const Statistics s = Parse(lines);
    ASSERT_TRUE(s.read) << "unreadable overlay:\n" << lines[0] << "\n" << lines[1] << "\n" << lines[2];
    const auto& sizes = want->sizes;
    EXPECT_GT(s.frontier, 0) << "the flood is still growing";
    EXPECT_EQ(s.frontier, sizes[EarlyFlip + 1]);
    EXPECT_EQ(s.largest, *std::max_element(sizes.begin() + 1, sizes.begin() + EarlyFlip + 1));
    EXPECT_EQ(s.cases, std::accumulate(sizes.begin(), sizes.begin() + EarlyFlip + 1, 0));
    // Every frame before it paused at least 1 ms (of the browser's virtual time).
    EXPECT_GE(s.ms, EarlyFlip - 2);
}

TEST_F(KnownGrid, FinalFrameShowsTheWholeFloodAndItsStatistics)
{
    const Capture final = Frame(*run, "final");
    ASSERT_EQ(final.w, PictureWidth) << "no capture once the flips had stopped";
    ExpectFinalPicture(final);
    std::string first;
    EXPECT_EQ(Differences(final, *want, want->generations, &first), 0)
        << "pixels differ from the flood of seed " << seed << ", the first at " << first;

    const Statistics last = Parse(ReadText(final));
    EXPECT_EQ(last.frontier, 0);
    EXPECT_EQ(last.largest, want->largestGeneration);
    EXPECT_EQ(last.cases, want->region);
    EXPECT_GE(last.ms, want->generations - 1);
}

TEST_F(KnownGrid, KeepsTheFinalPictureThroughInputAndEndsWhenThePageIsLeft)
{
    EXPECT_EQ(InfoText(*run, "stateWhenQuiet"), "running") << "the program did not wait for the page to be left";
    EXPECT_EQ(InfoText(*run, "stateAfterInput"), "running") << "keys or clicks ended the program";
    EXPECT_EQ(InfoNumber(*run, "flipsAfterInput"), InfoNumber(*run, "flipsWhenQuiet")) << "flips after the end";
    const Capture final = Frame(*run, "final");
    const Capture later = Frame(*run, "later");
    ASSERT_EQ(later.w, PictureWidth);
    EXPECT_TRUE(later == final) << "the picture changed after the flood";
    EXPECT_EQ(InfoText(*run, "stateAfterLeaving"), "ended") << "leaving the page did not end the program";
}

// ---- pages that cannot run -------------------------------------------------------------
struct Unrunnable {
    const char* name;
    std::string query;
    std::vector<std::string> flags;
    std::string says;  // what the message must contain
};

void PrintTo(const Unrunnable& c, std::ostream* out)
{
    *out << c.name;
}

class FailingPage : public ::testing::TestWithParam<Unrunnable> {};

TEST_P(FailingPage, SaysWhyInPlainWords)
{
    PageOptions options;
    options.query = GetParam().query;
    options.flags = GetParam().flags;
    const PageRun run = RunPage(options);
    ASSERT_EQ(run.error, "") << "browser output:\n" << Tail(run.browserOutput);
    EXPECT_EQ(InfoText(run, "stateWhenQuiet"), "failed");
    EXPECT_EQ(InfoNumber(run, "flips"), 0);
    const std::string text = InfoText(run, "text");
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << "the page reads:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(
    Browsers, FailingPage,
    ::testing::Values(
        // Without its compilers V8 offers no WebAssembly at all.
        Unrunnable{"NoWebAssembly", "", {"--js-flags=--jitless"}, "This browser cannot run the demo: it has no WebAssembly."},
        Unrunnable{"NoCanvas", "nocanvas", {}, "The demo stopped: it could not open the window: "}),
    [](const ::testing::TestParamInfo<Unrunnable>& info) { return std::string(info.param.name); });

}  // namespace
