// Run under Wine by the harness of the Windows build's tests (tests/wine/target/wine.cpp)
// as the first program of a session in the test run's prefix. Wine holds a program's start
// until its start-up has finished (wineboot, the services, the hosts of the drivers), so
// once the holder has the desktop, which Wine's explorer serves, nothing of Wine's is left
// to start; it says "ready" on standard output and keeps the session, and with it the
// desktop, until the harness ends the session. The programs under test then run in a
// session that neither starts nor ends around them, whose processes write on the
// holder's standard error, not on theirs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    if (GetDesktopWindow() == nullptr) {
        std::fprintf(stderr, "session-holder: no desktop (error %lu)\n", GetLastError());
        return EXIT_FAILURE;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return EXIT_SUCCESS;
}
