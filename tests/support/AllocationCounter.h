#pragma once
// Counts heap allocations made through operator new while a scope is open (main thread only).

#include <cstddef>

namespace test_support {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;

private:
    std::size_t m_start;
};

}  // namespace test_support
