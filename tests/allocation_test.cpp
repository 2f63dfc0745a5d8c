// A run allocates nothing of its own: every allocation through operator new is counted.
#include "driver.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int Allocations = 0;
}

void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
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
