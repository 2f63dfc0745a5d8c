// Run by the host build's configure under qemu-user, to tell an emulator that is there
// but cannot run the architecture's programs: it uses the C++ library, as the tests do,
// whose runtime is the architecture's own. Exits with status 0 when started with no
// argument.
#include <string>

int main(int argc, char**)
{
    return static_cast<int>(std::to_string(argc).size()) - 1;
}
