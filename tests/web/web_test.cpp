// The page in each headless browser that the build tests (Chromium, Firefox ESR), served
// and opened from a file, on grids made known by
// pinning the calendar time: every frame that the hooks capture must be the flood of that
// grid as far as it has come, with its statistics; the final picture stays until the page
// is left; New run starts in a later second, on that second's grid; the page fits a phone
// and a desktop, tells its version and colours as the picture has them; and a browser
// that cannot run the page gets a message in plain words instead of a blank page.
#include "final_picture.h"
#include "known_grid.h"
#include "page_run.h"
#include "overlay_reader.h"
#include "picture.h"
#include "replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>

#ifndef FLOOD_VERSION
#error "FLOOD_VERSION is the project's version, which the page shows"
#endif
#ifndef FLOOD_STORED_RUNS
#error "FLOOD_STORED_RUNS is the folder of the runs on the known grid, one folder per page"
#endif

namespace {

const auto BothPages = ::testing::Values(PageSource::Served, PageSource::File);
const auto EveryBrowser = ::testing::ValuesIn(TestedBrowsers());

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

// The final frame is the whole flood of `seed`'s grid, with its statistics.
void ExpectWholeFlood(const Capture& final, const Replay& want, unsigned seed)
{
    ASSERT_EQ(final.w, PictureWidth) << "no capture once the flips had stopped";
    ExpectFinalPicture(final);
    std::string first;
    EXPECT_EQ(Differences(final, want, want.generations, &first), 0)
        << "pixels differ from the flood of seed " << seed << ", the first at " << first;

    const Statistics last = Parse(ReadText(final));
    EXPECT_EQ(last.frontier, 0);
    EXPECT_EQ(last.largest, want.largestGeneration);
    EXPECT_EQ(last.cases, want.region);
    EXPECT_GE(last.ms, want.generations - 1);
}

std::string Tail(const std::string& text)
{
    constexpr std::size_t Keep = 3000;
    return text.size() > Keep ? text.substr(text.size() - Keep) : text;
}

// "Chromium_Served", say: the browser first, so that ctest can pick a browser's tests.
std::string BrowserPageName(BrowserKind browser, PageSource source)
{
    return std::string(BrowserName(browser)) + "_" + PageName(source);
}

// ---- one run on the known grid per browser and page, read by several tests ------------
// ctest records the run of each page in each browser once (web_record_run) before the
// tests that read it; each test here runs in a process of its own and reads the stored run.
class KnownGrid : public ::testing::TestWithParam<std::tuple<BrowserKind, PageSource>> {
protected:
    static void SetUpTestSuite()
    {
        seed = FloodSeed();
        want = new Replay(ReplayDraws(BrowserRand(seed)));
    }
    static void TearDownTestSuite()
    {
        delete want;
        want = nullptr;
    }
    void SetUp() override
    {
        const auto& [browser, source] = GetParam();
        folder = std::string(FLOOD_STORED_RUNS) + "/" + BrowserName(browser) + "/" + PageName(source);
        stored = LoadRun(folder);
        ASSERT_EQ(run->error, "") << "browser output:\n" << Tail(run->browserOutput);
        // The page opened from a file is told where to report, after the rest.
        const std::string query = InfoText(*run, "query"), asked = KnownGridQuery(seed);
        ASSERT_TRUE(query == asked || query.rfind(asked + "&", 0) == 0)
            << "the run in " << folder << " is on " << query << ", not on " << asked
            << "; web_record_run records it again";
        ASSERT_GT(want->generations, EarlyFlip) << "seed " << seed << " floods too little";
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("The run's captures are in %s, as PPM pictures.\n", folder.c_str());
    }

