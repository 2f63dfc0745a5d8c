/*
 * Runs a page in a browser and turns what it reports into a PageRun. RunPage puts the hooks ahead
 * of the page's first script, in a page it serves or in a copy written to a private folder, opens
 * that in a Browser and waits until the closing report comes, the browser ends or the time is up.
 * The closing report becomes run.info and the other reports become run.frames. The functions after
 * it read those two maps, and Frame needs the width and height from run.info to make sense of a
 * frame's bytes.
 */
#include "page_run.h"

#include "browser.h"
#include "page_server.h"
#include "private_folder.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#ifndef FLOOD_PAGE_DIR
#error "FLOOD_PAGE_DIR names the folder of the page to serve, unpacked from its zip"
#endif
#ifndef FLOOD_HOOKS_DIR
#error "FLOOD_HOOKS_DIR names the folder of hooks.js"
#endif
#if !defined(FLOOD_SERVED_PAGE) || !defined(FLOOD_FILE_PAGE)
#error "FLOOD_SERVED_PAGE names the page served in FLOOD_PAGE_DIR, FLOOD_FILE_PAGE the page that opens from a file"
#endif

namespace {

constexpr int WaitStepMs = 100;
constexpr int RgbaBytes = 4;
constexpr int RealTimeQuietMs = 3000;
const char* const QuietSetting = "quiet=";
const char* const HooksTag = "<script src=\"hooks.js\"></script>\n";
const char* const ServedPage = FLOOD_SERVED_PAGE;
const char* const FilePage = FLOOD_FILE_PAGE;
// The file page's copy with the hooks inside keeps the shipped page's name.
const std::string FilePageName = std::string(FilePage).substr(std::string(FilePage).rfind('/') + 1);
const char* const ScriptOpens = "<script";
const char* const ScriptCloses = "</script";
const char* const DoneReport = "done";
const char* const HexDigits = "0123456789ABCDEF";

// A file that cannot be read gives the same empty text as an empty one; the callers take either as
// a failure.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

// The page with `hooks` ahead of its first script; empty when it has no script.
std::string WithHooks(const std::string& page, const std::string& hooks)
{
    // The tag is looked for without its closing bracket, so that a script with attributes counts
    // too. The hooks must stand before it to run before the page's own code.
    const std::size_t firstScript = page.find(ScriptOpens);
    if (firstScript == std::string::npos)
        return "";
    return page.substr(0, firstScript) + hooks + page.substr(firstScript);
}

// `c` percent-encoded, "%2F" for '/'.
std::string Escaped(char c)
{
    // Without the unsigned type a byte above 0x7F could be negative and index outside HexDigits.
    // Byte 0xC3 splits into 12 and 3, giving "%C3".
    const auto byte = static_cast<unsigned char>(c);
    return {'%', HexDigits[byte >> 4], HexDigits[byte & 0xF]};
}

// The file:// address of an absolute path, every byte but the unreserved ones and the
// slashes percent-encoded.
std::string FileUrl(const std::string& path)
{
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        url += plain ? std::string(1, c) : Escaped(c);
    }
    return url;
}

// The test copy of flood.html, hooks.js inside it, written alone into `folder`; its
// address with the query, which tells hooks.js where to report. Empty, with `error`
// set, when it could not be made.
std::string WriteFilePage(const PrivateFolder& folder, const std::string& query, const std::string& reportTo,
                          std::string* error)
{
    if (!folder.Error().empty()) {
        *error = folder.Error();
        return "";
    }
    const std::string hooks = ReadFile(std::string(FLOOD_HOOKS_DIR) + "/hooks.js");
    // The script goes inline, so a closing tag anywhere in its text, even within a string, would
    // end the element early and spill the rest into the page.
    if (hooks.empty() || hooks.find(ScriptCloses) != std::string::npos) {
        *error = "no hooks.js in " FLOOD_HOOKS_DIR " that can go inside a page";
        return "";
    }
    const std::string page =
        WithHooks(ReadFile(FilePage), "<script>\n" + hooks + "</script>\n");
    if (page.empty()) {
        *error = std::string("no ") + FilePage + " with a script";
        return "";
    }
    const std::string path = folder.Path() + "/" + FilePageName;
    // The flush brings a failed write to light here, while it can still be reported, and not in
    // the destructor, which would swallow it.
    std::ofstream file(path, std::ios::binary);
    if (!(file << page) || !file.flush()) {
        *error = "could not write " + path;
        return "";
    }
    // A query of "a=1" gives "?a=1&report=" and then the address; an empty one leaves no stray
    // '&'.
    return FileUrl(path) + "?" + (query.empty() ? "" : query + "&") + "report=" + reportTo;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // No digit has this value, so Decode can tell a bad escape from a zero.
    return -1;
}

