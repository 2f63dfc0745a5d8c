#include "browser.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#ifndef FLOOD_CHROMIUM
#error "FLOOD_CHROMIUM names the browser"
#endif

Browser::Browser(const std::string& url, const std::vector<std::string>& flags)
{
    if (!folder_.Error().empty()) {
        error_ = folder_.Error();
        return;
    }
    const std::string& folder = folder_.Path();
    std::vector<std::string> args{FLOOD_CHROMIUM,
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--disable-quic",
                                  "--user-data-dir=" + folder + "/profile",
                                  // Every name but the loopback address fails to resolve.
                                  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"};
    // Chromium's sandbox refuses to start as root; nobody else needs it turned off.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(url);
    child_ = Spawn(args, {}, Streams{Stream::File, Stream::File, folder + "/output"});
    if (child_.pid <= 0)
        error_ = std::string("could not start ") + FLOOD_CHROMIUM;
}

Browser::~Browser()
{
    StopGroup(child_);
}

bool Browser::Running()
{
    if (StillRunning(child_))
        return true;
    StopGroup(child_);  // what it left behind
    return false;
}

std::string Browser::Output() const
{
    std::ifstream file(folder_.Path() + "/output");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
