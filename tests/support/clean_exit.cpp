/*
 * Waits for a child to end, then checks its exit status and its piped errors: silence after a
 * clean run, a single line with a reason when no window opened.
 */
#include "clean_exit.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

void ExpectCleanExit(Child& demo, int timeoutMs)
{
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, timeoutMs, &status)) << "the demo did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadErrors(demo), "");
}

void ExpectNoWindow(Child& demo, int timeoutMs, std::string* line)
{
    const std::string start = "flood: could not open the window: ";
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, timeoutMs, &status)) << "the demo did not end";
    const std::string said = ReadErrors(demo);
    // Handed over before the status checks, so the caller has the text even if those fail.
    if (line != nullptr)
        *line = said;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    // The 1 is the closing newline.
    EXPECT_GT(said.size(), start.size() + 1) << "no reason given";
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}
