// Coverage for libFuzzer from gcc's -fsanitize-coverage=trace-pc: every instrumented block
// calls __sanitizer_cov_trace_pc, which counts its caller's address (hashed) in an array
// of 8-bit counters that libFuzzer reads as its coverage (registered at start-up when the
// engine is linked in; other executables only count). The comparison hooks (trace-cmp) go
// to libFuzzer directly, or to the sanitizer runtime's empty defaults.

#include <cstddef>
#include <cstdint>

extern "C" __attribute__((weak)) void __sanitizer_cov_8bit_counters_init(uint8_t* start,
                                                                         uint8_t* stop);

namespace {

alignas(64) uint8_t counters[1 << 18];

struct Register
{
    __attribute__((no_sanitize_coverage)) Register()
    {
        if (__sanitizer_cov_8bit_counters_init)
            __sanitizer_cov_8bit_counters_init(counters, counters + sizeof counters);
    }
} registered;

} // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc()
{
    auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    pc ^= pc >> 18;
    counters[pc & (sizeof counters - 1)]++;
}

// gcc also reports floating-point comparisons, which libFuzzer does not take.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
