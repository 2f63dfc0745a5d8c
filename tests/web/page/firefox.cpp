// Firefox ESR, headless, driven over WebDriver BiDi: its own --remote-debugging-port
// speaks it, no driver between. A fresh profile holds the preferences below: no first
// run, no telemetry, no updates and no outside connection, and any name but the loopback
// address resolves to it, so that even what these leave on goes nowhere.
#include "browser.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

#ifdef FLOOD_FIREFOX
const char* const FirefoxProgram = FLOOD_FIREFOX;
#else
const char* const FirefoxProgram = nullptr;  // this build tests no Firefox
#endif
constexpr int StartTimeoutMs = 60000;
constexpr int WaitStepMs = 50;
constexpr int CommandTimeoutMs = 30000;
const char* const ListeningLine = "WebDriver BiDi listening on ws://127.0.0.1:";
const char* const HomeFolder = "/home";
const char* const ImageRole = "image";

struct Preference {
    const char* name;
    const char* value;  // as user.js writes it: a JSON value
};

const Preference Preferences[] = {
    // No first-run pages, prompts or restored sessions.
    {"browser.aboutwelcome.enabled", "false"},
    {"browser.shell.checkDefaultBrowser", "false"},
    {"browser.startup.homepage_override.mstone", "\"ignore\""},
    {"browser.startup.page", "0"},
    {"startup.homepage_welcome_url", "\"about:blank\""},
    {"startup.homepage_welcome_url.additional", "\"\""},
    {"termsofuse.bypassNotification", "true"},
    {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
    {"browser.sessionstore.resume_from_crash", "false"},
    {"toolkit.startup.max_resumed_crashes", "-1"},
    // The browser as a user has it: the remote agent's own testing preferences stay off.
    {"remote.prefs.recommended", "false"},
    // No telemetry or studies.
    {"datareporting.healthreport.uploadEnabled", "false"},
    {"datareporting.policy.dataSubmissionEnabled", "false"},
    {"datareporting.usage.uploadEnabled", "false"},
    {"toolkit.telemetry.enabled", "false"},
    {"toolkit.telemetry.unified", "false"},
    {"toolkit.telemetry.server", "\"\""},
    {"app.normandy.enabled", "false"},
    {"app.normandy.api_url", "\"\""},
    {"app.shield.optoutstudies.enabled", "false"},
    {"messaging-system.rsexperimentloader.enabled", "false"},
    {"nimbus.rollouts.enabled", "false"},
    {"browser.ping-centre.telemetry", "false"},
    {"browser.newtabpage.activity-stream.telemetry", "false"},
    // No updates of the browser, its add-ons, its plug-ins or its lists.
    {"app.update.auto", "false"},
    {"app.update.checkInstallTime", "false"},
    {"app.update.disabledForTesting", "true"},
    {"extensions.update.enabled", "false"},
    {"extensions.getAddons.cache.enabled", "false"},
    {"extensions.systemAddon.update.enabled", "false"},
    {"extensions.blocklist.enabled", "false"},
    {"browser.search.update", "false"},
    {"media.gmp-manager.url", "\"\""},
    {"media.gmp-provider.enabled", "false"},
    {"media.gmp-gmpopenh264.enabled", "false"},
    {"media.gmp-widevinecdm.enabled", "false"},
    {"media.eme.enabled", "false"},
    {"security.remote_settings.intermediates.enabled", "false"},
    {"security.remote_settings.crlite_filters.enabled", "false"},
    {"services.settings.server", "\"data:,#remote-settings-dummy/v1\""},
    {"browser.safebrowsing.blockedURIs.enabled", "false"},
    {"browser.safebrowsing.downloads.enabled", "false"},
    {"browser.safebrowsing.downloads.remote.enabled", "false"},
    {"browser.safebrowsing.malware.enabled", "false"},
    {"browser.safebrowsing.phishing.enabled", "false"},
    {"browser.safebrowsing.provider.google.updateURL", "\"\""},
    {"browser.safebrowsing.provider.google4.updateURL", "\"\""},
    {"browser.safebrowsing.provider.mozilla.updateURL", "\"\""},
    // No other outside connection: new tab feeds, location, push, backups, probes of the
    // network, time servers, guesses ahead of the page.
    {"browser.newtabpage.enabled", "false"},
    {"browser.newtabpage.activity-stream.feeds.system.topsites", "false"},
    {"browser.newtabpage.activity-stream.feeds.topsites", "false"},
    {"browser.newtabpage.activity-stream.feeds.section.topstories", "false"},
    {"browser.topsites.contile.enabled", "false"},
    {"browser.discovery.enabled", "false"},
    {"browser.region.network.url", "\"\""},
    {"browser.region.update.enabled", "false"},
    {"geo.provider.network.url", "\"\""},
    {"dom.push.connection.enabled", "false"},
    {"browser.backup.enabled", "false"},
    {"captivedetect.canonicalURL", "\"\""},
    {"network.captive-portal-service.enabled", "false"},
    {"network.connectivity-service.enabled", "false"},
    {"network.sntp.pools", "\"\""},
    {"network.trr.mode", "5"},
    {"network.dns.disablePrefetch", "true"},
    {"network.prefetch-next", "false"},
    {"network.http.speculative-parallel-limit", "0"},
    // Every name resolves to the loopback address: no lookup leaves the machine.
    {"network.dns.forceResolve", "\"127.0.0.1\""},
};

// The preferences that a run's settings add.
std::vector<Preference> SettingsPreferences(const BrowserSettings& settings)
{
    std::vector<Preference> added;
    if (settings.overlayScrollbars)
        added.push_back({"ui.useOverlayScrollbars", "1"});
    if (!settings.webAssembly)
        added.push_back({"javascript.options.wasm", "false"});
    return added;
}

bool WriteUserJs(const std::string& profile, const BrowserSettings& settings)
{
    std::ofstream file(profile + "/user.js");
    for (const Preference& p : Preferences)
        file << "user_pref(\"" << p.name << "\", " << p.value << ");\n";
    for (const Preference& p : SettingsPreferences(settings))
        file << "user_pref(\"" << p.name << "\", " << p.value << ");\n";
    return static_cast<bool>(file.flush());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

// Every sharedId of the nodes in a locateNodes result.
std::vector<std::string> SharedIds(const std::string& result)
{
    std::vector<std::string> ids;
    std::size_t at = 0;
    for (std::string id = JsonString(result, "sharedId", at, &at); !id.empty();
         id = JsonString(result, "sharedId", at, &at))
        ids.push_back(id);
    return ids;
}

bool Holds(const std::vector<std::string>& ids, const std::string& id)
{
    for (const std::string& candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

}  // namespace

void Browser::StartFirefox(const std::string& url, const BrowserSettings& settings)
{
    if (FirefoxProgram == nullptr) {
        error_ = "this build tests no Firefox";
        return;
    }
    // Beside the profile Firefox keeps crash reports and pings in the home folder: a home
    // of its own keeps the user's untouched.
    const std::string profile = folder_.Path() + ProfileFolder, home = folder_.Path() + HomeFolder;
    std::error_code failed;
    if (!std::filesystem::create_directory(profile, failed) || !std::filesystem::create_directory(home, failed) ||
        !WriteUserJs(profile, settings)) {
        error_ = "could not write Firefox's profile and home in " + folder_.Path();
        return;
    }
    child_ = Spawn({FirefoxProgram, "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0",
                    "about:blank"},
                   {"HOME=" + home, "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"},
                   Streams{Stream::File, Stream::File, folder_.Path() + OutputFile});
    if (child_.pid <= 0) {
        error_ = std::string("could not start ") + FirefoxProgram;
        return;
    }
    const int port = FirefoxPort();
    if (port == 0)
        return;
    std::string tree, ignored;
    // A loaded machine may take a while to ready Firefox's first window for the session.
    if (!session_.Open(port, StartTimeoutMs) ||
        !session_.Command("browsingContext.getTree", "{}", CommandTimeoutMs, &tree)) {
        error_ = "Firefox's session: " + session_.Error();
        return;
    }
    context_ = JsonString(tree, "context");
    const std::string context = "\"context\":" + JsonQuoted(context_);
    const bool sized = settings.viewportWidth <= 0 ||
                       session_.Command("browsingContext.setViewport",
                                        "{" + context + ",\"viewport\":{\"width\":" +
                                            std::to_string(settings.viewportWidth) +
                                            ",\"height\":" + std::to_string(settings.viewportHeight) + "}}",
                                        CommandTimeoutMs, &ignored);
    if (!sized ||
        !session_.Command("session.subscribe", "{\"events\":[\"log.entryAdded\"]}", CommandTimeoutMs, &ignored) ||
        !session_.Command("browsingContext.navigate", "{" + context + ",\"url\":" + JsonQuoted(url) +
                                                          ",\"wait\":\"none\"}",
                          CommandTimeoutMs, &ignored))
        error_ = "Firefox's session: " + session_.Error();
}

int Browser::FirefoxPort()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    for (;;) {
        const std::string output = ReadFile(folder_.Path() + OutputFile);
        const std::size_t line = output.find(ListeningLine);
        if (line != std::string::npos)
            return std::atoi(output.c_str() + line + std::string(ListeningLine).size());
        if (!StillRunning(child_)) {
            error_ = "Firefox ended before its session listened";
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "Firefox's session did not listen within " + std::to_string(StartTimeoutMs) + " ms";
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitStepMs));
    }
}

void Browser::KeepConsole()
{
    session_.Poll();
    for (const std::string& event : session_.TakeEvents())
        console_ += JsonString(event, "level") + ": " + JsonString(event, "text") + "\n";
}

std::map<std::string, std::string> Browser::CanvasAccessibility()
{
    std::map<std::string, std::string> found;
    if (kind_ != BrowserKind::Firefox || context_.empty())
        return found;
    const std::string context = "\"context\":" + JsonQuoted(context_);
    const auto locate = [this, &context](const std::string& locator, std::string* result) {
        return session_.Command("browsingContext.locateNodes", "{" + context + ",\"locator\":" + locator + "}",
                                CommandTimeoutMs, result);
    };
    std::string canvases, images;
    if (!locate("{\"type\":\"css\",\"value\":\"canvas\"}", &canvases))
        return found;
    const std::string canvas = JsonString(canvases, "sharedId");
    const std::string image = "{\"type\":\"accessibility\",\"value\":{\"role\":" + JsonQuoted(ImageRole);
    found["canvasRole"] = locate(image + "}}", &images) && Holds(SharedIds(images), canvas) ? ImageRole : "";
    // BiDi finds a node by its accessible name but does not tell it: the name looked for
    // is the canvas's label.
    const std::string label = JsonString(canvases, "aria-label");
    std::string named;
    const bool foundByLabel = !label.empty() && locate(image + ",\"name\":" + JsonQuoted(label) + "}}", &named) &&
                                Holds(SharedIds(named), canvas);
    found["canvasName"] = foundByLabel ? label : "";
    return found;
}
