// A small HTTP server on 127.0.0.1 for the page under test: it serves the files of its
// folders and pages given as text, and keeps what the page posts to /report/NAME, from
// its own pages or from any other origin (a page opened from a file).
#ifndef FLOOD_HARNESS_PAGE_SERVER_H
#define FLOOD_HARNESS_PAGE_SERVER_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageServer {
public:
    // Serves GET /NAME from the first of `roots` that holds NAME, on a port of its own.
    explicit PageServer(std::vector<std::string> roots);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Empty while serving; otherwise why it could not start.
    const std::string& Error() const { return error_; }
    std::string Origin() const;  // "http://127.0.0.1:PORT"
    std::string Url(const std::string& path) const;
    // Serves `content` as /NAME, ahead of the folders.
    void AddPage(const std::string& name, const std::string& content);
    // Waits up to `timeoutMs` for a post to /report/NAME; true with its body if one came.
    bool WaitForReport(const std::string& name, int timeoutMs, std::string* body);
    // Every report posted so far, by name.
    std::map<std::string, std::string> Reports();

private:
    void Accept();
    void Serve(int connection);
    bool FindFile(const std::string& name, std::string* content);

    std::vector<std::string> roots_;
    std::string error_;
    int listener_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, std::string> reports_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

#endif
