// The page under test in a headless browser (browser.h). The test copy of the page is the built page
// with hooks.js run ahead of the page's own script: hooks.js pins the calendar time,
// captures the canvas after flips and once the flips have stopped, closes the page, and
// posts all it saw to the test's server.
//
// The served page's copy is index.html, served beside flood.js and flood.wasm, with
// hooks.js fetched from the server too. The page that opens from a file is tested as it
// is used: its copy is flood.html with hooks.js written inside it, alone in a folder of
// its own and opened from a file:// address, so that it can run on nothing but what it
// holds; it posts its reports to the server over HTTP.
#ifndef FLOOD_HARNESS_PAGE_RUN_H
#define FLOOD_HARNESS_PAGE_RUN_H

#include "browser.h"
#include "picture.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

enum class PageSource { Served, File };

// "Served" or "FromFile", for test names.
const char* PageName(PageSource source);
void PrintTo(PageSource source, std::ostream* out);

struct PageOptions {
    BrowserKind browser = BrowserKind::Chromium;
    PageSource source = PageSource::Served;
    std::string query;         // for hooks.js: "seed=7&early=20", say
    BrowserSettings settings;  // for the browser
    int timeoutMs = 120000;    // real time
};

struct PageRun {
    std::string error;                          // empty when hooks.js reported in time
    std::map<std::string, std::string> info;    // hooks.js's findings, by name
    std::map<std::string, std::string> frames;  // canvas captures (RGBA), by name
    std::string browserOutput;
};

PageRun RunPage(const PageOptions& options);

// hooks.js's findings as it posts them, "name=value" lines with each value encoded as
// encodeURIComponent does, read and written.
std::map<std::string, std::string> ParseInfo(const std::string& lines);
std::string InfoLines(const std::map<std::string, std::string>& info);

// A run kept in `folder` for tests in other processes: error.txt (empty when the page
// reported), info.txt (the findings as hooks.js posts them), NAME.rgba and, to look at,
// NAME.ppm for every capture, and browser.txt. The folder is emptied first; error.txt
// comes last, so a folder without it holds no whole run. False, with `error` set, when
// it could not be written.
bool StoreRun(const PageRun& run, const std::string& folder, std::string* error);
// The run stored in `folder`; its error says so when there is none.
PageRun LoadRun(const std::string& folder);

// The capture `name` as a picture; empty (w 0) when there is none of the canvas's size.
Capture Frame(const PageRun& run, const std::string& name);
// How many pixels of the capture `name` are not fully opaque.
long long NotOpaque(const PageRun& run, const std::string& name);
// An item of the info as a number; `otherwise` when missing or not a number.
long long InfoNumber(const PageRun& run, const std::string& key, long long otherwise = -1);
std::string InfoText(const PageRun& run, const std::string& key);

#endif
