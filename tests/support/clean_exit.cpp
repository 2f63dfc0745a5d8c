#include "clean_exit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

void ExpectCleanExit(Child& demo, int timeoutMs)
{
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, timeoutMs, &status)) << "the demo did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadErrors(demo), "");
}
