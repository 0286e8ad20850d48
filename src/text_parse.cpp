// The reader side of the text engine. Both entry points share the field
// readers, the fields of one attempt with their marks, and the rules that turn
// the fields into results; they differ only in how fields are found in the
// text (format directives and literal characters, or order letters and
// separator skips) and in whether invalid values end the element or only the
// attempt.
#include "text_parse.h"

#include <cmath>
#include <cstring>

#include "calendar.h"

namespace kalo {
namespace text {
namespace {

// ---- fields of one attempt ---------------------------------------------------
// Marks say which fields the attempt has read; the combination rules look at
// marks, never at values, to decide what an element is.
enum Mark : unsigned {
  kMkYear = 1u << 0,
  kMkIsoYear = 1u << 1,
  kMkQuarter = 1u << 2,
  kMkMonth = 1u << 3,
  kMkDay = 1u << 4,
  kMkYday = 1u << 5,
  kMkWeek = 1u << 6,
  kMkWday = 1u << 7,
  kMkHour = 1u << 8,
  kMkHour12 = 1u << 9,
  kMkMeridiem = 1u << 10,
  kMkMinute = 1u << 11,
  kMkSecond = 1u << 12,
  kMkZoneName = 1u << 13,  // "Z" or a zone abbreviation: the value is the code
  kMkZoneH = 1u << 14,     // signed hours
  kMkZoneHM = 1u << 15,    // signed hhmm as a decimal number
};

constexpr int kAnte = 1;
constexpr int kPost = 2;

// Every attempt (one format, one order) starts from zero values and no marks,
// so an element's result depends only on what its successful attempt read.
struct Fields {
  int year;
  int iso_year;
  int quarter;
  int month;
  int mday;
  int yday;
  int week;
  int wday;
  int hour;
  int hour12;
  int minute;
  int meridiem;
  int zone;
  double second;
  unsigned marks;

