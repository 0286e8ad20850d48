// Readers of time differences ("3 months", "-2 weeks", "1 day 2 hours 4.5
// secs") and the splitter of interval texts ("2020-01-01 -- 2020-12-31").
//
// These readers answer a question about the whole vector: is it of this kind?
// So one malformed element makes the call return NULL, while a well-formed
// value out of range only becomes NA. Missing texts (empty, blanks, "NA")
// give NA and do not count as evidence: a vector of only missing texts is not
// recognised either.
#include <cstring>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "text_common.h"

using namespace kalo;
using text::get_uint;
using text::is_blank;
using text::is_digit;
using text::is_missing_text;
using text::is_name_start;
using text::skip_blanks;
using text::skip_digits;

namespace {

// ---- unit names ---------------------------------------------------------------
// Which reader a unit belongs to.
constexpr unsigned kCalendar = 1;  // parse_tdiff_yqmwd: counts of calendar units
constexpr unsigned kSeconds = 2;   // parse_tdiff_t: seconds

struct UnitName {
  char letter;            // the one-letter form, which is also the unit's code
  unsigned readers;       // kCalendar, kSeconds or both
  int span;               // calendar units: valid counts are -span ... span + 1
  int64_t seconds;        // seconds reader: the value of one unit
  const char* names[4];   // long forms, tried in this order (first match wins)
};

// The unit-name table. Within one reader the letters are distinct, so a
// letter picks its row. The seconds reader's rows stand in the order in
// which the parts of one difference must come (days, hours, minutes,
// seconds), so a later part must have a larger row number.
constexpr UnitName kUnits[] = {
    {'d', kCalendar | kSeconds, cal::kSpanDate, 86400, {"day", "days", nullptr, nullptr}},
    {'w', kCalendar, cal::kSpanWeek, 0, {"week", "weeks", nullptr, nullptr}},
    {'m', kCalendar, cal::kSpanMonth, 0, {"month", "months", nullptr, nullptr}},
    {'q', kCalendar, cal::kSpanQuarter, 0, {"quarter", "quarters", nullptr, nullptr}},
    {'y', kCalendar, cal::kSpanYear, 0, {"year", "years", nullptr, nullptr}},
    {'h', kSeconds, 0, 3600, {"hour", "hours", nullptr, nullptr}},
    {'m', kSeconds, 0, 60, {"min", "mins", "minute", "minutes"}},
    {'s', kSeconds, 0, 1, {"sec", "secs", "second", "seconds"}},
};
constexpr int kUnitRows = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);

// The unit of `reader` at p[0 .. n): its row in kUnits (or -1) and its length
// in *len. A letter followed by a letter must be the start of one of the
// unit's names, which in turn must not be followed by a letter: so "days" is
// found after "day" is refused, and "dayz" is no unit at all.
int read_unit(const char* p, size_t n, unsigned reader, size_t* len) {
  if (n == 0) return -1;
  for (int r = 0; r < kUnitRows; ++r) {
    const UnitName& u = kUnits[r];
    if (!(u.readers & reader) || u.letter != p[0]) continue;
    if (n == 1 || !is_name_start(p[1])) {
      *len = 1;
      return r;
    }
    for (const char* name : u.names) {
      if (name == nullptr) break;
      const size_t k = std::strlen(name);
      if (k <= n && std::memcmp(p, name, k) == 0 && (k == n || !is_name_start(p[k]))) {
        *len = k;
        return r;
      }
    }
    return -1;
  }
  return -1;
}

// ---- what may follow a value ----------------------------------------------
// A remark at p[0] == '(': any characters up to the first ')', then blanks.
bool remark_ok(const char* p, size_t n) {
  const void* c = std::memchr(p, ')', n);
  if (c == nullptr) return false;
  const size_t k = static_cast<size_t>(static_cast<const char*>(c) - p) + 1;
  return k + skip_blanks(p + k, n - k) == n;
}

// Blanks, then the end of the text or, when allowed, a remark.
bool tail_ok(const char* p, size_t n, bool remark) {
  const size_t i = skip_blanks(p, n);
  if (i == n) return true;
  return remark && p[i] == '(' && remark_ok(p + i, n - i);
}

inline bool only_blanks(const char* p, size_t n) { return skip_blanks(p, n) == n; }

// ---- one element ---------------------------------------------------------------
enum Status { kMissing, kRead, kBad };

