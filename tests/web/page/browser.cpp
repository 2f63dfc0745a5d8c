#include "browser.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = folder + "/output";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = 0;
        error_ = std::string("could not start ") + FLOOD_CHROMIUM + ": " + std::strerror(failed);
    }
}

Browser::~Browser()
{
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Browser::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    kill(-pid_, SIGKILL);  // what it left behind
    pid_ = 0;
    return false;
}

std::string Browser::Output() const
{
    std::ifstream file(folder_.Path() + "/output");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
