/*
 * Stands between X clients and the X server that DISPLAY names, copies bytes both ways and breaks
 * every connection at a chosen count of client bytes. StartCutDisplay claims a display number and
 * starts a thread in Run, which pairs each accepted client with a connection of its own to the
 * server. Pass moves one chunk at a time and shows the client's bytes to Count and the server's to
 * Answered. All of it works on one Shared object, so one display runs at a time, and
 * StopCutDisplay must join the thread before the next start.
 */
#include "cut_display.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FirstNumber = 60;
constexpr int LastNumber = 160;
constexpr const char* LockFormat = "/tmp/.X%d-lock";
constexpr const char* SocketFormat = "/tmp/.X11-unix/X%d";
constexpr int PathSize = 108;
constexpr int Backlog = 16;
constexpr int PollMs = 50;
constexpr std::size_t ChunkBytes = 65536;
constexpr std::size_t SetupHeader = 12;  // the client's first bytes: order, version, lengths
constexpr std::size_t RequestHeader = 4;
constexpr std::size_t BigRequestHeader = 8;  // a length of 0 is followed by the real one
constexpr std::size_t ReplyHeader = 8;       // the server's answer to the setup
constexpr unsigned char SetupSucceeded = 1;
constexpr int Unit = 4;

// Reads in the byte order the client chose: bytes 01 02 give 513 little-endian and 258 big-endian.
// Without the casts, bytes from 0x80 up could turn negative and spoil the other half.
unsigned Field16(const std::string& b, std::size_t at, bool little)
{
    const auto lo = static_cast<unsigned char>(b[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(b[at + (little ? 1 : 0)]);
    return lo | hi << 8;
}

// The halves swap places as well as their bytes: 00 01 00 00 is 256 little-endian and 65536
// big-endian.
unsigned long Field32(const std::string& b, std::size_t at, bool little)
{
    return little ? Field16(b, at, true) | static_cast<unsigned long>(Field16(b, at + 2, true)) << 16
                  : Field16(b, at + 2, false) | static_cast<unsigned long>(Field16(b, at, false)) << 16;
}

// Rounds up to whole units of 4: 5 becomes 8, while 8 and 0 stay as they are.
long long Padded(unsigned bytes)
{
    return (bytes + Unit - 1) / Unit * Unit;
}

// One client's connection and the server's, and where each stream is in the protocol.
struct Pair {
    int client = -1;
    int server = -1;
    bool little = true;
    bool setUp = false;  // the setup request has passed
    std::string head;    // the start of the message being read
    long long skip = 0;  // what is left of the message
    std::string reply;   // the start of the server's answer to the setup
    long long answered = 0;
    bool served = false;
};

// The atomics are what the caller and the thread touch at the same time. The plain members are set
// before the thread starts, or read by the caller once it has been joined.
struct Proxy {
    int number = -1;
    int listener = -1;
    std::string socketPath;
    std::string lockPath;
    std::string upstream;
    long long cutAfter = NeverCut;
    std::vector<Pair> pairs;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<long long> bytes{0};
    std::atomic<long long> requests{0};
    std::atomic<bool> served{false};
    bool cut = false;
};
Proxy Shared;

std::string Formatted(const char* format, int number)
{
    char path[PathSize];
    std::snprintf(path, sizeof path, format, number);
    return path;
}

// The caller owns the descriptor returned. Without SOCK_CLOEXEC a program spawned meanwhile could
// inherit it and keep the connection open after the cut.
int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Follows the client's stream through headers and bodies. The position is kept in the pair, so a
// message may be split anywhere between two reads.
void Count(Pair& p, const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size;) {
        if (p.skip > 0) {
            const long long taken = std::min<long long>(p.skip, static_cast<long long>(size - i));
            p.skip -= taken;
            i += static_cast<std::size_t>(taken);
            continue;
        }
        p.head += data[i++];
        if (!p.setUp) {
            if (p.head.size() == SetupHeader) {
                p.little = p.head[0] == 'l';
                // Two padded strings follow the setup header: lengths 18 and 16 leave 20 + 16 = 36
                // bytes to skip.
                p.skip = Padded(Field16(p.head, 6, p.little)) + Padded(Field16(p.head, 8, p.little));
                p.setUp = true;
                p.head.clear();
            }
            continue;
        }
        // Stays -1 until the header is complete. The length counts the header too: a field of 3
        // means 12 bytes, 8 of them still to come. A field of 0 waits for the longer header.
        long long length = -1;
        if (p.head.size() == RequestHeader && Field16(p.head, 2, p.little) != 0)
            length = static_cast<long long>(Field16(p.head, 2, p.little)) * Unit;
        else if (p.head.size() == BigRequestHeader)
            length = static_cast<long long>(Field32(p.head, 4, p.little)) * Unit;
        if (length >= 0) {
            // A long header that claims fewer than its own 8 bytes must not make `skip` negative.
            p.skip = std::max<long long>(0, length - static_cast<long long>(p.head.size()));
            p.head.clear();
            ++Shared.requests;
        }
    }
}

// The server's answer to the setup: the display is served once all of a successful one
// has passed.
void Answered(Pair& p, const char* data, std::size_t size)
{
    p.answered += static_cast<long long>(size);
    for (std::size_t i = 0; i < size && p.reply.size() < ReplyHeader; ++i)
        p.reply += data[i];
    if (p.served || p.reply.size() < ReplyHeader || static_cast<unsigned char>(p.reply[0]) != SetupSucceeded)
        return;
    // The header gives the rest in units of 4: a field of 100 means 8 + 400 bytes in all. `little`
    // is known by now, as the server answers only after the client's setup has gone through Count.
    if (p.answered >= static_cast<long long>(ReplyHeader) + Field16(p.reply, 6, p.little) * Unit) {
        p.served = true;
        Shared.served = true;
    }
}

// Runs on the proxy's thread, or on the caller's once that has been joined, so it needs no lock.
// Clearing the pairs leaves any reference to one dangling. The lock file stays, which keeps the
// number taken until StopCutDisplay.
void CutEverything()
{
    Shared.cut = true;
    unlink(Shared.socketPath.c_str());
    close(Shared.listener);
    Shared.listener = -1;
    for (Pair& p : Shared.pairs) {
        close(p.client);
        close(p.server);
    }
    Shared.pairs.clear();
}

// A write may take only part of the data, so it goes on from there; an interrupted one is tried
// again.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Passes what one side sent to the other; false when the pair has ended.
bool Pass(Pair& p, bool fromClient)
{
    // One buffer serves all pairs, since only the proxy's thread comes here and each chunk is
    // written out before the next read.
    static char buffer[ChunkBytes];
    const ssize_t got = read(fromClient ? p.client : p.server, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    std::size_t size = static_cast<std::size_t>(got);
    if (!fromClient) {
        Answered(p, buffer, size);
        return WriteAll(p.client, buffer, size);
    }
    bool cutNow = false;
    // With a cut after 1000 bytes and 900 passed, a chunk of 200 is shortened to 100. Only what is
    // kept gets counted and sent, and it is sent before the connections close.
    if (Shared.cutAfter != NeverCut && Shared.bytes + static_cast<long long>(size) >= Shared.cutAfter) {
        size = static_cast<std::size_t>(std::max<long long>(0, Shared.cutAfter - Shared.bytes));
        cutNow = true;
    }
    Count(p, buffer, size);
    Shared.bytes += static_cast<long long>(size);
    const bool passed = WriteAll(p.server, buffer, size);
    if (cutNow)
        CutEverything();
    // `p` may be gone after the cut, so only locals are used here.
    return passed && !cutNow;
}

void Run()
{
    while (!Shared.stopping && !Shared.cut) {
        // Rebuilt each round: the listener is entry 0, pair i has its client at 1 + 2i and its
        // server at 2 + 2i. The timeout lets the loop notice `stopping` when nothing is sent.
        std::vector<pollfd> fds{{Shared.listener, POLLIN, 0}};
        for (const Pair& p : Shared.pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), PollMs) <= 0)
            continue;
        if ((fds[0].revents & POLLIN) != 0) {
            Pair p;
            p.client = accept4(Shared.listener, nullptr, nullptr, SOCK_CLOEXEC);
            p.server = Connect(Shared.upstream);
            if (p.client >= 0 && p.server >= 0) {
                Shared.pairs.push_back(p);
            } else {
                close(p.client);
                close(p.server);
            }
        }
        // A pair accepted above was not polled: only those before it line up with fds.
        const std::size_t polled = (fds.size() - 1) / 2;
        for (std::size_t i = 0; i < polled && !Shared.cut; ++i) {
            Pair& p = Shared.pairs[i];
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            bool open = true;
            // The server goes first, so that an answer already waiting is passed on before the
            // client's bytes can bring the cut. Any event counts, as a hang-up shows itself in the
            // read.
            if (fromServer != 0)
                open = Pass(p, false);
            if (open && fromClient != 0 && !Shared.cut)
                open = Pass(p, true);
            // After a cut the pairs are already closed and cleared.
            if (!open && !Shared.cut) {
                close(p.client);
                close(p.server);
                Shared.pairs.erase(Shared.pairs.begin() + static_cast<std::ptrdiff_t>(i));
                break;  // the descriptors polled no longer line up with the pairs
            }
        }
    }
}

