#include "posix.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// While the window opens, standard error leads to /dev/null: Xlib writes the server's
// refusal there, libwayland that it found no runtime folder, each before the program
// can say what is wrong. The standard error the program was given is kept apart, for the
// one line that a lost display ends with, which may come at any moment of the opening.

// ---- constants -------------------------------------------------------------------
static constexpr int StandardError = 2;
static constexpr int FirstFree = 3;
static constexpr int NotKept = -1;
static constexpr const char* Nowhere = "/dev/null";
static constexpr std::size_t LineSize = 512;

// ---- state -----------------------------------------------------------------------
static int OwnErrors = NotKept;
static std::atomic_flag Ending = ATOMIC_FLAG_INIT;

void SilenceLibraries()
{
    // The standard error of this opening, not of an earlier one: a caller may have
    // pointed it elsewhere since.
    if (OwnErrors != NotKept)
        close(OwnErrors);
    OwnErrors = fcntl(StandardError, F_DUPFD_CLOEXEC, FirstFree);
    const int nowhere = open(Nowhere, O_WRONLY | O_CLOEXEC);
    if (OwnErrors == NotKept || nowhere < 0) {
        if (nowhere >= 0)
            close(nowhere);
        return;  // the libraries are heard: better than the program's own line lost
    }
    dup2(nowhere, StandardError);
    close(nowhere);
}

void HearLibraries()
{
    if (OwnErrors != NotKept)
        dup2(OwnErrors, StandardError);
}

void EndWith(const char* line, std::size_t length)
{
    // The watch's thread and the main thread may hear of the same loss at once: the
    // first says it and ends the program, the other waits for that end.
    if (Ending.test_and_set()) {
        for (;;)
            pause();
    }
    const int errors = OwnErrors != NotKept ? OwnErrors : StandardError;
    while (length > 0) {
        const ssize_t written = write(errors, line, length);
        if (written <= 0)
            break;
        line += written;
        length -= static_cast<std::size_t>(written);
    }
    _exit(EXIT_FAILURE);
}

void EndLost(const char* format, const char* name)
{
    char line[LineSize];
    const int length = std::snprintf(line, sizeof line, format, name);
    EndWith(line, length < 0 ? 0 : std::min(static_cast<std::size_t>(length), sizeof line - 1));
}
