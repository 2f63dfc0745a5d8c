/*
 * Talks to a browser over a WebSocket on the loopback interface: commands go out as JSON, and
 * answers and events come back on the same connection. Open must succeed first; it connects, does
 * the HTTP upgrade and starts a session through Command. Incoming bytes climb from ReadMore
 * through ReadExactly and ReadFrame to Receive, which joins frames into one message. Surplus bytes
 * wait in buffered_ for the next read, and events that Command or Poll meet wait in events_ for
 * TakeEvents. The JSON helpers scan the text in place and build no tree.
 */
#include "bidi.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RestOfMessageMs = 10000;  // once a message has begun
constexpr std::size_t HeaderLimit = 16 * 1024;
// Caps one frame's announced size as well as the sum of a message's fragments.
constexpr std::size_t MessageLimit = 256 * 1024 * 1024;
constexpr unsigned char FinalBit = 0x80;
constexpr unsigned char MaskBit = 0x80;
constexpr unsigned char OpcodeBits = 0x0F;
constexpr unsigned char LengthBits = 0x7F;
constexpr int Continuation = 0x0, Text = 0x1, Close = 0x8, Ping = 0x9, Pong = 0xA;
// Values of the 7-bit length field that are markers, not lengths: the real size follows in 2 or 8
// bytes. Sizes up to 125 stand in the field itself.
constexpr unsigned SixteenBitLength = 126, SixtyFourBitLength = 127;
constexpr std::size_t MaskBytes = 4;
constexpr std::size_t KeyBytes = 16;
constexpr std::size_t ChunkBytes = 64 * 1024;
const char* const SessionPath = "/session";
const char* const Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* const EventType = "event";

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative timeout as waiting without end. Passing the
// remainder of one deadline down lets several reads share a single time limit.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Each group of three bytes becomes 24 bits, read out as four 6-bit digits; a short last group is
// padded with '='. The single byte "M" (0x4D) gives the digits 19 and 16, hence "TQ==".
std::string Base64(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        text += Base64Digits[(value >> 18) & 63];
        text += Base64Digits[(value >> 12) & 63];
        text += i + 1 < bytes.size() ? Base64Digits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Base64Digits[value & 63] : '=';
    }
    return text;
}

std::string RandomBytes(std::size_t count)
{
    static std::random_device source;
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(source() & 0xFF);
    return bytes;
}

// send() may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a connection closed by the peer into a false result instead of a SIGPIPE that
// would end the process.
bool SendAll(int socket, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A frame from the client: final, masked as every client's must be.
std::string Frame(int opcode, const std::string& payload)
{
    std::string frame(1, static_cast<char>(FinalBit | opcode));
    const std::size_t size = payload.size();
    // The shortest length form that fits is chosen. A payload of 5 bytes is told in the field
    // itself; one of 300 (0x012C) takes the 16-bit marker, then 0x01 and 0x2C, high byte first.
    if (size < SixteenBitLength) {
        frame += static_cast<char>(MaskBit | size);
    } else if (size <= 0xFFFF) {
        frame += static_cast<char>(MaskBit | SixteenBitLength);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xFF);
    } else {
        frame += static_cast<char>(MaskBit | SixtyFourBitLength);
        // The cast to 64 bits keeps the shift by 56 defined where size_t has only 32.
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((static_cast<unsigned long long>(size) >> shift) & 0xFF);
    }
    const std::string mask = RandomBytes(MaskBytes);
    frame += mask;
    // XOR with the mask, repeated every four bytes; the same operation takes it off again, as
    // ReadFrame does.
    for (std::size_t i = 0; i < size; ++i)
        frame += static_cast<char>(payload[i] ^ mask[i % MaskBytes]);
    return frame;
}

// Past the JSON string that starts at `i` (its opening quote).
std::size_t SkipString(const std::string& json, std::size_t i)
{
    for (++i; i < json.size(); ++i) {
        // Steps over the escaped character too, so that \" does not end the string.
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return i + 1;
    }
    // An unterminated string ends with the text.
    return json.size();
}

// Code points come from four hex digits, so they are at most 0xFFFF and three bytes are the
// longest form. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void AppendUtf8(unsigned code, std::string* out)
{
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The JSON string that starts at `i`, its escapes undone.
std::string Unquoted(const std::string& json, std::size_t i)
{
    std::string text;
    const std::size_t end = SkipString(json, i);
    // `end` lies just past the closing quote, so the loop stops before that quote.
    for (++i; i + 1 < end; ++i) {
        if (json[i] != '\\') {
            text += json[i];
            continue;
        }
        const char escaped = json[++i];
        switch (escaped) {
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u':
            AppendUtf8(static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16)), &text);
            // Moves to the last of the four digits; the loop's own step then passes it.
            i += 4;
            break;
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default: text += escaped;
        }
    }
    return text;
}

