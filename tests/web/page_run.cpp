/*
 * Runs the built page in a browser against a local PageServer and gathers what it posts into a
 * PageRun, then offers readers for that result. RunPage puts the hooks script into the page, opens
 * it and waits for the "done" report; that one becomes the info, and each other report a capture
 * under its own name. The readers rely on the info too: Frame takes the canvas size from its width
 * and height.
 */
#include "page_run.h"

#include "browser.h"
#include "page_server.h"

#include <chrono>
#include <fstream>
#include <sstream>

#ifndef FLOOD_PAGE_DIR
#error "FLOOD_PAGE_DIR names the folder of the built page"
#endif
#ifndef FLOOD_HOOKS_DIR
#error "FLOOD_HOOKS_DIR names the folder of hooks.js"
#endif

namespace {

constexpr int WaitStepMs = 100;
constexpr int RgbaBytes = 4;
const char* const VirtualTimeBudget = "--virtual-time-budget=600000";
const char* const HooksTag = "<script src=\"hooks.js\"></script>\n";
const char* const DoneReport = "done";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The reverse of encodeURIComponent.
std::string Decode(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape that is cut short or not hexadecimal is copied as it stands, so "100%" stays
        // "100%". "%2C" gives 2 * 16 + 12 = 44, a comma.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            plain += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// "name=value" lines, each value encoded with encodeURIComponent.
std::map<std::string, std::string> ParseInfo(const std::string& body)
{
    std::map<std::string, std::string> info;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first '=' splits the line, and a line without one is skipped. Line breaks
        // inside a value arrive encoded, so they cannot split it.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            info[line.substr(0, equals)] = Decode(line.substr(equals + 1));
    }
    return info;
}

}  // namespace

PageRun RunPage(const PageOptions& options)
{
    PageRun run;
    const std::string page = ReadFile(std::string(FLOOD_PAGE_DIR) + "/index.html");
    const std::size_t firstScript = page.find("<script");
    // A missing index.html reads as an empty string and ends up here as well.
    if (firstScript == std::string::npos) {
        run.error = "no index.html with a script in " FLOOD_PAGE_DIR;
        return run;
    }
    PageServer server({FLOOD_PAGE_DIR, FLOOD_HOOKS_DIR});
    if (!server.Error().empty()) {
        run.error = server.Error();
        return run;
    }
    // Scripts of this kind run in document order, so putting the tag before the first "<script"
    // lets the hooks act before any of the page's own code.
    server.AddPage("test.html", page.substr(0, firstScript) + HooksTag + page.substr(firstScript));

    std::vector<std::string> flags = options.flags;
    if (options.virtualTime)
        flags.push_back(VirtualTimeBudget);
    {
        Browser browser(server.Url("test.html?" + options.query), flags);
        if (!browser.Error().empty()) {
            run.error = browser.Error();
            return run;
        }
        const auto start = std::chrono::steady_clock::now();
        // Waiting in short steps lets a browser that has died be noticed within about 100 ms, not
        // at the full timeout. After either failure the reports that did come are still collected
        // below.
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
        run.browserOutput = browser.Output();
    }
    // The wait ends at "done", so a capture has to be posted before it to be sure of a place here.
    for (auto& [name, body] : server.Reports()) {
        if (name == DoneReport)
            run.info = ParseInfo(body);
        else
            run.frames[name] = body;
    }
    run.requested = server.Requested();
    return run;
}

Capture Frame(const PageRun& run, const std::string& name)
{
    Capture c;
    const auto frame = run.frames.find(name);
    const long long w = InfoNumber(run, "width"), h = InfoNumber(run, "height");
    // A missing width or height reads as -1 and is refused. A 400 x 300 canvas needs exactly 400 *
    // 300 * 4 = 480000 bytes.
    if (frame == run.frames.end() || w <= 0 || h <= 0 ||
        frame->second.size() != static_cast<std::size_t>(w * h * RgbaBytes))
        return c;
    c.w = static_cast<int>(w);
    c.h = static_cast<int>(h);
    c.pixels.resize(static_cast<std::size_t>(w * h));
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(frame->second.data());
    // Alpha is dropped here; NotOpaque is what looks at it.
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
        c.pixels[i] = {rgba[RgbaBytes * i], rgba[RgbaBytes * i + 1], rgba[RgbaBytes * i + 2]};
    return c;
}

long long NotOpaque(const PageRun& run, const std::string& name)
{
    const auto frame = run.frames.find(name);
    if (frame == run.frames.end())
        return 0;
    long long count = 0;
    // Alpha is the last of each 4 bytes, at offsets 3, 7, 11 and so on. A missing capture also
    // counts 0, so this alone does not show that there was one.
    for (std::size_t i = RgbaBytes - 1; i < frame->second.size(); i += RgbaBytes)
        count += static_cast<std::uint8_t>(frame->second[i]) != 0xFF;
    return count;
}

long long InfoNumber(const PageRun& run, const std::string& key, long long otherwise)
{
    const std::string text = InfoText(run, key);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be a number: "12px" stops at 'p' and gives otherwise. Empty text needs
    // its own test, since there *end is '\0' too.
    return text.empty() || *end != '\0' ? otherwise : value;
}

// A missing item and an empty one look the same to the caller.
std::string InfoText(const PageRun& run, const std::string& key)
{
    const auto item = run.info.find(key);
    return item != run.info.end() ? item->second : "";
}
