// The real demo in a real window on a private X server: the final picture, what ends
// the program and what does not, and a window that cannot be opened.
#include "demo.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Obstacles = 160000;
constexpr int WindowTimeoutMs = 20000;
constexpr int FloodTimeoutMs = 180000;
constexpr int SettleMs = 400;        // a running flood changes the picture far faster
constexpr int IgnoredInputMs = 600;  // how long the demo must outlive ignored input
constexpr int ExitTimeoutMs = 5000;

class XServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string error = StartXServer();
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override { StopXServer(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new XServer);

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- reading the picture -----------------------------------------------------------
enum class Ink { Red, Blue, Black, White, Other };

Ink Classify(const Rgb& p)
{
    const auto high = [](std::uint8_t v) { return v >= 0xE0; };
    const auto low = [](std::uint8_t v) { return v <= 0x1F; };
    if (high(p.r) && low(p.g) && low(p.b))
        return Ink::Red;
    if (low(p.r) && low(p.g) && high(p.b))
        return Ink::Blue;
    if (low(p.r) && low(p.g) && low(p.b))
        return Ink::Black;
    if (high(p.r) && high(p.g) && high(p.b))
        return Ink::White;
    return Ink::Other;
}

// Grabs until two grabs in a row agree: the flood has ended and nothing draws any more.
Capture WaitForFinalFrame(Window window)
{
    Capture last = Grab(window);
    for (int waited = 0; waited < FloodTimeoutMs; waited += SettleMs) {
        Sleep(SettleMs);
        Capture now = Grab(window);
        if (now == last && now.w == Width)
            return now;
        last = std::move(now);
    }
    return {};
}

struct Picture {
    int red = 0;
    int blue = 0;
    int other = 0;
    int blueComponents = 0;
    int openEdges = 0;  // blue pixels beside a black, unfilled pixel
};

Picture Read(const Capture& c)
{
    Picture p;
    std::vector<char> seen(c.pixels.size(), 0);
    std::vector<int> todo;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Ink ink = Classify(c.At(x, y));
            p.red += ink == Ink::Red;
            p.other += ink != Ink::Red && ink != Ink::Blue && ink != Ink::Black;
            if (ink != Ink::Blue)
                continue;
            ++p.blue;
            const int around[][2] = {{x, y - 1}, {x, y + 1}, {x + 1, y}, {x - 1, y}};
            for (const auto& n : around)
                if (n[0] >= 0 && n[0] < c.w && n[1] >= 0 && n[1] < c.h && Classify(c.At(n[0], n[1])) == Ink::Black)
                    ++p.openEdges;
            if (seen[y * c.w + x])
                continue;
            ++p.blueComponents;
            todo.assign(1, y * c.w + x);
            seen[y * c.w + x] = 1;
            while (!todo.empty()) {
                const int at = todo.back();
                todo.pop_back();
                const int ax = at % c.w, ay = at / c.w;
                const int next[][2] = {{ax, ay - 1}, {ax, ay + 1}, {ax + 1, ay}, {ax - 1, ay}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[0] >= c.w || n[1] < 0 || n[1] >= c.h)
                        continue;
                    const int i = n[1] * c.w + n[0];
                    if (!seen[i] && Classify(c.pixels[i]) == Ink::Blue) {
                        seen[i] = 1;
                        todo.push_back(i);
                    }
                }
            }
        }
    return p;
}

void ExpectFinalPicture(const Capture& final)
{
    ASSERT_EQ(final.w, Width) << "the flood did not settle";
    ASSERT_EQ(final.h, Height);
    const Picture p = Read(final);
    EXPECT_EQ(p.red, Obstacles);
    EXPECT_GE(p.blue, 1);
    EXPECT_EQ(p.blueComponents, 1);
    EXPECT_EQ(p.openEdges, 0) << "the blue region touches unfilled cells";
    EXPECT_EQ(p.other, 0) << "pixels of an unexpected colour";
    if (::testing::Test::HasFailure())
        SavePpm(final, ::testing::TempDir() + "flood-final.ppm");
}

// ---- a run -----------------------------------------------------------------------------
class Run : public ::testing::Test {
protected:
    void TearDown() override { Stop(demo); }

    void StartAndFinish(const std::vector<std::string>& args = {})
    {
        demo = Launch(args);
        ASSERT_GT(demo.pid, 0) << "could not start " FLOOD_BINARY;
        window = WaitForWindow(Width, Height, WindowTimeoutMs);
        ASSERT_NE(window, 0u) << "no 800 x 600 window appeared";
        final = WaitForFinalFrame(window);
        ExpectFinalPicture(final);
    }

    void ExpectCleanExit()
    {
        int status = 0;
        ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs, &status)) << "the demo did not end";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadErrors(demo), "");
    }

    Demo demo;
    Window window = 0;
    Capture final;
};

TEST_F(Run, KeepsTheFinalPictureThroughInputAndEndsOnCloseRequest)
{
    StartAndFinish();
    PressKeysAndClick(window);
    Sleep(IgnoredInputMs);
    ASSERT_TRUE(StillRunning(demo)) << "a key press or a click ended the demo";
    EXPECT_TRUE(Grab(window) == final) << "the picture changed after the flood";
    RequestClose(window);
    ExpectCleanExit();
}

TEST_F(Run, IgnoresItsArguments)
{
    StartAndFinish({"--help", "-v", "800", "600"});
    RequestClose(window);
    ExpectCleanExit();
}

TEST_F(Run, EndsCleanlyOnTermination)
{
    StartAndFinish();
    ASSERT_EQ(kill(demo.pid, SIGTERM), 0);
    ExpectCleanExit();
}

// ---- no window -------------------------------------------------------------------------
struct NoWindow {
    const char* name;
    std::vector<std::string> env;
};

void PrintTo(const NoWindow& c, std::ostream* out)
{
    *out << c.name;
}

class Unopened : public ::testing::TestWithParam<NoWindow> {};

TEST_P(Unopened, SaysSoAndExitsWithStatusOne)
{
    Demo demo = Launch({}, GetParam().env);
    ASSERT_GT(demo.pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs, &status));
    const std::string said = ReadErrors(demo);
    Stop(demo);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said.rfind("flood: could not open the window: ", 0), 0u) << said;
    EXPECT_GT(said.size(), std::string("flood: could not open the window: \n").size()) << "no reason given";
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, Unopened,
    ::testing::Values(NoWindow{"NoDisplay", {"DISPLAY", "SDL_VIDEODRIVER=x11"}},
                      NoWindow{"UnknownDisplay", {"DISPLAY=:9999", "SDL_VIDEODRIVER=x11"}},
                      NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}),
    [](const ::testing::TestParamInfo<NoWindow>& info) { return std::string(info.param.name); });

}  // namespace