// The raw text of the member `key` of the object `json` itself, not of one inside it;
// empty when it has none.
std::string Member(const std::string& json, const std::string& key)
{
    int depth = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const std::size_t end = SkipString(json, i);
            std::size_t colon = json.find_first_not_of(" \t\r\n", end);
            // A string is a key only where a colon follows it, so a value with the same text is
            // passed over. Depth 1 is inside the outermost braces. The key is compared with its
            // escapes undone.
            if (depth == 1 && colon != std::string::npos && json[colon] == ':' && Unquoted(json, i) == key) {
                const std::size_t start = json.find_first_not_of(" \t\r\n", colon + 1);
                std::size_t stop = start;
                // Finds the end of the value: the first comma or closing bracket outside whatever
                // the value itself opens. For the key result in {"id":7,"result":{"a":[1,2]}} the
                // comma in the array is passed at inner 2, and the last brace, met at inner 0,
                // ends the value {"a":[1,2]}.
                for (int inner = 0; stop < json.size(); ++stop) {
                    const char v = json[stop];
                    if (v == '"') {
                        // Stops on the closing quote, so that the loop's step goes on right after
                        // it; brackets and commas within strings are thus never counted.
                        stop = SkipString(json, stop) - 1;
                    } else if (v == '{' || v == '[') {
                        ++inner;
                    } else if (v == '}' || v == ']') {
                        if (inner-- == 0)
                            break;
                    } else if (v == ',' && inner == 0) {
                        break;
                    }
                }
                return json.substr(start, stop - start);
            }
            i = end - 1;
        }
    }
    return "";
}

// A member that is absent or no string gives the same empty result as an empty string.
std::string MemberString(const std::string& json, const std::string& key)
{
    const std::string value = Member(json, key);
    return !value.empty() && value[0] == '"' ? Unquoted(value, 0) : "";
}

}  // namespace

// Unlike Member, this looks at any depth and takes the first match at or after `from` whose value
// is a string. `at` receives the position just past that value, from which a caller can search on
// for the next one, or npos when nothing is found.
std::string JsonString(const std::string& json, const std::string& key, std::size_t from, std::size_t* at)
{
    const std::string quoted = JsonQuoted(key);
    for (std::size_t i = json.find(quoted, from); i != std::string::npos; i = json.find(quoted, i + 1)) {
        const std::size_t colon = json.find_first_not_of(" \t\r\n", i + quoted.size());
        if (colon == std::string::npos || json[colon] != ':')
            continue;
        const std::size_t value = json.find_first_not_of(" \t\r\n", colon + 1);
        if (value == std::string::npos || json[value] != '"')
            continue;
        if (at)
            *at = SkipString(json, value);
        return Unquoted(json, value);
    }
    if (at)
        *at = std::string::npos;
    return "";
}

std::string JsonQuoted(const std::string& text)
{
    static const char* const hex = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            quoted += "\\u00";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

BidiSession::~BidiSession()
{
    if (socket_ >= 0)
        close(socket_);
}

bool BidiSession::Open(int port, int timeoutMs)
{
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ < 0 || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error_ = "no connection to the browser's port " + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string request = std::string("GET ") + SessionPath + " HTTP/1.1\r\nHost: " + host +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                                Base64(RandomBytes(KeyBytes)) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!SendAll(socket_, request)) {
        error_ = "could not ask the browser for a WebSocket";
        return false;
    }
    // One deadline covers the handshake and the session.new command after it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t end = std::string::npos;
    while ((end = buffered_.find("\r\n\r\n")) == std::string::npos) {
        if (buffered_.size() > HeaderLimit || !ReadMore(MsLeft(deadline))) {
            error_ = "the browser did not answer the WebSocket handshake: " + buffered_.substr(0, 200);
            return false;
        }
    }
    const std::string status = buffered_.substr(0, buffered_.find("\r\n"));
    // Only the headers go: bytes that came with them are already the start of the first frame.
    buffered_.erase(0, end + 4);
    if (status.find(" 101 ") == std::string::npos) {
        error_ = "the browser refused the WebSocket: " + status;
        return false;
    }
    std::string ignored;
    return Command("session.new", "{\"capabilities\":{}}", MsLeft(deadline), &ignored);
}

