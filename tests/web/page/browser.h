// A headless browser on one page, as a child process group of the test, with a fresh
// profile and no network beyond 127.0.0.1: Chromium, given the page's address when it
// starts, or Firefox ESR, driven over WebDriver BiDi (firefox.cpp). Each browser that
// the build tests is there because its suite is on.
#ifndef FLOOD_HARNESS_BROWSER_H
#define FLOOD_HARNESS_BROWSER_H

#include "bidi.h"
#include "child_process.h"
#include "private_folder.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

enum class BrowserKind { Chromium, Firefox };

// "Chromium" or "Firefox", for test names.
const char* BrowserName(BrowserKind kind);
void PrintTo(BrowserKind kind, std::ostream* out);
// The browsers that this build tests, those whose suites are on.
std::vector<BrowserKind> TestedBrowsers();
// Whether the browser can run a page in virtual time (BrowserSettings::virtualTime).
bool HasVirtualTime(BrowserKind kind);

// What a run asks of the browser; each browser has its own way to give it.
struct BrowserSettings {
    int viewportWidth = 0;  // 0: the browser's own size
    int viewportHeight = 0;
    bool overlayScrollbars = false;  // scrollbars over the page, taking no room, as on a phone
    bool webAssembly = true;         // false: the browser's WebAssembly turned off
    bool virtualTime = true;         // pauses cost no real time, where the browser can (Chromium)
};

class Browser {
public:
    // Opens `url`.
    Browser(BrowserKind kind, const std::string& url, const BrowserSettings& settings);
    // Ends the browser and every process it started, and removes its profile.
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Empty once started; otherwise why it did not start.
    const std::string& Error() const { return error_; }
    bool Running();
    // What the browser wrote to its standard output and error so far, and the page's
    // console messages where the browser reports them over its session.
    std::string Output() const;
    // What the browser's accessibility tree says of the page's canvas, where the page
    // cannot ask it itself (Firefox): "canvasRole" and "canvasName" as the page would
    // note them. Empty for Chromium, whose page notes them itself.
    std::map<std::string, std::string> CanvasAccessibility();

private:
    void StartChromium(const std::string& url, const BrowserSettings& settings);
    void StartFirefox(const std::string& url, const BrowserSettings& settings);
    // The port that Firefox says its session listens on; 0, with error_ set, when it
    // said none before it ended or in time.
    int FirefoxPort();
    void KeepConsole();

    // In the private folder: the browser's standard output and error, and its profile.
    static constexpr const char* OutputFile = "/output";
    static constexpr const char* ProfileFolder = "/profile";

    BrowserKind kind_;
    Child child_;
    PrivateFolder folder_{"flood-browser", "the profile"};  // the profile and the output
    BidiSession session_;                                   // Firefox's
    std::string context_;                                   // the page's, in the session
    std::string console_;
    std::string error_;
};

#endif
