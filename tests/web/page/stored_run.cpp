/*
 * Keeps a PageRun as a folder of plain files and reads it back, so that one process can run the
 * browser and others check what it saw. Both directions share the file names below. The raw
 * captures are what LoadRun restores; the PPM pictures are ignored on the way back.
 */
#include "page_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char* const ErrorFile = "error.txt";
const char* const InfoFile = "info.txt";
const char* const BrowserFile = "browser.txt";
const char* const FrameExtension = ".rgba";
const char* const PictureExtension = ".ppm";

bool WriteFile(const fs::path& path, const std::string& data, std::string* error)
{
    std::ofstream file(path, std::ios::binary);
    // Small data may sit in the stream's buffer, so only the flush shows whether it could be
    // written.
    if (file << data && file.flush())
        return true;
    *error = "could not write " + path.string();
    return false;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

}  // namespace

bool StoreRun(const PageRun& run, const std::string& folder, std::string* error)
{
    std::error_code failed;
    fs::remove_all(folder, failed);
    if (!failed)
        fs::create_directories(folder, failed);
    if (failed) {
        *error = "could not empty " + folder + ": " + failed.message();
        return false;
    }
    const fs::path at(folder);
    for (const auto& [name, bytes] : run.frames) {
        if (!WriteFile(at / (name + FrameExtension), bytes, error))
            return false;
        // Frame gives nothing when the bytes do not fit the reported size; the raw capture is kept
        // even then.
        const Capture picture = Frame(run, name);
        if (picture.w > 0)
            SavePpm(picture, (at / (name + PictureExtension)).string());
    }
    // Each && stops at the first failure, leaving error.txt unwritten.
    return WriteFile(at / InfoFile, InfoLines(run.info), error) &&
           WriteFile(at / BrowserFile, run.browserOutput, error) && WriteFile(at / ErrorFile, run.error, error);
}

PageRun LoadRun(const std::string& folder)
{
    PageRun run;
    const fs::path at(folder);
    if (!fs::is_regular_file(at / ErrorFile)) {
        run.error = "no run stored in " + folder;
        return run;
    }
    run.error = ReadFile(at / ErrorFile);
    run.info = ParseInfo(ReadFile(at / InfoFile));
    run.browserOutput = ReadFile(at / BrowserFile);
    std::error_code failed;
    // The stem takes off only the last extension: "a.b.rgba" becomes "a.b". If the folder cannot
    // be opened, the loop has no rounds and failed is set.
    for (const fs::directory_entry& entry : fs::directory_iterator(at, failed))
        if (entry.path().extension() == FrameExtension)
            run.frames[entry.path().stem().string()] = ReadFile(entry.path());
    if (failed)
        run.error = "could not read " + folder + ": " + failed.message();
    return run;
}
