/*
 * Readies the X server before the target and undoes them in the reverse order, so the target has
 * its server throughout. An empty error string means success and lets the next step run.
 */
#include "target_session.h"

#include "target.h"
#include "xserver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void TargetSession::SetUp()
{
    std::string error = StartXServer();
    if (error.empty())
        error = PrepareTarget();
    if (error.empty())
        return;
    std::fprintf(stderr, "the tests cannot run: %s\n", error.c_str());
    // Called here because exit does not run TearDown.
    StopXServer();
    std::exit(EXIT_FAILURE);
}

void TargetSession::TearDown()
{
    CleanUpTarget();
    StopXServer();
}

std::string RenewTargetSession()
{
    CleanUpTarget();
    StopXServer();
    std::string error = StartXServer();
    if (error.empty())
        error = PrepareTarget();
    return error;
}
