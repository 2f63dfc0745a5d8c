/*
 * Starts Chromium or Firefox on a page and keeps it as a child process. The constructor picks the
 * start routine by kind, and a start that fails leaves its reason in error_ instead of throwing,
 * so the caller has to read Error() first. Chromium gets its whole setup, the address included, on
 * the command line. While the browser lives, Running() tells whether it still does and gathers
 * Firefox's console messages, which Output() adds to what the process wrote.
 */
#include "browser.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#if !defined(FLOOD_CHROMIUM) && !defined(FLOOD_FIREFOX)
#error "FLOOD_CHROMIUM or FLOOD_FIREFOX names a browser that the build tests"
#endif

namespace {

#ifdef FLOOD_CHROMIUM
const char* const ChromiumProgram = FLOOD_CHROMIUM;
#else
const char* const ChromiumProgram = nullptr;  // this build tests no Chromium
#endif
// Chromium counts this budget in virtual milliseconds, so 600000 is ten minutes of page time.
const char* const VirtualTimeBudget = "--virtual-time-budget=600000";

}  // namespace

const char* BrowserName(BrowserKind kind)
{
    return kind == BrowserKind::Chromium ? "Chromium" : "Firefox";
}

void PrintTo(BrowserKind kind, std::ostream* out)
{
    *out << BrowserName(kind);
}

std::vector<BrowserKind> TestedBrowsers()
{
    std::vector<BrowserKind> browsers;
#ifdef FLOOD_CHROMIUM
    browsers.push_back(BrowserKind::Chromium);
#endif
#ifdef FLOOD_FIREFOX
    browsers.push_back(BrowserKind::Firefox);
#endif
    return browsers;
}

bool HasVirtualTime(BrowserKind kind)
{
    return kind == BrowserKind::Chromium;
}

// folder_ is built before this body runs, so its failure has to be caught here, before a browser
// starts with no place for its profile and output.
Browser::Browser(BrowserKind kind, const std::string& url, const BrowserSettings& settings) : kind_(kind)
{
    if (!folder_.Error().empty()) {
        error_ = folder_.Error();
        return;
    }
    if (kind == BrowserKind::Chromium)
        StartChromium(url, settings);
    else
        StartFirefox(url, settings);
}

// The body runs before the members are destroyed, so the processes are stopped while folder_ still
// exists and not while their profile is being removed.
Browser::~Browser()
{
    StopGroup(child_);
}

bool Browser::Running()
{
    // Polling comes before the check below, so that console messages are still collected in the
    // round that finds the browser ended.
    if (kind_ == BrowserKind::Firefox)
        KeepConsole();
    if (StillRunning(child_))
        return true;
    StopGroup(child_);  // what it left behind
    return false;
}

std::string Browser::Output() const
{
    // The file is read afresh on each call, so a later call also has what the browser wrote in the
    // meantime.
    std::ifstream file(folder_.Path() + OutputFile);
    std::ostringstream text;
    text << file.rdbuf();
    if (!console_.empty())
        text << "\nThe page's console:\n" << console_;
    return text.str();
}

void Browser::StartChromium(const std::string& url, const BrowserSettings& settings)
{
    if (ChromiumProgram == nullptr) {
        error_ = "this build tests no Chromium";
        return;
    }
    const std::string& folder = folder_.Path();
    std::vector<std::string> args{ChromiumProgram,
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--disable-quic",
                                  "--user-data-dir=" + folder + ProfileFolder,
                                  // Every name but the loopback address fails to resolve.
                                  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                                  // The canvas's role and name, for the page to note.
                                  "--enable-blink-features=ComputedAccessibilityInfo"};
    // Chromium's sandbox refuses to start as root; nobody else needs it turned off. A
    // user without user namespaces has Debian's setuid sandbox beside the browser.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    // The width alone decides: a height without a width is ignored. A viewport of 400 by 300 gives
    // "--window-size=400,300".
    if (settings.viewportWidth > 0)
        args.push_back("--window-size=" + std::to_string(settings.viewportWidth) + "," +
                       std::to_string(settings.viewportHeight));
    if (settings.overlayScrollbars)
        args.push_back("--hide-scrollbars");
    // Without its compilers V8 offers no WebAssembly at all.
    if (!settings.webAssembly)
        args.push_back("--js-flags=--jitless");
    if (settings.virtualTime)
        args.push_back(VirtualTimeBudget);
    args.push_back(url);
    // Both streams share the one file that Output() reads.
    child_ = Spawn(args, {}, Streams{Stream::File, Stream::File, folder + OutputFile});
    if (child_.pid <= 0)
        error_ = std::string("could not start ") + ChromiumProgram;
}
