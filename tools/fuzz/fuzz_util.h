// Shared pieces of the libFuzzer harnesses (compiled without R): cutting the
// input into pieces, exact-size heap copies, fixed-size header fields and
// the check that stops a run.
#ifndef KALO_FUZZ_UTIL_H
#define KALO_FUZZ_UTIL_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kalo_fuzz {

constexpr uint8_t kSep = 0x1F;  // separates the pieces of an input
constexpr uint8_t kNa = 0x1D;   // a piece that is exactly this byte is missing

// A piece of the input in a heap block of exactly its length with no NUL
// after it, so that any read past the length is caught by the address
// sanitizer; a missing piece has p == nullptr.
struct Bytes {
  const char* p;
  size_t n;
};

inline Bytes copy_bytes(const void* src, size_t n) {
  char* b = static_cast<char*>(std::malloc(n == 0 ? 1 : n));
  if (n > 0) std::memcpy(b, src, n);
  return Bytes{b, n};
}
inline Bytes copy_piece(const uint8_t* p, size_t n) {
  if (n == 1 && p[0] == kNa) return Bytes{nullptr, 0};
  return copy_bytes(p, n);
}
inline void release(Bytes b) { std::free(const_cast<char*>(b.p)); }

// Calls f(p, n) for each piece of data[0 .. size) between kSep bytes (an
// input without kSep is one piece).
template <class F>
void for_each_piece(const uint8_t* data, size_t size, F f) {
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != kSep) continue;
    f(data + start, i - start);
    start = i + 1;
  }
}

// Fixed-size fields at the head of an input, little-endian; bytes past the
// end read as 0, so every input has a header.
struct Header {
  const uint8_t* p;
  size_t n;

  uint8_t u8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(u8()) << (8 * k);
    return v;
  }
  int32_t i32() {
    const uint32_t u = u32();
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  double f64() {
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<uint64_t>(u8()) << (8 * k);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
};

// A broken property stops the run with a report, as a crash does.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace kalo_fuzz

#endif  // KALO_FUZZ_UTIL_H
