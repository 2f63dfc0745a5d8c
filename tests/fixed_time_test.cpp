// What FLOOD_TEST_TIME makes of the calendar time, through the time shim as a test build
// links it in (--wrap): the preloaded forms compile the same file.
#include "known_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr const char* Variable = "FLOOD_TEST_TIME";

struct Given {
    const char* name;
    const char* text;
    long long seconds;  // what time() answers, before a narrow time_t keeps its low bits
};

void PrintTo(const Given& g, std::ostream* out)
{
    *out << g.name;
}

class FixedTime : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(Variable); }
};

// Both ways of asking: the answer, and the answer written through the pointer.
void ExpectTime(std::time_t want)
{
    std::time_t written = 0;
    EXPECT_EQ(std::time(nullptr), want);
    EXPECT_EQ(std::time(&written), want);
    EXPECT_EQ(written, want);
}

TEST_F(FixedTime, WithoutTheVariableTimeIsTheKnownSeed)
{
    ASSERT_EQ(std::getenv(Variable), nullptr) << "the test environment seals the variable away";
    ExpectTime(static_cast<std::time_t>(KnownSeed));
}

class FixedTimeOf : public FixedTime, public ::testing::WithParamInterface<Given> {};

TEST_P(FixedTimeOf, TimeIsTheNumberGiven)
{
    ASSERT_EQ(setenv(Variable, GetParam().text, 1), 0);
    ExpectTime(static_cast<std::time_t>(GetParam().seconds));
}

INSTANTIATE_TEST_SUITE_P(Numbers, FixedTimeOf,
                         ::testing::Values(Given{"Zero", "0", 0}, Given{"AnotherKnownSeed", "1767052800", 1767052800},
                                           Given{"LargestSeed", "4294967295", 4294967295LL},
                                           Given{"Negative", "-1", -1}, Given{"Signed", "+42", 42},
                                           Given{"LeadingZeros", "007", 7},
                                           Given{"Largest", "9223372036854775807", 9223372036854775807LL}),
                         [](const ::testing::TestParamInfo<Given>& info) { return std::string(info.param.name); });

class MalformedTime : public FixedTime, public ::testing::WithParamInterface<Given> {};

// A regular expression for a death test that matches just `text`.
std::string Literally(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A variable that is not a whole number must stop the program, not seed some other grid.
TEST_P(MalformedTime, StopsTheProgramNamingTheVariable)
{
    ASSERT_EQ(setenv(Variable, GetParam().text, 1), 0);
    const std::string said = std::string(Variable) + "=" + GetParam().text + " is not a whole number of seconds";
    EXPECT_DEATH(std::time(nullptr), Literally(said));
}

INSTANTIATE_TEST_SUITE_P(Texts, MalformedTime,
                         ::testing::Values(Given{"Empty", "", 0}, Given{"Word", "tomorrow", 0},
                                           Given{"TrailingText", "12abc", 0}, Given{"LeadingBlank", " 12", 0},
                                           Given{"TrailingBlank", "12 ", 0}, Given{"Hexadecimal", "0x10", 0},
                                           Given{"Fraction", "1.5", 0}, Given{"SignAlone", "-", 0},
                                           Given{"TooLarge", "9223372036854775808", 0}),
                         [](const ::testing::TestParamInfo<Given>& info) { return std::string(info.param.name); });

}  // namespace
