// libFuzzer harness for the texts of time differences (text_tdiff.h),
// compiled without R: both readers on any text, and the writers of counts,
// seconds, approximate equivalents and aligned lines on any values, each
// text written read back to its value.
//
// Input layout:
//   byte 0      unit letter of the count: value mod 8 picks y q m w d, or
//               (5 ... 7) byte 0 itself, which may be any byte (the
//               equivalent writer takes any letter)
//   bytes 1-4   the count (int32, little-endian; INT32_MIN is NA)
//   byte 5      extra width of the layout column (value mod 8)
//   byte 6      number of seconds values that follow (value mod 5)
//   then        that many doubles, 8 bytes each
//   rest        the text for both readers, copied into a heap block of
//               exactly its length with no NUL after it
// Every text written goes into a heap block of exactly the room its writer
// promises, so a read or write past any buffer is caught by the address
// sanitizer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calendar.h"
#include "fuzz_util.h"
#include "text_tdiff.h"

using kalo_fuzz::Bytes;
using kalo_fuzz::check;
namespace cal = kalo::cal;
namespace text = kalo::text;
using text::TdiffRead;

namespace {

constexpr int kNaInt = INT32_MIN;

// Span of valid counts of a calendar unit, 0 for any other letter.
int span_of(char code) {
  switch (code) {
    case 'y': return cal::kSpanYear;
    case 'q': return cal::kSpanQuarter;
    case 'm': return cal::kSpanMonth;
    case 'w': return cal::kSpanWeek;
    case 'd': return cal::kSpanDate;
    default: return 0;
  }
}

// A block of exactly the writers' promised room.
char* text_block() { return static_cast<char*>(std::malloc(text::kTdiffTextMax)); }

// The value a difference in seconds is written as: rounded to the
// microsecond, a zero without sign.
double written_value(const text::Seconds& s) {
  const double t = static_cast<double>(s.whole) + static_cast<double>(s.us) / 1e6;
  return s.neg ? -t : t;
}

// A count and its equivalent in one layout line, as format_tdiff lays them
// out; the line reads back to the count.
void count_line(const char* t, size_t tn, const char* x, size_t xn, size_t extra, char code, int v) {
  const text::LineLayout L{false, {"", 0}, tn + extra, xn + extra / 2};
  const uint64_t len64 = L.line_length();
  check(len64 < 4096);
  const size_t len = static_cast<size_t>(len64);
  char* b = static_cast<char*>(std::malloc(len == 0 ? 1 : len));
  check(L.line(b, {t, tn}, {"", 0}, {x, xn}) == b + len);
  char c = 0;
  int w = 0;
  if (span_of(code) != 0 && cal::tdiff_ok(v, span_of(code)))
    check(text::read_tdiff_count(b, len, &c, &w) == TdiffRead::kRead && c == code && w == v);
  std::free(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kalo_fuzz::Header h{data, size};
  const uint8_t sel = h.u8();
  const int v = h.i32();
  const size_t extra = h.u8() % 8u;
  size_t k = h.u8() % 5u;
  double xs[5];
  for (size_t i = 0; i < k; ++i) xs[i] = h.f64();
  const Bytes in = kalo_fuzz::copy_bytes(h.p, h.n);

  // ---- readers: whatever they accept lies in the valid range
  char code = 0;
  int count = 0;
  const TdiffRead rc = text::read_tdiff_count(in.p, in.n, &code, &count);
  if (rc == TdiffRead::kRead || rc == TdiffRead::kOutOfRange) check(span_of(code) != 0);
  if (rc == TdiffRead::kRead) check(cal::tdiff_ok(count, span_of(code)));
  double secs = 0.0;
  const TdiffRead rs = text::read_tdiff_seconds(in.p, in.n, &secs);
  if (rs == TdiffRead::kRead) {
    check(cal::tdiff_t_ok(secs));
    xs[k++] = secs;  // and is written and read back below
  }

  // ---- counts and their equivalents
  static constexpr char kCodes[] = "yqmwd";
  const char unit = sel % 8u < 5u ? kCodes[sel % 8u] : static_cast<char>(sel);
  if (v != kNaInt) {
    char* t = text_block();
    const size_t tn = span_of(unit) != 0 ? static_cast<size_t>(text::put_tdiff_count(t, v, unit) - t) : 0;
    check(tn <= text::kTdiffTextMax);
    char* x = text_block();
    const size_t xn = text::put_tdiff_aux(x, v, unit);
    check(xn <= text::kTdiffTextMax && std::memchr(x, ')', xn) == nullptr);
    if (span_of(unit) != 0) count_line(t, tn, x, xn, extra, unit, v);
    std::free(t);
    std::free(x);
  }

  // ---- differences in seconds, one layout for the vector
  const text::SecondsLayout L = text::seconds_layout(xs, k);
  check(L.digits >= 0 && L.digits <= 6 && (L.minutes || !L.seconds));
  for (size_t i = 0; i < k; ++i) {
    text::Seconds s;
    if (!text::split_seconds(xs[i], &s)) {
      check(!cal::tdiff_t_ok(xs[i]));
      continue;
    }
    char* t = text_block();
    const size_t tn = static_cast<size_t>(text::put_tdiff_seconds(t, s, L) - t);
    check(tn <= text::kTdiffTextMax);
    // Read back from an exact-size copy.
    const Bytes back = kalo_fuzz::copy_bytes(t, tn);
    double r = 0.0;
    check(text::read_tdiff_seconds(back.p, back.n, &r) == TdiffRead::kRead && r == written_value(s));
    kalo_fuzz::release(back);
    std::free(t);
  }

  kalo_fuzz::release(in);
  return 0;
}