// The reverse of encodeURIComponent.
std::string Decode(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it, as in "5%" or "%zz", is kept as it stands. "%2F"
        // gives 2 * 16 + 15 = 47, which is '/', and the index then skips the two digits.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            plain += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// What encodeURIComponent leaves as it is.
bool Unreserved(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
}

}  // namespace

// Each line splits at its first '=', and only the value is decoded. Lines without '=' are skipped,
// and a repeated name keeps its last value.
std::map<std::string, std::string> ParseInfo(const std::string& lines)
{
    std::map<std::string, std::string> info;
    std::istringstream input(lines);
    std::string line;
    while (std::getline(input, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            info[line.substr(0, equals)] = Decode(line.substr(equals + 1));
    }
    return info;
}

// Writes what ParseInfo reads back. A line break in a value becomes "%0A" and so cannot split the
// line, but names go out unencoded and must hold neither '=' nor a line break.
std::string InfoLines(const std::map<std::string, std::string>& info)
{
    std::string lines;
    for (const auto& [name, value] : info) {
        lines += name + "=";
        for (const char c : value)
            lines += Unreserved(c) ? std::string(1, c) : Escaped(c);
        lines += '\n';
    }
    return lines;
}

const char* PageName(PageSource source)
{
    return source == PageSource::Served ? "Served" : "FromFile";
}

void PrintTo(PageSource source, std::ostream* out)
{
    *out << PageName(source);
}

// On failure run.error says why. Once the browser has started, the reports that did arrive are
// still returned beside the error.
PageRun RunPage(const PageOptions& options)
{
    PageRun run;
    const bool fromFile = options.source == PageSource::File;
    // The page opened from a file gets nothing from the server but its reports.
    PageServer server(fromFile ? std::vector<std::string>{} : std::vector<std::string>{FLOOD_PAGE_DIR, FLOOD_HOOKS_DIR});
    if (!server.Error().empty()) {
        run.error = server.Error();
        return run;
    }
    // Where pauses cost real time a loaded machine may hold a frame back for a while, so
    // the flips count as stopped only after a longer quiet.
    std::string query = options.query;
    // Virtual time needs both the setting and a browser that can do it, so Firefox runs in real
    // time even with the setting on.
    const bool realTime = !(options.settings.virtualTime && HasVirtualTime(options.browser));
    // A quiet time that the caller chose is left alone. Otherwise "a=1" becomes "a=1&quiet=3000".
    if (realTime && query.find(QuietSetting) == std::string::npos)
        query += (query.empty() ? "" : "&") + std::string(QuietSetting) + std::to_string(RealTimeQuietMs);
    std::optional<PrivateFolder> folder;  // outlives the browser
    std::string url;
    if (fromFile) {
        folder.emplace("flood-page", "the page");
        url = WriteFilePage(*folder, query, server.Origin(), &run.error);
        if (url.empty())
            return run;
    } else {
        const std::string page = WithHooks(ReadFile(std::string(FLOOD_PAGE_DIR) + "/" + ServedPage), HooksTag);
        if (page.empty()) {
            run.error = std::string("no ") + ServedPage + " with a script in " FLOOD_PAGE_DIR;
            return run;
        }
        server.AddPage("test.html", page);
        url = server.Url("test.html?" + query);
    }

    std::map<std::string, std::string> accessibility;
    {
        // The browser lives only in this block: its processes are stopped at the closing brace,
        // before the reports are read below.
        Browser browser(options.browser, url, options.settings);
        if (!browser.Error().empty()) {
            run.error = browser.Error();
            run.browserOutput = browser.Output();
            return run;
        }
        const auto start = std::chrono::steady_clock::now();
        // The report is looked for before the browser's state and the clock, so a page that
        // reported in time is not failed by a browser that ends just afterwards. Running() also
        // collects Firefox's console on each round.
        while (!server.WaitForReport(DoneReport, WaitStepMs, nullptr)) {
            if (!browser.Running()) {
                run.error = "the browser ended before the page reported";
                break;
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(options.timeoutMs)) {
                run.error = "the page reported nothing within " + std::to_string(options.timeoutMs) + " ms";
                break;
            }
        }
        // The accessibility tree can only be asked while the browser still runs, and after a
        // failed wait there may be no one to answer.
        if (run.error.empty())
            accessibility = browser.CanvasAccessibility();
        // The output must be taken before the block ends, since the file lies in the browser's
        // private folder.
        run.browserOutput = browser.Output();
    }
    // ParseInfo's result replaces run.info as a whole, so this has to come before the
    // accessibility values are laid over it.
    for (auto& [name, body] : server.Reports()) {
        if (name == DoneReport)
            run.info = ParseInfo(body);
        else
            run.frames[name] = body;
    }
    // What the browser says of the canvas stands where the page noted it could not tell.
    for (const auto& [name, value] : accessibility)
        if (run.info.count(name) != 0)
            run.info[name] = value;
    return run;
}

// Gives an untouched Capture when the frame is unknown, a size is not positive or the byte count
// does not fit the size. A 2 by 3 frame must have 2 * 3 * 4 = 24 bytes.
Capture Frame(const PageRun& run, const std::string& name)
{
    Capture c;
    const auto frame = run.frames.find(name);
    const long long w = InfoNumber(run, "width"), h = InfoNumber(run, "height");
    if (frame == run.frames.end() || w <= 0 || h <= 0 ||
        frame->second.size() != static_cast<std::size_t>(w * h * RgbaBytes))
        return c;
    c.w = static_cast<int>(w);
    c.h = static_cast<int>(h);
    c.pixels.resize(static_cast<std::size_t>(w * h));
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(frame->second.data());
    // Pixel 1 takes bytes 4, 5 and 6; byte 7, its alpha, is dropped, which is why NotOpaque looks
    // at alpha apart.
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
        c.pixels[i] = {rgba[RgbaBytes * i], rgba[RgbaBytes * i + 1], rgba[RgbaBytes * i + 2]};
    return c;
}

// Counts the pixels whose alpha is below 255. An unknown frame also gives 0, so a caller must make
// sure by other means that the frame came.
long long NotOpaque(const PageRun& run, const std::string& name)
{
    const auto frame = run.frames.find(name);
    if (frame == run.frames.end())
        return 0;
    long long count = 0;
    // Alpha is the last of each four bytes: 3, 7, 11 and so on. The cast matters because 0xFF in a
    // signed char is -1 and would never equal 255.
    for (std::size_t i = RgbaBytes - 1; i < frame->second.size(); i += RgbaBytes)
        count += static_cast<std::uint8_t>(frame->second[i]) != 0xFF;
    return count;
}

long long InfoNumber(const PageRun& run, const std::string& key, long long otherwise)
{
    const std::string text = InfoText(run, key);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "12px" stops at 'p' and gives `otherwise`. Empty text needs
    // its own test, because there `end` already points at the terminator.
    return text.empty() || *end != '\0' ? otherwise : value;
}

// A missing key and an empty value look the same to the caller.
std::string InfoText(const PageRun& run, const std::string& key)
{
    const auto item = run.info.find(key);
    return item != run.info.end() ? item->second : "";
}
