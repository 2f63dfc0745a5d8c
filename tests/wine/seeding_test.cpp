// The seeding of the Windows build, kept under Wine as the desktop's is kept natively
// (tests/driver_test.cpp, RandomCell and Seeding): for a fixed seed, the Windows C
// runtime's rand() is the documented generator that the replay models (WindowsRand), and
// the cells, the obstacles and the start that the program's own seeding code draws from
// it are the replay's, drawn through the same mapping. The probe of the Windows build
// (tests/wine/probes/seeding_probe.cpp) reports them from inside Windows in seconds; the
// end-to-end tests of a known grid then check the picture that the program shows.
#include "known_seed.h"
#include "picture.h"
#include "replay.h"
#include "target.h"
#include "target_session.h"
#include "wine_run.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int Width = PictureWidth;
constexpr int Height = PictureHeight;
constexpr int BitsPerByte = 8;
constexpr int HexPerByte = 2;
constexpr int HexBase = 16;
constexpr int TopBit = 0x80;
constexpr int ProbeTimeoutMs = 60000;
constexpr std::size_t Shown = 4;  // differing cells named in a failure

// ---- the session -------------------------------------------------------------------
// The probe runs in the prefix that the end-to-end tests use, beside their flood.exe.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TargetSession);

// ---- the probe -----------------------------------------------------------------------
using Cell = std::pair<int, int>;

struct Drawn {
    std::string failure;  // empty when the probe ran and reported all it reports
    std::string notes;    // what it wrote but the rows, for messages
    int randMax = -1;
    std::vector<int> rands;
    std::vector<Cell> cells;
    std::vector<char> obstacle;  // by y * 800 + x, as the replay's
    int rows = 0;
    Cell start{-1, -1};
    long long draws = -1;
};

// One "row Y HEX" line into the grid; false when it is not one.
bool ReadRow(std::istringstream& words, Drawn* drawn)
{
    int y = -1;
    std::string hex;
    if (!(words >> y >> hex) || y != drawn->rows || y >= Height || hex.size() != Width / BitsPerByte * HexPerByte)
        return false;
    for (int x = 0; x < Width; ++x) {
        const int byte = std::stoi(hex.substr(x / BitsPerByte * HexPerByte, HexPerByte), nullptr, HexBase);
        drawn->obstacle[static_cast<std::size_t>(y) * Width + x] = (byte & (TopBit >> x % BitsPerByte)) != 0;
    }
    ++drawn->rows;
    return true;
}

Drawn Run(unsigned seed)
{
    Drawn drawn;
    drawn.obstacle.assign(static_cast<std::size_t>(Width) * Height, 0);
    Child probe = StartUnderWine(SeedingProbe(), {std::to_string(seed)});
    if (probe.pid <= 0) {
        drawn.failure = "could not start wine";
        return drawn;
    }
    int status = 0;
    std::string said;
    const bool ended = WaitForExitReading(probe, ProbeTimeoutMs, &status, &said);
    Stop(probe);
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "row") {
            if (!ReadRow(words, &drawn))
                drawn.failure = "a row out of place: " + line.substr(0, line.find(' ', 4));
            continue;
        }
        drawn.notes += line + "\n";
        if (first == "rand_max") {
            words >> drawn.randMax;
        } else if (first == "rand") {
            for (int value; words >> value;)
                drawn.rands.push_back(value);
        } else if (first == "cell") {
            Cell cell;
            if (words >> cell.first >> cell.second)
                drawn.cells.push_back(cell);
        } else if (first == "start") {
            words >> drawn.start.first >> drawn.start.second;
        } else if (first == "draws") {
            words >> drawn.draws;
        }
    }
    if (!ended)
        drawn.failure = "the probe did not end";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        drawn.failure = "the probe failed";
    else if (drawn.failure.empty() && (drawn.rows != Height || drawn.draws < 0))
        drawn.failure = "the probe reported " + std::to_string(drawn.rows) + " rows and no end";
    return drawn;
}

// One run of the probe a seed, shared by the tests of that seed that run in one process.
const Drawn& Probe(unsigned seed)
{
    static std::map<unsigned, Drawn> runs;
    const auto known = runs.find(seed);
    return known != runs.end() ? known->second : runs.emplace(seed, Run(seed)).first->second;
}

// ---- the replay ----------------------------------------------------------------------
// The documented generator, counting its draws.
struct Counted {
    explicit Counted(unsigned seed) : rand(seed) {}
    WindowsRand rand;
    long long draws = 0;
};

Cell At(std::size_t i)
{
    return {static_cast<int>(i % Width), static_cast<int>(i / Width)};
}

// ---- the tests -------------------------------------------------------------------------
// The seeds of the desktop's Seeding (known_seed.h), those of the known grids among them.
class WindowsSeeding : public ::testing::TestWithParam<unsigned> {};

TEST_P(WindowsSeeding, TheCRuntimesRandIsTheDocumentedGenerator)
{
    const Drawn& drawn = Probe(GetParam());
    ASSERT_FALSE(drawn.rands.empty()) << drawn.failure << ":\n" << drawn.notes;
    EXPECT_EQ(drawn.randMax, WindowsRandMax);
    WindowsRand rand(GetParam());
    std::vector<int> want;
    for (std::size_t i = 0; i < drawn.rands.size(); ++i)
        want.push_back(rand());
    EXPECT_EQ(drawn.rands, want);
}

TEST_P(WindowsSeeding, DrawsTheReplaysCellsOneColumnAndOneRowADraw)
{
    const Drawn& drawn = Probe(GetParam());
    ASSERT_FALSE(drawn.cells.empty()) << drawn.failure << ":\n" << drawn.notes;
    WindowsRand rand(GetParam());
    std::vector<int> draws;
    const std::vector<Cell> want = ReplayCells(
        [&] {
            draws.push_back(rand());
            return draws.back();
        },
        static_cast<int>(drawn.cells.size()), WindowsRandMax);
    std::string from;
    for (const int r : draws)
        from += " " + std::to_string(r);
    EXPECT_EQ(drawn.cells, want) << "drawn from" << from;
}

TEST_P(WindowsSeeding, PlacesTheReplaysObstaclesAndStart)
{
    const Drawn& drawn = Probe(GetParam());
    ASSERT_TRUE(drawn.failure.empty()) << drawn.failure << ":\n" << drawn.notes;
    Counted counted(GetParam());
    const Replay want = ReplayDraws(
        [&counted] {
            ++counted.draws;
            return counted.rand();
        },
        WindowsRandMax);

    std::vector<std::string> differ;
    int obstacles = 0, wrong = 0;
    for (std::size_t i = 0; i < want.obstacle.size(); ++i) {
        obstacles += drawn.obstacle[i];
        if (drawn.obstacle[i] == want.obstacle[i])
            continue;
        if (differ.size() < Shown)
            differ.push_back(::testing::PrintToString(At(i)) + (drawn.obstacle[i] ? " drawn" : " missed"));
        ++wrong;
    }
    std::string first;
    for (const std::string& d : differ)
        first += " " + d;
    EXPECT_EQ(obstacles, PictureObstacles);
    EXPECT_EQ(wrong, 0) << "obstacles differ from the replay's, the first:" << first;
    std::size_t start = 0;
    while (start < want.generation.size() && want.generation[start] != 0)
        ++start;
    EXPECT_EQ(drawn.start, At(start)) << "the start";
    EXPECT_EQ(drawn.draws, counted.draws) << "rand() calls to seed the grid and choose the start";
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowsSeeding, ::testing::ValuesIn(CheckedSeeds),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return std::to_string(info.param); });

}  // namespace