  bool has(unsigned m) const { return (marks & m) == m; }
};

// ---- text primitives -----------------------------------------------------------
// A cursor is a pointer p into [.., e); every reader advances p only past
// what it accepted and only when it accepts.
inline size_t left(const char* p, const char* e) { return static_cast<size_t>(e - p); }

// Exactly k digits.
inline bool read_fixed(const char*& p, const char* e, int k, int* v) {
  if (!get_digits(p, left(p, e), k, v)) return false;
  p += k;
  return true;
}

// 1 ... kmax digits, as many as stand there; a digit must come first.
inline bool read_upto(const char*& p, const char* e, int kmax, int* v) {
  if (p == e || !is_digit(*p)) return false;
  int r = 0;
  int k = 0;
  while (k < kmax && p < e && is_digit(*p)) {
    r = r * 10 + (*p - '0');
    ++p;
    ++k;
  }
  *v = r;
  return true;
}

inline int two_digit_year(int v, int cutoff) { return v < cutoff ? 2000 + v : 1900 + v; }

// Two digits of whole seconds, then optionally "." and a fraction: up to six
// digits are used (cut, not rounded), further digits are consumed and
// ignored, and a "." without digits is consumed and leaves the second whole.
constexpr double kPow10[7] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
inline bool read_seconds(const char*& p, const char* e, double* sec) {
  int v;
  if (!read_fixed(p, e, 2, &v)) return false;
  double s = v;
  if (p < e && *p == '.') {
    ++p;
    int f = 0;
    int k = 0;
    for (; p < e && is_digit(*p); ++p) {
      if (k < 6) {
        f = f * 10 + (*p - '0');
        ++k;
      }
    }
    if (k > 0) s += static_cast<double>(f) / kPow10[k];
  }
  *sec = s;
  return true;
}

// ---- names -------------------------------------------------------------------
// A name in the text is the longest run of ASCII letters, "." and bytes of 128
// and above, so names in a multi-byte encoding match as byte strings; a
// candidate matches when it has exactly the run's bytes. Lengths are compared
// before bytes, and a missing candidate never matches.
inline size_t name_run(const char* p, const char* e) {
  const char* q = p;
  while (q < e && (is_name_start(*q) || *q == '.')) ++q;
  return left(p, q);
}
inline bool same_name(const Text& t, const char* p, size_t n) {
  return t.p != nullptr && t.n == n && std::memcmp(t.p, p, n) == 0;
}

// Locale name at positions lo ... hi - 1 (first equal one wins); *pos is the
// position found.
inline bool read_name(const char*& p, const char* e, const ParseSetup& su, int lo, int hi, int* pos) {
  if (p == e || !is_name_start(*p)) return false;
  const size_t n = name_run(p, e);
  for (int k = lo; k < hi; ++k) {
    if (same_name(su.names[k], p, n)) {
      p += n;
      *pos = k;
      return true;
    }
  }
  return false;
}

// Meridiem marker: the fixed forms "am"/"AM", "pm"/"PM" (whatever follows),
// then "a.m."/"A.M.", "p.m."/"P.M.", then the two locale markers as names.
// Mixed-case forms such as "Am" can only match as locale markers.
inline bool read_meridiem(const char*& p, const char* e, const ParseSetup& su, int* mer) {
  if (p == e || !is_name_start(*p)) return false;
  const size_t n = left(p, e);
  if (n >= 2) {
    const char a = p[0];
    const char b = p[1];
    if ((a == 'a' && b == 'm') || (a == 'A' && b == 'M')) {
      *mer = kAnte;
      p += 2;
      return true;
    }
    if ((a == 'p' && b == 'm') || (a == 'P' && b == 'M')) {
      *mer = kPost;
      p += 2;
      return true;
    }
  }
  if (n >= 4 && p[1] == '.' && p[3] == '.') {
    const char a = p[0];
    const char b = p[2];
    if ((a == 'a' && b == 'm') || (a == 'A' && b == 'M')) {
      *mer = kAnte;
      p += 4;
      return true;
    }
    if ((a == 'p' && b == 'm') || (a == 'P' && b == 'M')) {
      *mer = kPost;
      p += 4;
      return true;
    }
  }
  int pos;
  if (!read_name(p, e, su, kAm, kPm + 1, &pos)) return false;
  *mer = pos == kAm ? kAnte : kPost;
  return true;
}

// ---- zones -------------------------------------------------------------------
// "Z", or a sign with hhmm, hh:mm or hh. The value is kept as read (hhmm as a
// decimal number, or hours); the zone code is computed and checked once the
// attempt has matched.
inline bool read_offset(const char*& p, const char* e, Fields& f) {
  if (p == e) return false;
  if (*p == 'Z') {
    f.zone = 0;
    f.marks |= kMkZoneName;
    ++p;
    return true;
  }
  if (*p != '+' && *p != '-') return false;
  const int sign = *p == '-' ? -1 : 1;
  const char* q = p + 1;
  const size_t n = left(q, e);
  int v;
  if (get_digits(q, n, 4, &v)) {
    f.zone = sign * v;
    f.marks |= kMkZoneHM;
    p = q + 4;
    return true;
  }
  int hh;
  int mm;
  if (n >= 5 && q[2] == ':' && get_digits(q, 2, 2, &hh) && get_digits(q + 3, 2, 2, &mm)) {
    f.zone = sign * (100 * hh + mm);
    f.marks |= kMkZoneHM;
    p = q + 5;
    return true;
  }
  if (get_digits(q, n, 2, &hh)) {
    f.zone = sign * hh;
    f.marks |= kMkZoneH;
    p = q + 2;
    return true;
  }
  return false;
}

// A zone abbreviation: a name beginning with an ASCII capital, equal to an
// element of the zone list.
inline bool read_zone_name(const char*& p, const char* e, const ParseSetup& su, Fields& f) {
  if (p == e || !is_upper(*p)) return false;
  const size_t n = name_run(p, e);
  for (size_t k = 0; k < su.n_zones; ++k) {
    if (same_name(su.zones[k], p, n)) {
      f.zone = kZoneNameStep * static_cast<int>(k + 1);
      f.marks |= kMkZoneName;
      p += n;
      return true;
    }
  }
  return false;
}

// ---- results from fields -------------------------------------------------------
inline bool valid_year(int y) { return cal::in_range(y, cal::kYearMin, cal::kYearMax); }

inline bool date_ymd(int y, int m, int d, int* out) {
  if (!cal::in_range(m, 1, 12) || !valid_year(y) || !cal::in_range(d, 1, cal::month_length(y, m))) return false;
  *out = cal::ymd2d(y, m, d);
  return true;
}
inline bool date_yj(int y, int j, int* out) {
  if (!valid_year(y) || !cal::in_range(j, 1, 365 + cal::is_leap(y))) return false;
  *out = cal::jan1(y) + j - 1;
  return true;
}
// ISO week k of ISO year y: the week index, or with a weekday the date of that
// weekday in the week (which must not pass 9999-12-31).
inline bool iso_week_date(int y, int k, bool with_wday, int u, int* out) {
  if (!valid_year(y) || !cal::in_range(k, 1, cal::iso_weeks(y))) return false;
  const int w = cal::yw2w(y, k);
  if (!with_wday) {
    *out = w;
    return true;
  }
  if (!cal::in_range(u, 1, 7)) return false;
  const int d = cal::week_monday(w) + u - 1;
  if (d > cal::kDateMax) return false;
  *out = d;
  return true;
}
inline bool month_index(int y, int m, int* out) {
  if (!valid_year(y) || !cal::in_range(m, 1, 12)) return false;
  *out = 12 * y + m - 1;
  return true;
}
inline bool quarter_index(int y, int q, int* out) {
  if (!valid_year(y) || !cal::in_range(q, 1, 4)) return false;
  *out = 4 * y + q - 1;
  return true;
}

// The index of a matched format: the first rule whose marks are all set
// decides, so the directives of the format fix the kind of the result.
bool combine_format(const Fields& f, int* out) {
  if (f.has(kMkYear | kMkMonth | kMkDay)) return date_ymd(f.year, f.month, f.mday, out);
  if (f.has(kMkYear | kMkYday)) return date_yj(f.year, f.yday, out);
  if (f.has(kMkWeek | kMkIsoYear)) return iso_week_date(f.iso_year, f.week, f.has(kMkWday), f.wday, out);
  if (f.has(kMkYear | kMkMonth)) return month_index(f.year, f.month, out);
  if (f.has(kMkYear | kMkQuarter)) return quarter_index(f.year, f.quarter, out);
  *out = f.has(kMkYear) ? f.year : 0;
  return true;
}

// The index of a read order. Orders have no year mark: the year is the value
// read by "y", 0 without one, and it also serves as the ISO year.
bool combine_order(const Fields& f, int* out) {
  if (f.has(kMkMonth | kMkDay)) return date_ymd(f.year, f.month, f.mday, out);
  if (f.has(kMkYday)) return date_yj(f.year, f.yday, out);
  if (f.has(kMkWeek)) return iso_week_date(f.year, f.week, f.has(kMkWday), f.wday, out);
  if (f.has(kMkMonth)) return month_index(f.year, f.month, out);
  if (f.has(kMkQuarter)) return quarter_index(f.year, f.quarter, out);
  *out = f.year;
  return true;
}

// Seconds since midnight. The hour comes from a 12-hour value with a meridiem
// (both needed), else from a 24-hour value; without either the time of day is
// 0 and minutes and seconds are not looked at. 24:00:00 is the latest time.
bool time_of_day(const Fields& f, double* out) {
  int hour;
  if (f.has(kMkHour12 | kMkMeridiem)) {
    if (!cal::in_range(f.hour12, 1, 12)) return false;
    hour = f.hour12 % 12 + (f.meridiem == kPost ? 12 : 0);
  } else if (f.has(kMkHour)) {
    hour = f.hour;
  } else {
    *out = 0.0;
    return true;
  }
  if (!cal::in_range(hour, 0, 24)) return false;
  double s;
  if (f.has(kMkMinute | kMkSecond)) {
    if (!cal::in_range(f.minute, 0, 59)) return false;
    if (hour == 24) {
      if (f.minute != 0 || f.second != 0.0) return false;
    } else if (!(f.second >= 0.0 && f.second < 60.0)) {
      return false;
    }
    s = static_cast<double>(hour * 3600 + f.minute * 60) + cal::round_us(f.second);
  } else if (f.has(kMkMinute)) {
    if (!cal::in_range(f.minute, 0, 59) || (hour == 24 && f.minute != 0)) return false;
    s = static_cast<double>(hour * 3600 + f.minute * 60);
  } else {
    s = static_cast<double>(hour * 3600);
  }
  if (!std::isfinite(s)) return false;
  *out = s;
  return true;
}

// Zone code from the marks, in priority order; the value is the last one read.
// Offsets go up to 15:00 either way.
bool zone_code(const Fields& f, int* out) {
  const int v = f.zone;
  if (f.marks & kMkZoneHM) {
    // v is a signed hhmm or a zone name code; |v| <= 2147400000, so -v is safe.
    const int a = v < 0 ? -v : v;
    const int hh = a / 100;
    const int mm = a % 100;
    if (mm > 59 || a > 1599 || (hh == 15 && mm != 0)) return false;
    *out = (v < 0 ? -1 : 1) * (hh * 3600 + mm * 60);
    return true;
  }
  if (f.marks & kMkZoneH) {
    if (v < -15 || v > 15) return false;
    *out = v * 3600;
    return true;
  }
  *out = (f.marks & kMkZoneName) ? v : kNaInt;
  return true;
}

// Results of a matched attempt in the call's mode; false when a value is
// invalid. Time-of-day mode reads date fields but neither uses nor checks
// them; index mode does the same with time and zone fields.
bool finish(const Fields& f, const ParseSetup& su, bool by_order, ParseOut* out) {
  if (su.mode != ParseMode::kTimeOfDay) {
    int idx;
    if (!(by_order ? combine_order(f, &idx) : combine_format(f, &idx))) return false;
    if (idx == kNaInt) return false;
    out->index = idx;
  }
  if (su.mode != ParseMode::kIndex && !time_of_day(f, &out->tod)) return false;
  if (su.mode == ParseMode::kDateTime && !zone_code(f, &out->zone)) return false;
  return true;
}

// ---- one attempt with one format ---------------------------------------------
// Walks format and text together: literal bytes must be equal, directives
// read fields, and after the format only blanks may be left in the text.
bool match_format(const char* p, const char* e, const Text& fmt, const ParseSetup& su, Fields& f) {
  if (fmt.p == nullptr) return false;
  const char* q = fmt.p;
  const char* const qe = q + fmt.n;
  int v;
  while (q < qe) {
    const char c = *q++;
    if (c != '%') {
      if (p == e || *p != c) return false;
      ++p;
      continue;
    }
    if (q == qe) return false;
    switch (*q++) {
      case 'Y':
        if (!read_fixed(p, e, 4, &f.year)) return false;
        f.marks |= kMkYear;
        break;
      case 'y':
        if (!read_fixed(p, e, 2, &v)) return false;
        f.year = two_digit_year(v, su.cutoff);
        f.marks |= kMkYear;
        break;
      case 'G':
        if (!read_fixed(p, e, 4, &f.iso_year)) return false;
        f.marks |= kMkIsoYear;
        break;
      case 'g':
        if (!read_fixed(p, e, 2, &v)) return false;
        f.iso_year = two_digit_year(v, su.cutoff);
        f.marks |= kMkIsoYear;
        break;
      case 'q':
        if (!read_fixed(p, e, 1, &f.quarter)) return false;
        f.marks |= kMkQuarter;
        break;
      case 'm':
        if (!read_fixed(p, e, 2, &f.month) || f.month == 0) return false;
        f.marks |= kMkMonth;
        break;
      case 'b':
        if (!read_name(p, e, su, kMonthAbbr, kMonthAbbr + 12, &v)) return false;
        f.month = v - kMonthAbbr + 1;
        f.marks |= kMkMonth;
        break;
      case 'B':
        if (!read_name(p, e, su, kMonthFull, kMonthFull + 12, &v)) return false;
        f.month = v - kMonthFull + 1;
        f.marks |= kMkMonth;
        break;
      case 'd':
        // "00" is read; the date check rejects it.
        if (!read_fixed(p, e, 2, &f.mday)) return false;
        f.marks |= kMkDay;
        break;
      case 'e':
        if (p < e && *p == ' ') {
          if (left(p, e) < 2 || !is_digit(p[1]) || p[1] == '0') return false;
          f.mday = p[1] - '0';
          p += 2;
        } else if (!read_fixed(p, e, 2, &f.mday)) {
          return false;
        }
        f.marks |= kMkDay;
        break;
      case 'j':
        if (!read_fixed(p, e, 3, &f.yday) || f.yday == 0) return false;
        f.marks |= kMkYday;
        break;
      case 'V':
        if (!read_fixed(p, e, 2, &f.week)) return false;
        f.marks |= kMkWeek;
        break;
      case 'u':
        // 8 and 9 are read; they fail only where a weekday is used.
        if (!read_fixed(p, e, 1, &f.wday) || f.wday == 0) return false;
        f.marks |= kMkWday;
        break;
      case 'a':
        if (!read_name(p, e, su, kWdayAbbr, kWdayAbbr + 7, &v)) return false;
        f.wday = v - kWdayAbbr + 1;
        f.marks |= kMkWday;
        break;
      case 'A':
        if (!read_name(p, e, su, kWdayFull, kWdayFull + 7, &v)) return false;
        f.wday = v - kWdayFull + 1;
        f.marks |= kMkWday;
        break;
      case 'H':
        if (!read_fixed(p, e, 2, &f.hour)) return false;
        f.marks |= kMkHour;
        break;
      case 'I':
        if (!read_upto(p, e, 2, &f.hour12)) return false;
        f.marks |= kMkHour12;
        break;
      case 'M':
        if (!read_fixed(p, e, 2, &f.minute)) return false;
        f.marks |= kMkMinute;
        break;
      case 'S':
        if (!read_fixed(p, e, 2, &v)) return false;
        f.second = v;
        f.marks |= kMkSecond;
        break;
      case 'O':
        // The letter after "O" (normally "S") is skipped unread; a format
        // ending right after "%O" has nothing to skip and does not match.
        if (q == qe) return false;
        ++q;
        if (!read_seconds(p, e, &f.second)) return false;
        f.marks |= kMkSecond;
        break;
      case 'p':
        if (!read_meridiem(p, e, su, &f.meridiem)) return false;
        f.marks |= kMkMeridiem;
        break;
      case 'z':
        if (!read_offset(p, e, f)) return false;
        break;
      case 'Z':
        if (!read_zone_name(p, e, su, f)) return false;
        break;
      case 'n':
        if (p == e || *p != '\n') return false;
        ++p;
        break;
      case 't':
        if (p == e || *p != '\t') return false;
        ++p;
        break;
      case '%':
        if (p == e || *p != '%') return false;
        ++p;
        break;
      default:
        return false;
    }
  }
  return p + skip_blanks(p, left(p, e)) == e;
}

// ---- one attempt with one order ------------------------------------------------
// Characters skipped before a field: blanks before a zone; before a field that
// may be a name, everything but digits, letters and high bytes; before the
// numeric fields, everything but digits.
inline bool is_word_char(char c) { return is_digit(c) || is_name_start(c); }

bool match_order(const char* p, const char* e, const Text& ord, const ParseSetup& su, Fields& f) {
  if (ord.p == nullptr || ord.n == 0) return false;
  int v;
  for (size_t i = 0; i < ord.n; ++i) {
    const char c = ord.p[i];
    if (c == 'z') {
      while (p < e && is_blank(*p)) ++p;
    } else if (c == 'm' || c == 'u' || c == 'p') {
      while (p < e && !is_word_char(*p)) ++p;
    } else {
      while (p < e && !is_digit(*p)) ++p;
    }
    if (p == e) return false;
    switch (c) {
      case 'y':
        // Four digits, else a two-digit year that leaves a third digit for
        // the next field; a single digit is no year.
        if (read_fixed(p, e, 4, &f.year)) break;
        if (!read_fixed(p, e, 2, &v)) return false;
        f.year = two_digit_year(v, su.cutoff);
        break;
      case 'q':
        if (!read_fixed(p, e, 1, &f.quarter)) return false;
        f.marks |= kMkQuarter;
        break;
      case 'm':
        if (is_digit(*p)) {
          read_upto(p, e, 2, &f.month);
        } else {
          if (!read_name(p, e, su, kMonthAbbr, kMonthFull + 12, &v)) return false;
          f.month = v % 12 + 1;
        }
        f.marks |= kMkMonth;
        break;
      case 'w':
        if (!read_upto(p, e, 2, &f.week)) return false;
        f.marks |= kMkWeek;
        break;
      case 'd':
        if (!read_upto(p, e, 2, &f.mday)) return false;
        f.marks |= kMkDay;
        break;
      case 'j':
        if (!read_upto(p, e, 3, &f.yday)) return false;
        f.marks |= kMkYday;
        break;
      case 'u':
        if (is_digit(*p)) {
          f.wday = *p++ - '0';
        } else {
          if (!read_name(p, e, su, kWdayAbbr, kWdayFull + 7, &v)) return false;
          f.wday = (v - kWdayAbbr) % 7 + 1;
        }
        f.marks |= kMkWday;
        break;
      case 'H':
        if (!read_fixed(p, e, 2, &f.hour)) return false;
        f.marks |= kMkHour;
        break;
      case 'I':
        if (!read_upto(p, e, 2, &f.hour12)) return false;
        f.marks |= kMkHour12;
        break;
      case 'M':
        if (!read_fixed(p, e, 2, &f.minute)) return false;
        f.marks |= kMkMinute;
        break;
      case 'S':
        if (!read_seconds(p, e, &f.second)) return false;
        f.marks |= kMkSecond;
        break;
      case 'p':
        if (is_digit(*p) || !read_meridiem(p, e, su, &f.meridiem)) return false;
        f.marks |= kMkMeridiem;
        break;
      case 'z':
        // "Z" alone is UTC; a longer capitalised name is an abbreviation.
        if (*p == '+' || *p == '-' || (*p == 'Z' && name_run(p, e) == 1)) {
          if (!read_offset(p, e, f)) return false;
        } else if (!read_zone_name(p, e, su, f)) {
          return false;
        }
        break;
      default:
        return false;
    }
  }
  // Only separators may follow the last field.
  for (; p < e; ++p)
    if (is_word_char(*p)) return false;
  return true;
}

}  // namespace

bool parse_by_formats(Text x, const Text* formats, size_t n_formats, const ParseSetup& setup, ParseOut* out) {
  const char* const e = x.p + x.n;
  for (size_t k = 0; k < n_formats; ++k) {
    Fields f{};
    if (!match_format(x.p, e, formats[k], setup, f)) continue;
    // The first matching format decides; invalid values end the element.
    return finish(f, setup, false, out);
  }
  return false;
}

bool parse_by_orders(Text x, const Text* orders, size_t n_orders, const ParseSetup& setup, ParseOut* out) {
  const char* const e = x.p + x.n;
  for (size_t k = 0; k < n_orders; ++k) {
    Fields f{};
    if (!match_order(x.p, e, orders[k], setup, f)) continue;
    // Invalid values only fail this order: "2020-13-01" by "ymd", "ydm"
    // is 13 January.
    if (finish(f, setup, true, out)) return true;
  }
  return false;
}

}  // namespace text
}  // namespace kalo
