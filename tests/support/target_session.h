// The tests' private X server and the target, readied once for a whole test program.
#ifndef FLOOD_TESTS_TARGET_SESSION_H
#define FLOOD_TESTS_TARGET_SESSION_H

#include <gtest/gtest.h>

// Starts the X server and readies the target before the first test, and undoes both
// after the last. When either cannot be readied, the program says why and ends with
// status 1: GoogleTest would report every test as skipped, which must never pass for a
// run.
class TargetSession : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

#endif
