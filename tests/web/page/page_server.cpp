/*
 * Answers HTTP on a loopback port for as long as a PageServer lives. One thread accepts
 * connections and hands each to a worker thread, which reads a single request, replies and closes.
 * A GET is looked up among the texts given to AddPage and then in the root folders; a POST under
 * /report/ is stored by name and wakes whoever waits in WaitForReport. Pages, reports and the stop
 * flag are shared between these threads and the caller's, under one mutex.
 */
#include "page_server.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds how long Accept can sit in poll before it looks at stopping_ again, and so how long the
// destructor waits for it.
constexpr int AcceptPollMs = 50;
constexpr int ReceiveTimeoutSeconds = 30;
constexpr std::size_t HeaderLimit = 64 * 1024;
// 67108864 bytes, which is exactly one 4096 x 4096 RGBA capture; a body of just this length is
// still taken.
constexpr std::size_t BodyLimit = 64 * 1024 * 1024;
const std::string ReportPrefix = "/report/";

std::string ContentType(const std::string& name)
{
    // The size test comes first because the subtraction is unsigned: "a.js" against ".wasm" would
    // wrap 4 - 5 to a huge offset.
    const auto ends = [&name](const std::string& tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (ends(".html"))
        return "text/html; charset=utf-8";
    if (ends(".js"))
        return "text/javascript; charset=utf-8";
    // Browsers compile WebAssembly while it streams in only when it comes with this type.
    if (ends(".wasm"))
        return "application/wasm";
    return "application/octet-stream";
}

// A file name of the served folders: no folder part, nothing hidden.
bool PlainName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    // Neither '/' nor '%' passes, so "a/b.js" and "a%2Fb.js" are both refused; the path is never
    // percent-decoded.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

bool SendAll(int connection, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection the
        // browser has dropped into an error return; without it SIGPIPE would end the test process.
        const ssize_t n = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Cross-origin isolation gives the page a clock to 5 microseconds rather than 100, fine
// enough to measure a 1 ms pause. `extra` is more header lines, each ending in CRLF.
void Respond(int connection, const std::string& status, const std::string& type, const std::string& body,
             const std::string& extra = "")
{
    std::ostringstream head;
    head << "HTTP/1.1 " << status << "\r\nContent-Type: " << type << "\r\nContent-Length: " << body.size()
         << "\r\nCache-Control: no-store\r\nCross-Origin-Opener-Policy: same-origin"
         << "\r\nCross-Origin-Embedder-Policy: require-corp\r\n" << extra << "Connection: close\r\n\r\n";
    if (SendAll(connection, head.str()))
        SendAll(connection, body);
}

// Header names are matched in any case. getline leaves the '\r' on each line, but strtoull skips
// the leading space and stops at it, so "Content-Length: 12\r" gives 12. A missing header or one
// without digits gives 0, read as an empty body.
std::size_t ContentLength(const std::string& head)
{
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "content-length")
            return static_cast<std::size_t>(std::strtoull(line.c_str() + colon + 1, nullptr, 10));
    }
    return 0;
}

}  // namespace

PageServer::PageServer(std::vector<std::string> roots) : roots_(std::move(roots))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers running side by side do not collide;
    // getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The chain stops at the first call that fails, so errno still belongs to that call when the
    // message is made.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error_ = std::string("could not listen on 127.0.0.1: ") + std::strerror(errno);
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, once listener_ and port_ are set; after a failure there is no thread, which is
    // why the destructor tests joinable.
    acceptor_ = std::thread([this] { Accept(); });
}

// The order matters: the acceptor is joined first, so workers_ can no longer grow while it is
// walked, and the listener is closed only when nothing polls it. The mutex is released before the
// joins because the threads need it to finish. A worker stuck on a silent connection can hold this
// up until its receive timeout.
PageServer::~PageServer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (acceptor_.joinable())
        acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    if (listener_ >= 0)
        close(listener_);
}

std::string PageServer::Origin() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string PageServer::Url(const std::string& path) const
{
    return Origin() + "/" + path;
}

void PageServer::AddPage(const std::string& name, const std::string& content)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[name] = content;
}

bool PageServer::WaitForReport(const std::string& name, int timeoutMs, std::string* body)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first wait, so a report that came before the call counts.
    // Reports are not removed, and a later call for the same name returns at once.
    const bool came = arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return reports_.count(name) != 0; });
    if (came && body != nullptr)
        *body = reports_[name];
    return came;
}

std::map<std::string, std::string> PageServer::Reports()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

void PageServer::Accept()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, AcceptPollMs) <= 0)
            continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const timeval timeout{ReceiveTimeoutSeconds, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::lock_guard<std::mutex> lock(mutex_);
        // The worker owns the connection and closes it here, whichever way Serve returns. Finished
        // threads stay in workers_ until the destructor joins them.
        workers_.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
}

bool PageServer::FindFile(const std::string& name, std::string* content)
{
    {
        // The lock covers only the lookup and the copy, so reading a file below does not hold up
        // the other threads. roots_ needs no lock, as it does not change after construction.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto page = pages_.find(name);
        if (page != pages_.end()) {
            *content = page->second;
            return true;
        }
    }
    if (!PlainName(name))
        return false;
    for (const std::string& root : roots_) {
        std::ifstream file(root + "/" + name, std::ios::binary);
        if (file) {
            std::ostringstream data;
            data << file.rdbuf();
            *content = data.str();
            return true;
        }
    }
    return false;
}

// One request per connection, answered and closed.
void PageServer::Serve(int connection)
{
    std::string data;
    char buffer[16384];
    std::size_t headEnd = std::string::npos;
    // The blank line that ends the head may arrive split over two reads, so the whole of data is
    // searched again after each. The limit is tested before a read, so data can pass it by up to
    // one buffer.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < HeaderLimit) {
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (headEnd == std::string::npos)
        return;
    const std::string head = data.substr(0, headEnd);
    std::istringstream requestLine(head);
    std::string method, target;
    requestLine >> method >> target;
    const std::string path = target.substr(0, target.find('?'));

    if (method == "POST" && path.compare(0, ReportPrefix.size(), ReportPrefix) == 0) {
        const std::size_t length = ContentLength(head);
        if (length > BodyLimit)
            return Respond(connection, "413 Payload Too Large", "text/plain", "");
        // The reads above may already have taken the start of the body; it begins after the 4
        // bytes of the blank line.
        std::string body = data.substr(headEnd + 4);
        while (body.size() < length) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            body.append(buffer, static_cast<std::size_t>(n));
        }
        body.resize(length);
        {
            // The body is stored before the waiters are woken, so they find it when they test
            // again. A second post to the same name replaces the first.
            std::lock_guard<std::mutex> lock(mutex_);
            reports_[path.substr(ReportPrefix.size())] = std::move(body);
        }
        arrived_.notify_all();
        // A page opened from a file reports from an origin of its own.
        return Respond(connection, "204 No Content", "text/plain", "", "Access-Control-Allow-Origin: *\r\n");
    }
    std::string content;
    if (method == "GET" && path.size() > 1 && FindFile(path.substr(1), &content))
        return Respond(connection, "200 OK", ContentType(path), content);
    Respond(connection, "404 Not Found", "text/plain", "not here\n");
}
