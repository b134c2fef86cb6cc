#pragma once
// A 32-bit value shared between the user-interface thread and the fishing worker.
// The panel writes settings while the worker reads them at every use; relaxed atomics give
// exactly "each read whole, takes effect at the next use" without a data race.
#include <atomic>
#include <cstdint>

template <class T>
class Shared {
public:
    constexpr Shared(T v = T()) noexcept : v_(v) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    operator T() const noexcept { return v_.load(std::memory_order_relaxed); }
    T get() const noexcept { return v_.load(std::memory_order_relaxed); }
    Shared& operator=(T v) noexcept { v_.store(v, std::memory_order_relaxed); return *this; }
    // Read-modify-write helpers; only one thread ever writes a given value, so these need not be
    // atomic increments, but fetch_add costs nothing and keeps a stale worker harmless.
    T operator++() noexcept { return v_.fetch_add(1, std::memory_order_relaxed) + 1; }
    Shared& operator+=(T d) noexcept { v_.fetch_add(d, std::memory_order_relaxed); return *this; }

private:
    std::atomic<T> v_;
};

using SharedInt = Shared<int32_t>;
using SharedTick = Shared<uint32_t>;
