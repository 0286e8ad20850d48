// libFuzzer harness for the format-directed writer (text_format.h), compiled
// without R: any format string, any element of any kind, any locale names.
//
// Input layout:
//   byte 0      kind: value mod 8 picks y q m w d t h, or (7) byte 3 as the
//               kind letter, which may be any byte
//   byte 1      default precision of %OS (value mod 7); bit 7: no offsets
//               vector, so %z writes "Z"
//   byte 2      starting room of the buffer (value mod 32, may be 0)
//   byte 3      kind letter for byte 0 = 7
//   bytes 4-7   the index (int32, little-endian)
//   bytes 8-15  the time of day (double)
//   bytes 16-19 the UTC offset (int32; INT32_MIN is a missing offset)
//   rest        pieces separated by 0x1F: the format, then the zone name,
//               then locale names in order; a piece that is exactly 0x1D is
//               missing (a missing format skips the input, as the R side
//               answers NA; a missing zone writes nothing for %Z). Names
//               past the last piece are missing too: no bytes at all.
// Every piece is copied into a heap block of exactly its length, and the
// buffer grows into blocks of exactly the room the writer asks for, so a read
// or write past any of them is caught by the address sanitizer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_util.h"
#include "text_format.h"

using kalo_fuzz::Bytes;
using kalo_fuzz::check;
namespace text = kalo::text;

namespace {

constexpr size_t kMaxPieces = 2 + text::kLocaleNames;

// Grows to exactly the room asked for: a new block, the old bytes copied.
void grow_exact(text::Buf* b, size_t len, size_t more) {
  check(len <= b->cap && more > b->cap - len);  // asked only when needed
  const size_t cap = len + more;
  char* p = static_cast<char*>(std::malloc(cap));
  if (len > 0) std::memcpy(p, b->p, len);
  std::free(b->p);
  b->p = p;
  b->cap = cap;
}

// Writes one element into a fresh buffer of `cap0` bytes; the caller frees
// out->p.
size_t write(text::Buf* out, size_t cap0, const text::Format& f, const text::Fields& fields,
             const text::Extra& e) {
  *out = text::Buf{static_cast<char*>(std::malloc(cap0 == 0 ? 1 : cap0)), cap0, grow_exact};
  const size_t len = text::format_one(out, f, fields, e);
  check(len <= out->cap);
  return len;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kalo_fuzz::Header h{data, size < 20 ? size : 20};
  const uint8_t sel = h.u8();
  const uint8_t prec_flags = h.u8();
  const size_t cap0 = h.u8() % 32u;
  const uint8_t raw_kind = h.u8();
  const int x = h.i32();
  const double tod = h.f64();
  const int offset = h.i32();
  if (size <= 20) return 0;

  Bytes pieces[kMaxPieces];
  size_t n_pieces = 0;
  kalo_fuzz::for_each_piece(data + 20, size - 20, [&](const uint8_t* p, size_t n) {
    if (n_pieces < kMaxPieces) pieces[n_pieces++] = kalo_fuzz::copy_piece(p, n);
  });

  static constexpr char kKinds[] = "yqmwdth";
  const char kind = sel % 8u == 7u ? static_cast<char>(raw_kind) : kKinds[sel % 8u];
  // The R side writes NA, without calling the writer, for a missing index
  // (every kind but h) and for a time of day that is not finite (t and h).
  const bool na = (kind != 'h' && x == text::kNaInt) || ((kind == 't' || kind == 'h') && !std::isfinite(tod));
  const Bytes fmt = pieces[0];
  if (!na && fmt.p != nullptr) {
    text::Name names[text::kLocaleNames];
    for (int k = 0; k < text::kLocaleNames; ++k) {
      const size_t at = 2 + static_cast<size_t>(k);
      names[k] = at < n_pieces ? text::Name{pieces[at].p, pieces[at].n} : text::Name{nullptr, 0};
    }
    const Bytes zone = n_pieces > 1 ? pieces[1] : Bytes{nullptr, 0};
    const unsigned needs = text::format_needs(fmt.p, fmt.n);
    const text::Format f{fmt.p, fmt.n, kind, prec_flags % 7, names, needs, (prec_flags & 0x40) != 0};
    const text::Extra e{offset, (prec_flags & 0x80) != 0, zone.p, zone.n};

    text::Fields fields;
    text::compute_fields(&fields, kind, x, tod, needs);
    text::Buf b1;
    const size_t len1 = write(&b1, cap0, f, fields, e);

    // The groups format_needs names are all the format reads: with every
    // field computed the text is the same.
    text::Fields all;
    text::compute_fields(&all, kind, x, tod, ~0u);
    text::Buf b2;
    const size_t len2 = write(&b2, cap0, f, all, e);
    check(len1 == len2 && (len1 == 0 || std::memcmp(b1.p, b2.p, len1) == 0));

    // A format without directives is written as it stands.
    if (fmt.n == 0 || std::memchr(fmt.p, '%', fmt.n) == nullptr)
      check(len1 == fmt.n && (len1 == 0 || std::memcmp(b1.p, fmt.p, len1) == 0));

    std::free(b1.p);
    std::free(b2.p);
  }

  for (size_t k = 0; k < n_pieces; ++k) kalo_fuzz::release(pieces[k]);
  return 0;
}
