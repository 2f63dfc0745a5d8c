// A run allocates nothing of its own: neither through operator new, which is replaced
// here, nor through the C allocators, which the link wraps (-Wl,--wrap) for every object
// of this test, the product's libraries among them. The wrap leaves SDL and the C
// library alone, so the address sanitizer's own malloc still serves the sanitizer build.
#include "driver.h"
#include "overlay.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int Allocations = 0;
}

// ---- the C allocators, as the link wraps them --------------------------------------
// Every name under which the C library hands out heap memory to a direct call: the
// string duplicators allocate inside the C library, where no wrap of malloc reaches.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
void* __real_reallocarray(void* p, std::size_t count, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __real_memalign(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** p, std::size_t alignment, std::size_t size);
void* __real_valloc(std::size_t size);
void* __real_pvalloc(std::size_t size);
char* __real_strdup(const char* s);
char* __real_strndup(const char* s, std::size_t n);
char* __real___strdup(const char* s);
char* __real___strndup(const char* s, std::size_t n);

void* __wrap_malloc(std::size_t size)
{
    ++Allocations;
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    ++Allocations;
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* p, std::size_t size)
{
    ++Allocations;
    return __real_realloc(p, size);
}

void* __wrap_reallocarray(void* p, std::size_t count, std::size_t size)
{
    ++Allocations;
    return __real_reallocarray(p, count, size);
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    ++Allocations;
    return __real_aligned_alloc(alignment, size);
}

void* __wrap_memalign(std::size_t alignment, std::size_t size)
{
    ++Allocations;
    return __real_memalign(alignment, size);
}

int __wrap_posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    ++Allocations;
    return __real_posix_memalign(p, alignment, size);
}

void* __wrap_valloc(std::size_t size)
{
    ++Allocations;
    return __real_valloc(size);
}

void* __wrap_pvalloc(std::size_t size)
{
    ++Allocations;
    return __real_pvalloc(size);
}

char* __wrap_strdup(const char* s)
{
    ++Allocations;
    return __real_strdup(s);
}

char* __wrap_strndup(const char* s, std::size_t n)
{
    ++Allocations;
    return __real_strndup(s, n);
}

char* __wrap___strdup(const char* s)
{
    ++Allocations;
    return __real___strdup(s);
}

char* __wrap___strndup(const char* s, std::size_t n)
{
    ++Allocations;
    return __real___strndup(s, n);
}
}

// ---- operator new ------------------------------------------------------------------
// Every form of new and delete is replaced, so that all of them meet in malloc and free:
// a library that allocates through a form left to the runtime (GoogleTest's nothrow new
// with Debian 13's compiler) would otherwise free through ours, which the address
// sanitizer reports as a mismatch.
static void* Counted(std::size_t size) noexcept
{
    ++Allocations;
    return __real_malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size)
{
    if (void* p = Counted(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = Counted(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Counted(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Counted(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

// A start, then every pass as the frame loop makes it: the generation, then the overlay
// over it. The off-screen surface exists before the counting starts, so that nothing but
// the product's code runs while it counts; the pause and the flip are SDL's and the
// system's, and stay out.
TEST(Allocation, AStartAndAWholeFloodWithItsOverlayAllocateNothing)
{
    ScopedScreen screen;
    std::srand(9);
    const int before = Allocations;
    OverlaySettings();
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    int passes = 0;
    int n = 0;
    do {
        n = BeginPass();
        PropaGeneration(n);
        DrawOverlay(startInstant);
        ++passes;
    } while (n != 0);
    const int during = Allocations - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(NbBlock, 1);
    EXPECT_GT(passes, 1);
    EXPECT_GT(CountPixels(Screen, Mapped(Screen, 255, 255, 255)), 0) << "the overlay drew nothing";
}

// The wrap reaches every C allocator named above: a call of each, from this object as
// from any other of the link, is counted.
TEST(Allocation, EveryCAllocatorIsCounted)
{
    const int before = Allocations;
    // Kept where the optimiser cannot prove them unused, so that no call is dropped.
    void* volatile blocks[] = {
        std::malloc(8),
        std::calloc(2, 8),
        std::realloc(nullptr, 8),
        std::aligned_alloc(16, 16),
        strdup("cell"),
        strndup("cell", 2),
    };
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 16, 16), 0);
    const int counted = Allocations - before;
    for (void* block : blocks)
        std::free(block);
    std::free(aligned);
    EXPECT_EQ(counted, 7);
}

}  // namespace
