// libFuzzer: any area, scale, colour and text drawn into a small guarded surface must
// leave every byte outside the pixels, and pixel column 0 and row 0, as they were.
#include "canvas.h"
#include "sdltext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename T>
T Take(const unsigned char*& data, std::size_t& size)
{
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "text_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static Canvas canvas(29, 17);
    canvas.Reset();
    const _rect area{Take<int>(data, size), Take<int>(data, size), Take<int>(data, size), Take<int>(data, size)};
    const float scale = Take<float>(data, size);
    const _color top{Take<int>(data, size), Take<int>(data, size), Take<int>(data, size)};
    std::string text(reinterpret_cast<const char*>(data), size);
    SDLText(canvas.surface, text.data(), area, scale, top, {0, 0, 0});
    if (!canvas.GuardDamage().empty())
        Fail("wrote outside the pixels");
    for (int x = 0; x < canvas.w; ++x)
        if (canvas.At(x, 0) != Canvas::Untouched)
            Fail("wrote pixel row 0");
    for (int y = 0; y < canvas.h; ++y)
        if (canvas.At(0, y) != Canvas::Untouched)
            Fail("wrote pixel column 0");
    return 0;
}
