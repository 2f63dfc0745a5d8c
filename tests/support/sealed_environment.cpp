#include "sealed_environment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A variable of sealed-environment.txt: removed where `value` is null, else set to it.
struct Sealed {
    const char* name;
    const char* value;
};

constexpr Sealed Variables[] = {
#include "sealed_environment_table.h"
};
// Every variable whose name starts so is a setting of SDL, of its 1.2 layer over SDL 2 or
// of one locale category, beyond those that the list names.
constexpr const char* RemovedPrefixes[] = {"SDL_", "SDL12COMPAT_", "LC_"};

bool HasRemovedPrefix(const char* entry)
{
    for (const char* prefix : RemovedPrefixes)
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

// Gathered first: unsetenv changes `environ` under the loop.
std::vector<std::string> PrefixedNames()
{
    std::vector<std::string> names;
    for (char** e = environ; *e != nullptr; ++e)
        if (HasRemovedPrefix(*e))
            names.emplace_back(*e, std::strcspn(*e, "="));
    return names;
}

}  // namespace

bool SealEnvironment()
{
    bool sealed = true;
    for (const std::string& name : PrefixedNames())
        sealed = unsetenv(name.c_str()) == 0 && sealed;
    for (const Sealed& variable : Variables) {
        const int failed = variable.value == nullptr ? unsetenv(variable.name) : setenv(variable.name, variable.value, 1);
        sealed = failed == 0 && sealed;
    }
    return sealed;
}
