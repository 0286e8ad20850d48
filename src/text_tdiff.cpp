// Readers and writers of time-difference and interval texts.
#include "text_tdiff.h"

#include <cmath>
#include <cstring>

#include "calendar.h"

namespace kalo {
namespace text {

namespace {

// ---- unit names ---------------------------------------------------------------
// Which reader a unit belongs to.
constexpr unsigned kCalendar = 1;  // read_tdiff_count: counts of calendar units
constexpr unsigned kSeconds = 2;   // read_tdiff_seconds: seconds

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

// Magnitude of an int32, in 64 bits so that no value overflows.
inline uint64_t magnitude(int v) { return static_cast<uint64_t>(v < 0 ? -static_cast<int64_t>(v) : v); }

// Tenths w of a larger unit as "1.5" or "2" (a zero tenth is left out).
char* put_tenths(char* b, uint64_t w) {
  b = put_uint(b, w / 10u);
  if (w % 10u != 0) {
    *b++ = '.';
    *b++ = static_cast<char>('0' + w % 10u);
  }
  return b;
}

// Seconds field end: p fraction digits of the microseconds (the leading ones
// of six; the layout's p is at least every element's own count), then "s".
char* put_fraction(char* b, int us, int p) {
  constexpr unsigned kDrop[] = {1000000u, 100000u, 10000u, 1000u, 100u, 10u, 1u};
  if (p > 0) {
    *b++ = '.';
    b = put_width(b, static_cast<unsigned>(us) / kDrop[p], p);
  }
  *b++ = 's';
  return b;
}

inline char* put_bytes(char* b, const char* p, size_t n) {
  if (n) std::memcpy(b, p, n);
  return b + n;
}
inline char* put_spaces(char* b, size_t n) {
  if (n) std::memset(b, ' ', n);
  return b + n;
}

}  // namespace

// ---- readers ----------------------------------------------------------------------
TdiffRead read_tdiff_count(const char* p, size_t n, char* code, int* value) {
  if (is_missing_text(p, n)) return TdiffRead::kMissing;
  const size_t b = skip_blanks(p, n);
  p += b;
  n -= b;
  size_t len = 0;
  if (is_name_start(p[0])) {  // unit alone: one unit
    const int u = read_unit(p, n, kCalendar, &len);
    if (u < 0 || !only_blanks(p + len, n - len)) return TdiffRead::kBad;
    *code = kUnits[u].letter;
    *value = 1;
    return TdiffRead::kRead;
  }
  const bool neg = p[0] == '-';
  size_t i = neg;
  int64_t v = 0;
  // At most 7 digits: an eighth stands where the unit should be and fails.
  const size_t d = get_uint(p + i, n - i, 7, &v);
  if (d == 0) return TdiffRead::kBad;
  i += d;
  i += skip_blanks(p + i, n - i);
  const int u = read_unit(p + i, n - i, kCalendar, &len);
  if (u < 0) return TdiffRead::kBad;
  i += len;
  // Only the writer's approximate equivalents follow as remarks, and years
  // have none.
  if (!tail_ok(p + i, n - i, kUnits[u].letter != 'y')) return TdiffRead::kBad;
  const int c = static_cast<int>(neg ? -v : v);
  *code = kUnits[u].letter;
  if (!cal::tdiff_ok(c, kUnits[u].span)) return TdiffRead::kOutOfRange;
  *value = c;
  return TdiffRead::kRead;
}

// Whole seconds are summed exactly in 64 bits and the fraction added once at
// the end, so a text written from a value held to the microsecond reads back
// as that value.
TdiffRead read_tdiff_seconds(const char* p, size_t n, double* value) {
  constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
  if (is_missing_text(p, n)) return TdiffRead::kMissing;
  const size_t b = skip_blanks(p, n);
  p += b;
  n -= b;
  size_t len = 0;
  if (is_name_start(p[0])) {  // unit alone; a day is not a seconds unit here
    const int u = read_unit(p, n, kSeconds, &len);
    if (u < 0 || kUnits[u].letter == 'd' || !only_blanks(p + len, n - len)) return TdiffRead::kBad;
    *value = static_cast<double>(kUnits[u].seconds);
    return TdiffRead::kRead;
  }
  const bool neg = p[0] == '-';
  size_t i = neg;
  int64_t whole = 0, frac = 0;
  size_t frac_len = 0;
  int last = -1;
  for (;;) {
    int64_t v = 0;
    const size_t d = get_uint(p + i, n - i, 7, &v);
    if (d == 0) return TdiffRead::kBad;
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
    if (u < 0 || u <= last) return TdiffRead::kBad;  // unknown, repeated or out of order
    if (dot && kUnits[u].letter != 's') return TdiffRead::kBad;
    last = u;
    i += len;
    whole += v * kUnits[u].seconds;
    i += skip_blanks(p + i, n - i);
    if (i == n) break;
    if (p[i] == '(') {
      if (!remark_ok(p + i, n - i)) return TdiffRead::kBad;
      break;
    }
    if (!is_digit(p[i])) return TdiffRead::kBad;
  }
  const double t = static_cast<double>(whole) + static_cast<double>(frac) / kPow10[frac_len];
  if (!cal::tdiff_t_ok(t)) return TdiffRead::kOutOfRange;
  *value = neg ? -t : t;
  return TdiffRead::kRead;
}

bool split_interval(const char* p, size_t n, const char* sep, size_t sep_len, IntervalSplit* out) {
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
  *out = IntervalSplit{at, e, stop - e};
  return true;
}

bool open_bound(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!(p[i] == '.' || is_blank(p[i]))) return is_missing_text(p, n);
  return true;
}

// ---- writers of differences -------------------------------------------------------
char* put_tdiff_count(char* b, int v, char code) {
  if (v < 0) *b++ = '-';
  b = put_uint(b, magnitude(v));
  *b++ = code;
  return b;
}

bool split_seconds(double x, Seconds* s) {
  if (!cal::tdiff_t_ok(x)) return false;
  const double v = std::fabs(x);
  const double w = std::floor(v);
  int64_t whole = static_cast<int64_t>(w);
  int us = static_cast<int>(cal::frac_us(v));
  if (us == 1000000) {
    ++whole;
    us = 0;
  }
  s->neg = x < 0 && (whole != 0 || us != 0);
  s->whole = whole;
  s->us = us;
  return true;
}

SecondsLayout seconds_layout(const double* x, size_t n) {
  bool any = false, sec = false, min0 = false;
  int p = 0;
  for (size_t i = 0; i < n; ++i) {
    Seconds s;
    if (!split_seconds(x[i], &s) || (s.whole == 0 && s.us == 0)) continue;
    any = true;
    min0 |= s.whole / 60 % 60 != 0;
    if (s.us != 0) {
      sec = true;
      const int k = cal::frac_digits(s.us);
      if (k > p) p = k;
    } else {
      sec |= s.whole % 60 != 0;
    }
  }
  if (!any) return SecondsLayout{true, true, p};  // only zeros: "0s"
  return SecondsLayout{sec || min0, sec, p};
}

// Showing seconds implies showing minutes (the layout sets both or minutes
// alone).
char* put_tdiff_seconds(char* b, const Seconds& s, const SecondsLayout& L) {
  if (s.neg) *b++ = '-';
  const uint64_t w = static_cast<uint64_t>(s.whole);
  const unsigned h = static_cast<unsigned>(w % 86400u / 3600u);
  const unsigned mm = static_cast<unsigned>(w % 3600u / 60u);
  const unsigned ss = static_cast<unsigned>(w % 60u);
  if (w >= 86400u) {  // days, then hours always two digits
    b = put_uint(b, w / 86400u);
    *b++ = 'd';
    b = put2(b, h);
  } else if (L.seconds && h == 0 && mm == 0) {  // under a minute: seconds alone
    return put_fraction(put_uint(b, ss), s.us, L.digits);
  } else {
    b = put_uint(b, h);
  }
  *b++ = 'h';
  if (!L.minutes) return b;
  b = put2(b, mm);
  *b++ = 'm';
  if (!L.seconds) return b;
  return put_fraction(put2(b, ss), s.us, L.digits);
}

size_t put_tdiff_aux(char* buf, int v, char code) {
  const uint64_t a = magnitude(v);
  const double ad = static_cast<double>(a);
  char* b = buf;
  switch (code) {
    case 'd': {  // days: tenths of an average month (30.44 d), or of a year
      if (a <= 29) return 0;
      *b++ = '~';
      if (v < 0) *b++ = '-';
      uint64_t w = static_cast<uint64_t>(std::round(ad / 3.044));
      char unit = 'm';
      if (w > 119) {
        w = static_cast<uint64_t>(std::round(ad / 36.52425));
        unit = 'y';
      }
      b = put_tenths(b, w);
      *b++ = unit;
      break;
    }
    case 'w': {  // weeks: tenths of an average year (52.1775 weeks)
      if (a <= 51) return 0;
      *b++ = '~';
      if (v < 0) *b++ = '-';
      b = put_tenths(b, static_cast<uint64_t>(std::round(ad / 5.21775)));
      *b++ = 'y';
      break;
    }
    case 'm': {  // months: exact years, the twelfths to two decimals
      if (a <= 11) return 0;
      if (v < 0) *b++ = '-';
      b = put_uint(b, a / 12u);
      const unsigned r = static_cast<unsigned>(a % 12u);
      if (r == 6) {
        *b++ = '.';
        *b++ = '5';
      } else if (r != 0) {
        *b++ = '.';
        b = put2(b, (100u * r + 6u) / 12u);  // round(100 r / 12); never a half
      }
      *b++ = 'y';
      break;
    }
    case 'q': {  // quarters: exact years
      if (a <= 3) return 0;
      static const char* const kQuarters[] = {"", ".25", ".5", ".75"};
      if (v < 0) *b++ = '-';
      b = put_uint(b, a / 4u);
      const char* f = kQuarters[a % 4u];
      while (*f) *b++ = *f++;
      *b++ = 'y';
      break;
    }
    default:
      return 0;
  }
  return static_cast<size_t>(b - buf);
}

// ---- aligned lines ------------------------------------------------------------------
char* LineLayout::line(char* b, Piece t, Piece u, Piece x) const {
  if (!pair) {
    b = put_spaces(b, w - t.n);
    b = put_bytes(b, t.p, t.n);
  } else {
    b = put_spaces(b, (w - t.n) / 2);
    b = put_bytes(b, t.p, t.n);
    b = put_spaces(b, w - t.n - (w - t.n) / 2);
    b = put_bytes(b, sep.p, sep.n);
    b = put_spaces(b, (w - u.n) / 2);
    b = put_bytes(b, u.p, u.n);
    b = put_spaces(b, w - u.n - (w - u.n) / 2);
  }
  if (a == 0) return b;
  *b++ = ' ';
  if (x.n == 0) return put_spaces(b, a + 2);
  *b++ = '(';
  b = put_bytes(b, x.p, x.n);
  *b++ = ')';
  return put_spaces(b, a - x.n);
}

}  // namespace text
}  // namespace kalo
