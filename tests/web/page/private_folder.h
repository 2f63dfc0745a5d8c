// A folder of its own in the system's temporary folder, removed with everything in it
// when it goes: the browser's profile and output, the page that opens from a file.
#ifndef FLOOD_HARNESS_PRIVATE_FOLDER_H
#define FLOOD_HARNESS_PRIVATE_FOLDER_H

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

class PrivateFolder {
public:
    // `name` starts the folder's name; `what` says what it is for, in the error.
    PrivateFolder(const std::string& name, const std::string& what)
    {
        std::string path = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (mkdtemp(path.data()) != nullptr)
            path_ = path;
        else
            error_ = "no folder for " + what + ": " + std::strerror(errno);
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Empty when the folder could not be made, and then Error says why.
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

#endif