// O_EXCL makes creating the lock file the claim to the number: if it exists, the number is
// another's and its files are left alone. Shared changes only on success.
bool Listen(int number)
{
    const std::string lock = Formatted(LockFormat, number);
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0)
        return false;
    const std::string pid = std::to_string(getpid()) + "\n";
    const bool written = write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    close(fd);
    const std::string path = Formatted(SocketFormat, number);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (!written || listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, Backlog) != 0) {
        if (listener >= 0)
            close(listener);
        unlink(lock.c_str());
        return false;
    }
    Shared.number = number;
    Shared.listener = listener;
    Shared.lockPath = lock;
    Shared.socketPath = path;
    return true;
}

}  // namespace

std::string StartCutDisplay(long long cutAfter, std::string* display)
{
    const char* tests = std::getenv("DISPLAY");
    if (tests == nullptr || tests[0] != ':')
        return "no local X server in DISPLAY to pass the connections on to";
    // atoi stops at the dot of a screen number: ":0.0" leads to the socket of display 0.
    Shared.upstream = Formatted(SocketFormat, std::atoi(tests + 1));
    Shared.cutAfter = cutAfter;
    Shared.bytes = 0;
    Shared.requests = 0;
    Shared.served = false;
    Shared.cut = false;
    Shared.stopping = false;
    for (int number = FirstNumber; number <= LastNumber; ++number)
        if (Listen(number)) {
            *display = ":" + std::to_string(number);
            // Starts last, because the thread reads the fields set above.
            Shared.thread = std::thread(Run);
            return "";
        }
    return "no free display number to listen as";
}

// The thread is joined before its listener and pairs are touched. The lock goes last, so the
// number is free only once the socket is gone.
void StopCutDisplay()
{
    Shared.stopping = true;
    if (Shared.thread.joinable())
        Shared.thread.join();
    if (!Shared.cut && Shared.listener >= 0)
        CutEverything();
    unlink(Shared.socketPath.c_str());
    unlink(Shared.lockPath.c_str());
}

// The total stays readable after the stop, until the next start sets it to zero.
long long CutDisplayBytes()
{
    return Shared.bytes;
}

long long CutDisplayRequests()
{
    return Shared.requests;
}

bool CutDisplayServed()
{
    return Shared.served;
}
