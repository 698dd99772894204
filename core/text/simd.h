// Byte vectors of a chosen width for the scanners' block loops, so that each
// loop is written once and compiled for 32 lanes (AVX2), 16 lanes (SSE2) and
// one lane (the plain form, which also runs in constant expressions, where
// the rules check their markers against the loops' filters).
//
// Lanes<W> is a GCC vector extension: its operators (|, &, ^) and `eq` become
// the instructions of the function the loop is finally inlined into. A loop
// instantiated with Lanes<32> inside a function marked LUMVAR_AVX2 runs on
// AVX2; Lanes<16> runs on SSE2, the x86-64 baseline. Masks carry one bit per
// lane, lane 0 lowest, set where the lane's top bit is set.
//
// Every function that takes or returns a lane vector must be inlined
// (always_inline; LUMVAR_INLINE_LANES on a lambda): a 32-byte vector passes
// differently between code built for AVX2 and for the baseline, and a call
// left in place at -O0 would hand over garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LUMVAR_HAVE_AVX2 1
#define LUMVAR_AVX2 __attribute__((target("avx2")))
#else
#define LUMVAR_HAVE_AVX2 0
#define LUMVAR_AVX2
#endif

#define LUMVAR_INLINE_LANES __attribute__((always_inline))

namespace lumvar::text::simd {

template <std::size_t W>
struct Lanes {
    static_assert(W == 16 || W == 32);
    // The vector attribute binds to a typedef's declarator; an alias has no
    // place for it in every compiler we build with.
    typedef unsigned char V __attribute__((vector_size(W)));  // NOLINT(modernize-use-using)
    static constexpr std::size_t kWidth = W;

    [[gnu::always_inline]] static V load(const unsigned char* p) {
        V v;
        std::memcpy(&v, p, W);
        return v;
    }
    [[gnu::always_inline]] static V splat(unsigned char byte) { return V{} + byte; }
    // Lanes of 0xFF or 0.
    [[gnu::always_inline]] static V eq(V a, V b) { return (V)(a == b); }
    [[gnu::always_inline]] static std::uint64_t mask(V v);
};

#if LUMVAR_HAVE_AVX2
// The mask of 32 lanes in one instruction. Not forced inline: a loop built
// for the baseline may name it (its vector passes by reference, which both
// builds agree on), and once the loop is inlined into a LUMVAR_AVX2 function
// the compiler inlines this too.
LUMVAR_AVX2 inline std::uint64_t movemask32(const __m256i& v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
#endif

template <std::size_t W>
inline std::uint64_t Lanes<W>::mask(V v) {
#if LUMVAR_HAVE_AVX2
    if constexpr (W == 32) {
        __m256i wide;
        std::memcpy(&wide, &v, W);
        return movemask32(wide);
    }
#endif
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    for (std::size_t at = 0; at < W; at += 16) {
        __m128i part;
        std::memcpy(&part, reinterpret_cast<const unsigned char*>(&v) + at, 16);
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(part))) << at;
    }
#else
    for (std::size_t k = 0; k < W; ++k) {
        bits |= static_cast<std::uint64_t>(v[k] >> 7) << k;
    }
#endif
    return bits;
}

// One lane: a byte, with `eq` giving 0xFF or 0.
struct Byte {
    using V = unsigned char;
    static constexpr std::size_t kWidth = 1;

    [[nodiscard]] static constexpr V load(const unsigned char* p) { return *p; }
    [[nodiscard]] static constexpr V splat(unsigned char byte) { return byte; }
    [[nodiscard]] static constexpr V eq(V a, V b) { return a == b ? 0xFF : 0; }
    [[nodiscard]] static constexpr std::uint64_t mask(V v) { return v >> 7; }
};

// The widest lanes this build has without a run-time check.
#if defined(__SSE2__)
using BaseLanes = Lanes<16>;
#else
using BaseLanes = Byte;
#endif

// The 64 bits of the block at `p`: `test(q)` gives the lane vector for the
// lanes starting at q.
template <typename L, typename Test>
[[gnu::always_inline]] constexpr std::uint64_t blockMask(const unsigned char* p, Test test) {
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < 64; at += L::kWidth) {
        bits |= L::mask(test(p + at)) << at;
    }
    return bits;
}

// Whether the processor runs AVX2 (asked once).
[[nodiscard]] inline bool haveAvx2() {
#if LUMVAR_HAVE_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    return avx2;
#else
    return false;
#endif
}

}  // namespace lumvar::text::simd
