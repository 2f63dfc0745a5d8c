// The tests' private X server and the target, readied once for a whole test program.
#ifndef FLOOD_TESTS_TARGET_SESSION_H
#define FLOOD_TESTS_TARGET_SESSION_H

#include <gtest/gtest.h>

#include <string>

// Starts the X server and readies the target before the first test, and undoes both
// after the last. When either cannot be readied, the program says why and ends with
// status 1: GoogleTest would report every test as skipped, which must never pass for a
// run.
class TargetSession : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// After a test has ended the session's X server: the target undone, a fresh server
// started and the target readied again, for the tests that follow. An empty string on
// success, otherwise what went wrong.
std::string RenewTargetSession();

#endif
