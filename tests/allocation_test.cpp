// A run allocates nothing of its own: every allocation through operator new is counted.
#include "driver.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int Allocations = 0;
}

// Every form of new and delete is replaced, so that all of them meet in malloc and free:
// a library that allocates through a form left to the runtime (GoogleTest's nothrow new
// with Debian 13's compiler) would otherwise free through ours, which the address
// sanitizer reports as a mismatch.
static void* Counted(std::size_t size) noexcept
{
    ++Allocations;
    return std::malloc(size == 0 ? 1 : size);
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

TEST(Allocation, AStartAndAWholeFloodAllocateNothing)
{
    ScopedScreen screen;
    std::srand(9);
    const int before = Allocations;
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    for (int n = BeginPass(); n != 0; n = BeginPass())
        PropaGeneration(n);
    const int during = Allocations - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(NbBlock, 1);
}

}  // namespace