// A count of calendar units: "3 months", "-2 w", "month", "5 days (approx)".
// *unit is the row of the unit, *value the count (NA when out of range).
Status read_count(const char* p, size_t n, int* unit, int* value) {
  if (is_missing_text(p, n)) return kMissing;
  const size_t b = skip_blanks(p, n);
  p += b;
  n -= b;
  size_t len = 0;
  if (is_name_start(p[0])) {  // unit alone: one unit
    const int u = read_unit(p, n, kCalendar, &len);
    if (u < 0 || !only_blanks(p + len, n - len)) return kBad;
    *unit = u;
    *value = 1;
    return kRead;
  }
  const bool neg = p[0] == '-';
  size_t i = neg;
  int64_t v = 0;
  // At most 7 digits: an eighth stands where the unit should be and fails.
  const size_t d = get_uint(p + i, n - i, 7, &v);
  if (d == 0) return kBad;
  i += d;
  i += skip_blanks(p + i, n - i);
  const int u = read_unit(p + i, n - i, kCalendar, &len);
  if (u < 0) return kBad;
  i += len;
  // Only the formatter's approximate equivalents follow as remarks, and
  // years have none.
  if (!tail_ok(p + i, n - i, kUnits[u].letter != 'y')) return kBad;
  const int c = static_cast<int>(neg ? -v : v);
  *unit = u;
  *value = cal::tdiff_ok(c, kUnits[u].span) ? c : NA_INTEGER;
  return kRead;
}

// A difference in seconds made of parts "1 day 2 hours 3 mins 4.5 secs",
// "1d02h03m04.5s", "-90s", or a unit alone ("hour"). Whole seconds are summed
// exactly in 64 bits and the fraction added once at the end, so a text
// written from a value held to the microsecond reads back as that value.
Status read_seconds(const char* p, size_t n, double* value) {
  constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
  if (is_missing_text(p, n)) return kMissing;
  const size_t b = skip_blanks(p, n);
  p += b;
  n -= b;
  size_t len = 0;
  if (is_name_start(p[0])) {  // unit alone; a day is not a seconds unit here
    const int u = read_unit(p, n, kSeconds, &len);
    if (u < 0 || kUnits[u].letter == 'd' || !only_blanks(p + len, n - len)) return kBad;
    *value = static_cast<double>(kUnits[u].seconds);
    return kRead;
  }
  const bool neg = p[0] == '-';
  size_t i = neg;
  int64_t whole = 0, frac = 0;
  size_t frac_len = 0;
  int last = -1;
  for (;;) {
    int64_t v = 0;
    const size_t d = get_uint(p + i, n - i, 7, &v);
    if (d == 0) return kBad;
    i += d;
    const bool dot = i < n && p[i] == '.';
    if (dot) {
      ++i;
      frac_len = get_uint(p + i, n - i, 6, &frac);
      i += frac_len;
      i += skip_digits(p + i, n - i);  // digits past the microsecond are ignored
    }
    i += skip_blanks(p + i, n - i);
    const int u = read_unit(p + i, n - i, kSeconds, &len);
    if (u < 0 || u <= last) return kBad;  // unknown, repeated or out of order
    if (dot && kUnits[u].letter != 's') return kBad;
    last = u;
    i += len;
    whole += v * kUnits[u].seconds;
    i += skip_blanks(p + i, n - i);
    if (i == n) break;
    if (p[i] == '(') {
      if (!remark_ok(p + i, n - i)) return kBad;
      break;
    }
    if (!is_digit(p[i])) return kBad;
  }
  const double t = static_cast<double>(whole) + static_cast<double>(frac) / kPow10[frac_len];
  *value = !cal::tdiff_t_ok(t) ? NA_REAL : neg ? -t : t;
  return kRead;
}

// The text of a string element (R's NA reads as "NA", a missing text).
inline void chars(SEXP s, const char** p, size_t* n) {
  *p = R_CHAR(s);
  *n = static_cast<size_t>(XLENGTH(s));
}

// A list of the values and their unit code, the values carrying x's names.
SEXP tdiff_result(SEXP x, SEXP values, const char* code) {
  copy_names(x, values);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, values);
  SET_VECTOR_ELT(out, 1, Rf_mkString(code));
  UNPROTECT(1);
  return out;
}

