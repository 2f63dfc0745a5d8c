// Runs the page on the known grid once and stores the run where the tests of that run
// read it, each in a process of its own:
//
//   web_record_run Chromium|Firefox Served|FromFile FOLDER
//
// The run before is removed first; this one stays after the tests, a PPM of each capture
// beside it. Fails, saying why, when the page did not report or the run was not stored.
#include "known_grid.h"
#include "page_run.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t OutputShown = 3000;  // the end of the browser's output, on a failure

bool BrowserNamed(const std::string& name, BrowserKind* browser)
{
    for (const BrowserKind candidate : {BrowserKind::Chromium, BrowserKind::Firefox})
        if (name == BrowserName(candidate)) {
            *browser = candidate;
            return true;
        }
    return false;
}

bool PageNamed(const std::string& name, PageSource* source)
{
    for (const PageSource candidate : {PageSource::Served, PageSource::File})
        if (name == PageName(candidate)) {
            *source = candidate;
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    PageOptions options;
    if (argc != 4 || !BrowserNamed(argv[1], &options.browser) || !PageNamed(argv[2], &options.source)) {
        std::fprintf(stderr, "usage: web_record_run Chromium|Firefox Served|FromFile FOLDER\n");
        return 2;
    }
    const std::string page = std::string(argv[1]) + " " + argv[2];
    const std::string folder = argv[3];
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    options.query = KnownGridQuery(FloodSeed());
    const PageRun run = RunPage(options);
    std::string error;
    if (!StoreRun(run, folder, &error)) {
        std::fprintf(stderr, "web_record_run: the %s page's run is not stored: %s\n", page.c_str(), error.c_str());
        return 1;
    }
    if (!run.error.empty()) {
        const std::string& output = run.browserOutput;
        const std::string tail = output.size() > OutputShown ? output.substr(output.size() - OutputShown) : output;
        std::fprintf(stderr, "web_record_run: the %s page on %s: %s (stored in %s); the browser's output ends:\n%s\n",
                     page.c_str(), options.query.c_str(), run.error.c_str(), folder.c_str(), tail.c_str());
        return 1;
    }
    std::printf("the %s page's run on %s is stored in %s\n", page.c_str(), options.query.c_str(), folder.c_str());
    return 0;
}