    static unsigned seed;
    static Replay* want;
    std::string folder;
    PageRun stored;
    const PageRun* run = &stored;
};

unsigned KnownGrid::seed = 0;
Replay* KnownGrid::want = nullptr;

TEST_P(KnownGrid, FlipsOncePerGenerationOntoTheVisibleCanvas)
{
    EXPECT_EQ(InfoNumber(*run, "width"), PictureWidth);
    EXPECT_EQ(InfoNumber(*run, "height"), PictureHeight);
    // The start's own frame, one per generation, and the frame whose pass found nothing.
    EXPECT_EQ(InfoNumber(*run, "flipsWhenQuiet"), want->generations + 1);
    EXPECT_EQ(NotOpaque(*run, "early"), 0);
    EXPECT_EQ(NotOpaque(*run, "final"), 0);
}

TEST_P(KnownGrid, EarlyFrameShowsTheFloodSoFarAndItsStatistics)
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

TEST_P(KnownGrid, FinalFrameShowsTheWholeFloodAndItsStatistics)
{
    ExpectWholeFlood(Frame(*run, "final"), *want, seed);
}

TEST_P(KnownGrid, KeepsTheFinalPictureThroughInputAndEndsWhenThePageIsLeft)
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

TEST_P(KnownGrid, ShowsTheVersionItWasBuiltFrom)
{
    const std::string named = std::string("flood ") + FLOOD_VERSION;
    EXPECT_NE(InfoText(*run, "title").find(named), std::string::npos) << "the title: " << InfoText(*run, "title");
    EXPECT_NE(InfoText(*run, "text").find(named), std::string::npos) << "the page reads:\n" << InfoText(*run, "text");
}

// Each swatch of the legend, "rgb(R, G, B) Word", must be of the ink its word names, and
// together they must be the inks of the picture.
TEST_P(KnownGrid, LegendShowsThePicturesColours)
{
    const std::map<std::string, Ink> named{{"Red", Ink::Red}, {"Blue", Ink::Blue}, {"Black", Ink::Black}};
    std::map<std::string, int> seen;
    std::istringstream items(InfoText(*run, "legend"));
    std::string item;
    while (std::getline(items, item, ';')) {
        int r = -1, g = -1, b = -1;
        char word[16] = "";
        ASSERT_EQ(std::sscanf(item.c_str(), "rgb(%d, %d, %d) %15s", &r, &g, &b, word), 4) << "legend item: " << item;
        const auto ink = named.find(word);
        ASSERT_NE(ink, named.end()) << "a legend item of no ink of the picture: " << item;
        const Rgb colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
        EXPECT_EQ(Classify(colour), ink->second) << "the swatch of " << word << " is " << item;
        ++seen[word];
    }
    for (const auto& [word, ink] : named)
        EXPECT_EQ(seen[word], 1) << word << " in the legend";
}

INSTANTIATE_TEST_SUITE_P(Pages, KnownGrid, ::testing::Combine(EveryBrowser, BothPages),
                         [](const ::testing::TestParamInfo<std::tuple<BrowserKind, PageSource>>& info) {
                             return BrowserPageName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// ---- a new run -------------------------------------------------------------------------
// New run, pressed once the flood has ended, `secondsOn` seconds after the run began by
// the calendar time. In the run's own second it must wait for the next; later it starts
// at once. Either way the new run floods the grid of the second after the run's.
struct Press {
    const char* name;
    int secondsOn;
};

void PrintTo(const Press& press, std::ostream* out)
{
    *out << press.name;
}

class NewRun : public ::testing::TestWithParam<std::tuple<BrowserKind, PageSource, Press>> {};

TEST_P(NewRun, StartsInALaterSecondOnThatSecondsGrid)
{
    const auto& [browser, source, press] = GetParam();
    // The first run only has to end; the new one is checked whole.
    const unsigned seed = BrowserPocketSeed();
    PageOptions options;
    options.browser = browser;
    options.source = source;
    options.query = "seed=" + std::to_string(seed) + "&newrun=" + std::to_string(press.secondsOn);
    const PageRun run = RunPage(options);
    ASSERT_EQ(run.error, "") << "browser output:\n" << Tail(run.browserOutput);
    EXPECT_EQ(InfoText(run, "newRunStayed"), "") << "New run did not start a new run in time";
    ASSERT_EQ(InfoText(run, "navigation"), "reload") << "no page reloaded by New run reported";
    EXPECT_EQ(InfoNumber(run, "newRun.enabledWhenQuiet"), 1) << "New run could not be pressed";
    if (press.secondsOn == 0) {
        EXPECT_EQ(InfoNumber(run, "newRun.waitedInTheRunsSecond"), 1)
            << "the new run began in the second of the run before";
    }
    EXPECT_EQ(InfoText(run, "stateWhenQuiet"), "running");

    const unsigned next = seed + 1;
    const Capture final = Frame(run, "final");
    ExpectWholeFlood(final, ReplayDraws(BrowserRand(next)), next);
    if (::testing::Test::HasFailure() && final.w == PictureWidth)
        SavePpm(final, ::testing::TempDir() + "flood-web-new-run-" + BrowserPageName(browser, source) + ".ppm");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, NewRun,
    ::testing::Combine(EveryBrowser, BothPages,
                       ::testing::Values(Press{"InTheRunsSecond", 0}, Press{"ASecondLater", 1})),
    [](const ::testing::TestParamInfo<std::tuple<BrowserKind, PageSource, Press>>& info) {
        return BrowserPageName(std::get<0>(info.param), std::get<1>(info.param)) + "_" + std::get<2>(info.param).name;
    });

// ---- the page around the canvas --------------------------------------------------------
// The page on a screen `width` pixels wide, scrollbars overlaid as on a phone: nothing
// wider than the screen, the canvas as wide as it can be up to its own 800 pixels, in its
// proportions, drawn with pixels kept crisp, and named for those who cannot see it.
struct Screen {
    const char* name;
    int width;
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name << " (" << screen.width << " px)";
}

class PageLayout : public ::testing::TestWithParam<std::tuple<BrowserKind, Screen>> {};

TEST_P(PageLayout, FitsTheScreenWithTheCanvasWholeCrispAndNamed)
{
    constexpr int WindowHeight = 800;
    const auto& [browser, screen] = GetParam();
    const int width = screen.width;
    PageOptions options;
    options.browser = browser;
    // The layout is noted once the flood has ended, which a pocket's does at once.
    options.query = "seed=" + std::to_string(BrowserPocketSeed());
    options.settings.viewportWidth = width;
    options.settings.viewportHeight = WindowHeight;
    options.settings.overlayScrollbars = true;
    const PageRun run = RunPage(options);
    ASSERT_EQ(run.error, "") << "browser output:\n" << Tail(run.browserOutput);
    ASSERT_EQ(InfoText(run, "stateWhenQuiet"), "running");

    ASSERT_EQ(InfoNumber(run, "viewportWidth"), width) << "the window is not the screen asked for";
    EXPECT_LE(InfoNumber(run, "scrollWidth"), width) << "the page scrolls sideways";
    EXPECT_EQ(InfoNumber(run, "beyondViewport"), 0) << "sticks out: " << InfoText(run, "firstBeyond");

    const long long shownWidth = InfoNumber(run, "canvasShownWidth");
    EXPECT_EQ(shownWidth, std::min(width, PictureWidth));
    EXPECT_EQ(InfoNumber(run, "canvasShownHeight"), shownWidth * PictureHeight / PictureWidth);
    EXPECT_EQ(InfoText(run, "canvasRendering"), "pixelated");
    EXPECT_EQ(InfoText(run, "canvasRole"), "image");
    EXPECT_NE(InfoText(run, "canvasName"), "") << "the canvas has no accessible name";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PageLayout,
    ::testing::Combine(EveryBrowser, ::testing::Values(Screen{"Phone", 360}, Screen{"Desktop", 1280})),
    [](const ::testing::TestParamInfo<std::tuple<BrowserKind, Screen>>& info) {
        return std::string(BrowserName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// ---- pages that cannot run -------------------------------------------------------------
struct Unrunnable {
    const char* name;
    std::string query;
    bool webAssembly;  // false: the browser's turned off
    std::string says;  // what the message must contain
};

void PrintTo(const Unrunnable& c, std::ostream* out)
{
    *out << c.name;
}

class FailingPage : public ::testing::TestWithParam<std::tuple<BrowserKind, Unrunnable, PageSource>> {};

TEST_P(FailingPage, SaysWhyInPlainWords)
{
    const auto& [browser, page, source] = GetParam();
    PageOptions options;
    options.browser = browser;
    options.source = source;
    options.query = page.query;
    options.settings.webAssembly = page.webAssembly;
    const PageRun run = RunPage(options);
    ASSERT_EQ(run.error, "") << "browser output:\n" << Tail(run.browserOutput);
    EXPECT_EQ(InfoText(run, "stateWhenQuiet"), "failed");
    EXPECT_EQ(InfoNumber(run, "flips"), 0);
    const std::string text = InfoText(run, "text");
    EXPECT_NE(text.find(page.says), std::string::npos) << "the page reads:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(
    Browsers, FailingPage,
    ::testing::Combine(
        EveryBrowser,
        ::testing::Values(
            Unrunnable{"NoWebAssembly", "", false, "This browser cannot run the demo: it has no WebAssembly."},
            Unrunnable{"NoCanvas", "nocanvas", true, "The demo stopped: it could not open the window: "}),
        BothPages),
    [](const ::testing::TestParamInfo<std::tuple<BrowserKind, Unrunnable, PageSource>>& info) {
        return std::string(BrowserName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name + "_" +
               PageName(std::get<2>(info.param));
    });

}  // namespace
