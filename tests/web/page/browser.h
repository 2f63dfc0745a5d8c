// Headless Chromium on one page, as a child process group of the test, with a fresh
// profile and no network beyond 127.0.0.1.
#ifndef FLOOD_HARNESS_BROWSER_H
#define FLOOD_HARNESS_BROWSER_H

#include "child_process.h"
#include "private_folder.h"

#include <string>
#include <vector>

class Browser {
public:
    // Opens `url`; `flags` are added to the ones every run has.
    Browser(const std::string& url, const std::vector<std::string>& flags);
    // Ends the browser and every process it started, and removes its profile.
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Empty once started; otherwise why it did not start.
    const std::string& Error() const { return error_; }
    bool Running();
    // What the browser wrote to its standard output and error so far.
    std::string Output() const;

private:
    Child child_;
    PrivateFolder folder_{"flood-browser", "the profile"};  // the profile and the output
    std::string error_;
};

#endif
