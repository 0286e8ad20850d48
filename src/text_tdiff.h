// Texts of time differences and intervals, both ways: the readers of
// differences ("3 months", "-2 weeks", "1 day 2 hours 4.5 secs"), the split
// of interval texts at their separator, the writers of differences ("5d",
// "1d02h03m04.5s") and their approximate equivalents ("~1.5m"), and the
// aligned lines of the printing layouts. No R headers: the R glue hands in
// plain pointers and lengths and turns the answers into R values.
#ifndef KALO_TEXT_TDIFF_H
#define KALO_TEXT_TDIFF_H

#include <cstddef>
#include <cstdint>

#include "text_common.h"

namespace kalo {
namespace text {

// ---- readers ----------------------------------------------------------------------
// What reading one element found. A well-formed value beyond the valid range
// of differences is kOutOfRange: it counts as read, and its value is NA.
enum class TdiffRead { kMissing, kRead, kOutOfRange, kBad };

// A count of calendar units at p[0 .. n): "3 months", "-2 w", "month",
// "5 days (approx)". *code is the unit's letter (y q m w d) and *value the
// count, both set for kRead and *code alone for kOutOfRange.
TdiffRead read_tdiff_count(const char* p, size_t n, char* code, int* value);

// A difference in seconds at p[0 .. n) made of parts "1 day 2 hours 3 mins
// 4.5 secs", "1d02h03m04.5s", "-90s", or a unit alone ("hour"); *value is
// set for kRead.
TdiffRead read_tdiff_seconds(const char* p, size_t n, double* value);

// Where an interval text splits: p[0 .. start_len) is the start text and
// p[end_at .. end_at + end_len) the end text (up to a remark).
struct IntervalSplit {
  size_t start_len;
  size_t end_at;
  size_t end_len;
};

// Splits p[0 .. n) at sep[0 .. sep_len) (sep_len >= 1). False when the
// separator does not occur exactly once (overlapping occurrences count) or a
// remark is left open or followed by other text.
bool split_interval(const char* p, size_t n, const char* sep, size_t sep_len, IntervalSplit* out);

// A bound text that means "no bound": a missing text, or nothing but blanks
// and dots (an ellipsis, as the interval layout writes an open bound).
bool open_bound(const char* p, size_t n);

// ---- writers of differences -------------------------------------------------------
// Every writer below writes at most this many bytes.
constexpr size_t kTdiffTextMax = 48;

// A count with its unit letter: "-12m". v is not NA.
char* put_tdiff_count(char* b, int v, char code);

// A difference in seconds split into a sign, whole seconds and microseconds.
// The microseconds are those of the fraction (cal::frac_us); a fraction that
// rounds to a whole second is carried into the seconds, and from there the
// layout carries it on into minutes, hours and days. A value that rounds to
// zero microseconds has no sign.
struct Seconds {
  bool neg;
  int64_t whole;
  int us;
};

// False for a value without a text: not finite, or beyond the valid range
// of differences (which also keeps the whole seconds well inside 64 bits).
bool split_seconds(double x, Seconds* s);

// What every element of one vector shows: minutes, seconds, and `digits`
// fraction digits, so that a column of differences reads with one layout.
struct SecondsLayout {
  bool minutes;
  bool seconds;
  int digits;
};

SecondsLayout seconds_layout(const double* x, size_t n);

// One difference under layout L, which must be the layout of a vector that
// holds it.
char* put_tdiff_seconds(char* b, const Seconds& s, const SecondsLayout& L);

// Approximate equivalent of v units of kind `code` in months or years
// ("~1.5m", "-2.25y"); v is not NA. Returns the length, 0 where there is
// none (a magnitude below one larger unit, or a kind without a larger unit).
size_t put_tdiff_aux(char* buf, int v, char code);

// ---- aligned lines ------------------------------------------------------------------
// A text as bytes and length.
struct Piece {
  const char* p;
  size_t n;
};

// One line of a layout: either a text right-aligned in w (a difference), or
// two texts centred in w around a separator (an interval); then, when the
// aux column has width a > 0, a space and "(aux)" padded to a + 2, or a + 2
// spaces for an empty aux text. w and a are the widest texts of their
// columns, so every line of a layout has the same length.
struct LineLayout {
  bool pair;
  Piece sep;  // read only for pairs
  size_t w;
  size_t a;

  // In 64 bits: the caller checks it against its longest string first.
  uint64_t line_length() const {
    const uint64_t body = pair ? 2 * uint64_t(w) + sep.n : w;
    return a > 0 ? body + a + 3 : body;
  }

  // Writes the line of texts t, u (pairs only) and aux x into b, which has
  // room for line_length() bytes; returns the end. Needs t.n, u.n <= w and
  // x.n <= a.
  char* line(char* b, Piece t, Piece u, Piece x) const;
};

}  // namespace text
}  // namespace kalo

#endif  // KALO_TEXT_TDIFF_H