// `params` is pasted in as it is and must be valid JSON, whereas `method` is quoted here. `result`
// receives raw JSON and is written only on success.
bool BidiSession::Command(const std::string& method, const std::string& params, int timeoutMs, std::string* result)
{
    const int id = nextId_++;
    if (!SendText("{\"id\":" + std::to_string(id) + ",\"method\":" + JsonQuoted(method) + ",\"params\":" + params +
                  "}")) {
        error_ = method + ": could not send it";
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string message;
        if (!Receive(MsLeft(deadline), &message)) {
            error_ = method + ": no answer within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        const std::string type = MemberString(message, "type");
        if (type == EventType) {
            // Events may arrive ahead of the answer; they are kept in order of arrival.
            events_.push_back(message);
            continue;
        }
        // Passes over an answer to an earlier command, such as one whose wait had run out.
        if (Member(message, "id") != std::to_string(id))
            continue;
        if (type == "success") {
            *result = Member(message, "result");
            return true;
        }
        error_ = method + ": " + MemberString(message, "error") + ": " + MemberString(message, "message");
        return false;
    }
}

// Takes in what has already arrived without waiting for a new message, though one that has begun
// is read to its end. Messages other than events are dropped, as no command is waiting for them.
void BidiSession::Poll()
{
    std::string message;
    while (socket_ >= 0 && Receive(0, &message))
        if (MemberString(message, "type") == EventType)
            events_.push_back(message);
}

std::vector<std::string> BidiSession::TakeEvents()
{
    std::vector<std::string> taken;
    // The swap hands over the queue and leaves it empty, so each event is delivered once.
    taken.swap(events_);
    return taken;
}

bool BidiSession::SendText(const std::string& text)
{
    return socket_ >= 0 && SendAll(socket_, Frame(Text, text));
}

bool BidiSession::Receive(int timeoutMs, std::string* message)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    message->clear();
    for (;;) {
        int opcode = 0;
        bool final = false;
        std::string payload;
        // The rest of a message once begun is waited for, whatever the time asked for.
        const int waitMs = message->empty() ? MsLeft(deadline) : std::max(MsLeft(deadline), RestOfMessageMs);
        if (!ReadFrame(waitMs, &opcode, &final, &payload))
            return false;
        // Control frames may come between the fragments of a message, so they are answered without
        // touching the text gathered so far.
        if (opcode == Ping) {
            SendAll(socket_, Frame(Pong, payload));
            continue;
        }
        if (opcode == Close) {
            close(socket_);
            // Marks the connection as gone: later sends and reads fail at once, and the destructor
            // does not close the descriptor a second time.
            socket_ = -1;
            return false;
        }
        if (opcode != Text && opcode != Continuation)
            continue;
        *message += payload;
        if (message->size() > MessageLimit)
            return false;
        if (final)
            return true;
    }
}

bool BidiSession::ReadFrame(int timeoutMs, int* opcode, bool* final, std::string* payload)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string head;
    if (!ReadExactly(2, timeoutMs, &head))
        return false;
    // A frame once begun is read whole, whatever the time asked for.
    const int wholeMs = std::max(MsLeft(deadline), RestOfMessageMs);
    *final = (head[0] & FinalBit) != 0;
    *opcode = head[0] & OpcodeBits;
    unsigned long long size = static_cast<unsigned char>(head[1]) & LengthBits;
    std::string extended;
    if (size == SixteenBitLength || size == SixtyFourBitLength) {
        if (!ReadExactly(size == SixteenBitLength ? 2 : 8, wholeMs, &extended))
            return false;
        // The extended length comes high byte first: 0x01, 0x2C gives 1 * 256 + 44 = 300.
        size = 0;
        for (const char byte : extended)
            size = (size << 8) | static_cast<unsigned char>(byte);
    }
    std::string mask;
    if ((head[1] & MaskBit) != 0 && !ReadExactly(MaskBytes, wholeMs, &mask))
        return false;
    // The size is checked before any payload is read, so an oversized announcement does not fill
    // the buffer.
    if (size > MessageLimit || !ReadExactly(static_cast<std::size_t>(size), wholeMs, payload))
        return false;
    if (!mask.empty())
        for (std::size_t i = 0; i < payload->size(); ++i)
            (*payload)[i] = static_cast<char>((*payload)[i] ^ mask[i % MaskBytes]);
    return true;
}

// Takes bytes off the buffer only once all `count` are there. When time runs out after one byte of
// a frame's head, that byte stays for the next call.
bool BidiSession::ReadExactly(std::size_t count, int timeoutMs, std::string* out)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (buffered_.size() < count)
        if (!ReadMore(MsLeft(deadline)))
            return false;
    *out = buffered_.substr(0, count);
    buffered_.erase(0, count);
    return true;
}

// Waits for input, then appends one chunk, which may hold part of a frame or several. False means
// that time ran out, the peer closed the connection (recv gives 0) or an error occurred.
bool BidiSession::ReadMore(int timeoutMs)
{
    pollfd ready{socket_, POLLIN, 0};
    if (socket_ < 0 || poll(&ready, 1, timeoutMs) <= 0)
        return false;
    char chunk[ChunkBytes];
    const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffered_.append(chunk, static_cast<std::size_t>(n));
    return true;
}
