// libFuzzer harness for the texts of intervals (text_tdiff.h), compiled
// without R: the split of any text at any separator, and the aligned lines
// of interval layouts from any bound, separator and aux texts, each line
// of plain bounds split back into them.
//
// Input layout:
//   byte 0   bit 0: the layout has an aux column; bit 1: a missing bound
//            is written as "..." (else "NA")
//   byte 1   extra width of the bound columns (value mod 8)
//   rest     pieces separated by 0x1F: the text, the separator, then rows
//            of three pieces (start, end, aux); a piece that is exactly 0x1D
//            is missing (a missing or empty separator skips the split, as
//            the R side answers NULL; the layout then uses the empty text)
// Every piece is copied into a heap block of exactly its length and every
// line written into a block of exactly the line's length, so a read or write
// past any buffer is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_util.h"
#include "text_tdiff.h"

using kalo_fuzz::Bytes;
using kalo_fuzz::check;
namespace text = kalo::text;

namespace {

constexpr size_t kMaxRows = 16;
constexpr size_t kMaxPieces = 2 + 3 * kMaxRows;

// Occurrences of sep in p, overlapping ones included (the plain way).
size_t occurrences(const char* p, size_t n, const char* sep, size_t sep_n) {
  size_t c = 0;
  for (size_t k = 0; k + sep_n <= n; ++k) c += std::memcmp(p + k, sep, sep_n) == 0;
  return c;
}

// The split of one text: its parts lie inside the text around the one
// separator.
void split(Bytes x, Bytes sep) {
  if (x.p == nullptr || sep.p == nullptr || sep.n == 0) return;
  text::IntervalSplit at;
  if (!text::split_interval(x.p, x.n, sep.p, sep.n, &at)) return;
  check(occurrences(x.p, x.n, sep.p, sep.n) == 1);
  check(at.end_at == at.start_len + sep.n && at.end_at + at.end_len <= x.n);
  check(std::memcmp(x.p + at.start_len, sep.p, sep.n) == 0);
  text::open_bound(x.p, at.start_len);
  text::open_bound(x.p + at.end_at, at.end_len);
}

// A bound the interval reader gives back as it was written: no blank, dash
// or parenthesis that the split or trimming would take.
bool plain(text::Piece t) {
  for (size_t i = 0; i < t.n; ++i)
    if (text::is_blank(t.p[i]) || t.p[i] == '-' || t.p[i] == '(' || t.p[i] == ')') return false;
  return true;
}

// Text p[0 .. n) without blanks at either end equals t.
bool trimmed_equal(const char* p, size_t n, text::Piece t) {
  const size_t a = text::skip_blanks(p, n);
  size_t b = n;
  while (b > a && text::is_blank(p[b - 1])) --b;
  return b - a == t.n && std::memcmp(p + a, t.p, t.n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kalo_fuzz::Header h{data, size < 2 ? size : 2};
  const uint8_t flags = h.u8();
  const size_t extra = h.u8() % 8u;
  if (size <= 2) return 0;

  Bytes pieces[kMaxPieces];
  size_t n_pieces = 0;
  kalo_fuzz::for_each_piece(data + 2, size - 2, [&](const uint8_t* p, size_t n) {
    if (n_pieces < kMaxPieces) pieces[n_pieces++] = kalo_fuzz::copy_piece(p, n);
  });
  const Bytes sep = n_pieces > 1 ? pieces[1] : Bytes{nullptr, 0};
  split(pieces[0], sep);

  // ---- the layout of the rows, with the given separator and with " -- "
  const bool with_aux = flags & 1;
  const text::Piece na = (flags & 2) ? text::Piece{"...", 3} : text::Piece{"NA", 2};
  const size_t rows = n_pieces > 2 ? (n_pieces - 2 + 2) / 3 : 0;
  text::Piece start[kMaxRows], end[kMaxRows], aux[kMaxRows];
  size_t w = 0, a = 0;
  for (size_t r = 0; r < rows; ++r) {
    text::Piece* const cells[3] = {&start[r], &end[r], &aux[r]};
    for (size_t c = 0; c < 3; ++c) {
      const size_t at = 2 + 3 * r + c;
      // Rows past the pieces have empty cells; missing texts are the na text
      // (for aux "NA", as the R side writes a missing equivalent).
      if (at >= n_pieces) *cells[c] = text::Piece{"", 0};
      else if (pieces[at].p == nullptr) *cells[c] = c == 2 ? text::Piece{"NA", 2} : na;
      else *cells[c] = text::Piece{pieces[at].p, pieces[at].n};
    }
    if (start[r].n > w) w = start[r].n;
    if (end[r].n > w) w = end[r].n;
    if (aux[r].n > a) a = aux[r].n;
  }
  w += extra;
  if (!with_aux) a = 0;

  const text::Piece seps[2] = {sep.p ? text::Piece{sep.p, sep.n} : text::Piece{"", 0}, text::Piece{" -- ", 4}};
  for (const text::Piece& s : seps) {
    const text::LineLayout L{true, s, w, a};
    const uint64_t len64 = L.line_length();
    check(len64 < (uint64_t(1) << 20));
    const size_t len = static_cast<size_t>(len64);
    for (size_t r = 0; r < rows; ++r) {
      char* b = static_cast<char*>(std::malloc(len == 0 ? 1 : len));
      check(L.line(b, start[r], end[r], aux[r]) == b + len);
      // A line of plain bounds around " -- " splits back into them.
      const bool aux_plain = a == 0 || aux[r].n == 0 ||
                             (std::memchr(aux[r].p, ')', aux[r].n) == nullptr &&
                              std::memchr(aux[r].p, '-', aux[r].n) == nullptr);
      if (s.n == 4 && std::memcmp(s.p, " -- ", 4) == 0 && plain(start[r]) && plain(end[r]) && aux_plain) {
        text::IntervalSplit at;
        check(text::split_interval(b, len, s.p, s.n, &at));
        check(trimmed_equal(b, at.start_len, start[r]) && trimmed_equal(b + at.end_at, at.end_len, end[r]));
      }
      std::free(b);
    }
  }

  for (size_t k = 0; k < n_pieces; ++k) kalo_fuzz::release(pieces[k]);
  return 0;
}