// ---- interval texts ------------------------------------------------------------
// Splits p[0 .. n) at the separator: *start_len bytes of start text, then the
// end text from *end_at for *end_len bytes (up to a remark). False when the
// separator does not occur exactly once (overlapping occurrences count) or a
// remark is left open or followed by other text.
bool split_interval(const char* p, size_t n, const char* sep, size_t sep_len, size_t* start_len,
                    size_t* end_at, size_t* end_len) {
  if (n < sep_len) return false;
  size_t found = 0, at = 0;
  for (size_t k = 0; k + sep_len <= n; ++k) {
    if (p[k] == sep[0] && std::memcmp(p + k, sep, sep_len) == 0) {
      if (found++) return false;
      at = k;
    }
  }
  if (found != 1) return false;
  const size_t e = at + sep_len;
  const void* paren = std::memchr(p + e, '(', n - e);
  const size_t stop = paren ? static_cast<size_t>(static_cast<const char*>(paren) - p) : n;
  if (paren && !remark_ok(p + stop, n - stop)) return false;
  *start_len = at;
  *end_at = e;
  *end_len = stop - e;
  return true;
}

// A bound text that means "no bound": a missing text, or nothing but blanks
// and dots (an ellipsis, as the interval formatter writes an open bound).
bool open_bound(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!(p[i] == '.' || is_blank(p[i]))) return is_missing_text(p, n);
  return true;
}

SEXP bound_text(const char* p, size_t n, cetype_t ce) {
  return open_bound(p, n) ? NA_STRING : Rf_mkCharLenCE(p, static_cast<int>(n), ce);
}

}  // namespace

extern "C" SEXP parse_tdiff_yqmwd(SEXP x) {
  need_chr(x, "x");
  const R_xlen_t n = XLENGTH(x);
  SEXP values = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(values);
  int unit = -1;
  for (R_xlen_t i = 0; i < n; ++i) {
    const char* p;
    size_t len;
    chars(STRING_ELT(x, i), &p, &len);
    int u = -1, v = NA_INTEGER;
    const Status st = read_count(p, len, &u, &v);
    // Every element that was read must have the unit of the first one.
    if (st == kBad || (st == kRead && unit >= 0 && u != unit)) {
      UNPROTECT(1);
      return R_NilValue;
    }
    if (st == kRead) unit = u;
    o[i] = v;
  }
  if (unit < 0) {
    UNPROTECT(1);
    return R_NilValue;
  }
  const char code[2] = {kUnits[unit].letter, 0};
  SEXP out = tdiff_result(x, values, code);
  UNPROTECT(1);
  return out;
}

extern "C" SEXP parse_tdiff_t(SEXP x) {
  need_chr(x, "x");
  const R_xlen_t n = XLENGTH(x);
  SEXP values = PROTECT(Rf_allocVector(REALSXP, n));
  double* o = REAL(values);
  bool any = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    const char* p;
    size_t len;
    chars(STRING_ELT(x, i), &p, &len);
    double v = NA_REAL;
    const Status st = read_seconds(p, len, &v);
    if (st == kBad) {
      UNPROTECT(1);
      return R_NilValue;
    }
    any |= st == kRead;
    o[i] = v;
  }
  SEXP out = any ? tdiff_result(x, values, "t") : R_NilValue;
  UNPROTECT(1);
  return out;
}

// Every element is checked before anything is built, so a vector that is not
// of interval texts costs no allocation. The bound texts are made straight
// from their place in the element (pointer and length), so no work buffer is
// needed. A missing element (NA) holds no interval: the call answers NULL,
// and so does a missing or empty separator, which cannot split anything.
extern "C" SEXP parse_tinterval(SEXP x, SEXP sep) {
  need_chr(x, "x");
  need_chr(sep, "sep");
  const char* sp;
  R_xlen_t sl;
  if (!scalar_str(sep, &sp, &sl) || sl == 0) return R_NilValue;
  const size_t sep_len = static_cast<size_t>(sl);
  const R_xlen_t n = XLENGTH(x);
  size_t a, e, b;
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    const char* p;
    size_t len;
    chars(s, &p, &len);
    if (s == NA_STRING || !split_interval(p, len, sp, sep_len, &a, &e, &b)) return R_NilValue;
  }
  SEXP start = PROTECT(Rf_allocVector(STRSXP, n));
  SEXP end = PROTECT(Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    const char* p;
    size_t len;
    chars(s, &p, &len);
    split_interval(p, len, sp, sep_len, &a, &e, &b);
    const cetype_t ce = Rf_getCharCE(s);
    SET_STRING_ELT(start, i, bound_text(p, a, ce));
    SET_STRING_ELT(end, i, bound_text(p + e, b, ce));
  }
  copy_names(x, start);
  copy_names(x, end);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, start);
  SET_VECTOR_ELT(out, 1, end);
  SEXP nm = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(nm, 0, Rf_mkChar("start"));
  SET_STRING_ELT(nm, 1, Rf_mkChar("end"));
  Rf_setAttrib(out, R_NamesSymbol, nm);
  UNPROTECT(4);
  return out;
}
