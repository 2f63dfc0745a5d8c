// A WebDriver BiDi session with a browser on 127.0.0.1, over the WebSocket at /session:
// commands go out as JSON text and each waits for the answer of its id; the events that
// come meanwhile are kept, in order, for the caller to read.
#ifndef FLOOD_HARNESS_BIDI_H
#define FLOOD_HARNESS_BIDI_H

#include <string>
#include <vector>

class BidiSession {
public:
    BidiSession() = default;
    ~BidiSession();
    BidiSession(const BidiSession&) = delete;
    BidiSession& operator=(const BidiSession&) = delete;

    // Connects to ws://127.0.0.1:PORT/session and starts a session within `timeoutMs`;
    // false, with Error set, when it could not.
    bool Open(int port, int timeoutMs);
    // Sends `method` with `params` (a JSON object) and waits up to `timeoutMs` for its
    // answer; true with the answer's result (JSON) when it succeeded, otherwise false
    // with Error set.
    bool Command(const std::string& method, const std::string& params, int timeoutMs, std::string* result);
    // Reads what has come without waiting: the events, kept for TakeEvents.
    void Poll();
    // The events that came since the last call, each a JSON message.
    std::vector<std::string> TakeEvents();
    const std::string& Error() const { return error_; }

private:
    bool SendText(const std::string& text);
    // One whole message, waiting up to `timeoutMs`; false on a time-out or a close.
    bool Receive(int timeoutMs, std::string* message);
    bool ReadFrame(int timeoutMs, int* opcode, bool* final, std::string* payload);
    bool ReadExactly(std::size_t count, int timeoutMs, std::string* out);
    // Adds what has come to buffered_, waiting up to `timeoutMs`; false when nothing came.
    bool ReadMore(int timeoutMs);

    int socket_ = -1;
    int nextId_ = 1;
    std::string buffered_;  // bytes read past the last frame
    std::vector<std::string> events_;
    std::string error_;
};

// The first string value of `key` in the JSON text `json` at or after `from`, its escapes
// undone; empty when there is none. `at`, when given, is set past it.
std::string JsonString(const std::string& json, const std::string& key, std::size_t from = 0,
                       std::size_t* at = nullptr);
// `text` as a JSON string, quotes included.
std::string JsonQuoted(const std::string& text);

#endif
