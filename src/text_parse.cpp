// The reader side of the text engine. Both entry points share the field
// readers, the fields of one attempt with their marks, and the rules that turn
// the fields into results; they differ only in how fields are found in the
// text (format steps, or order letters and separator skips) and in whether
// invalid values end the element or only the attempt.
#include "text_parse.h"

#include <cmath>
#include <cstring>

#include "calendar.h"

namespace kalo {
namespace text {
namespace {

// ---- fields of one attempt ---------------------------------------------------
// Integer fields by slot. Each slot has a mark bit of the same number; marks
// say which fields the attempt has read, and the combination rules look at
// marks, never at values, to decide what an element is. The slots from
// kNumSlots on are marks without an integer value of their own.
enum Slot : uint8_t {
  kYear,
  kIsoYear,
  kQuarter,
  kMonth,
  kDay,
  kYday,
  kWeek,
  kWday,
  kHour,
  kHour12,
  kMinute,
  kMeridiem,  // 0 none, kAnte, kPost
  kCentury,   // "%C": with a year, its hundreds; alone, the year 100 * C
  kWeekU,     // "%U": week of the year, weeks from Sunday
  kWeekW,     // "%W": week of the year, weeks from Monday
  kNumSlots,
  kSecond = kNumSlots,  // value in Fields::second
  kZoneName,            // "Z" or a zone abbreviation: Fields::zone is the code
  kZoneH,               // Fields::zone is signed hours
  kZoneHM,              // Fields::zone is signed hhmm as a decimal number
  kEpoch,               // "%s": Fields::epoch is seconds since 1970-01-01 UTC
  kZoneHMS,             // Fields::zone is signed hhmmss as a decimal number
};
constexpr unsigned bit(unsigned slot) { return 1u << slot; }

constexpr int kAnte = 1;
constexpr int kPost = 2;

// Every attempt (one format, one order) starts from zero values and no marks,
// so an element's result depends only on what its successful attempt read.
struct Fields {
  int v[kNumSlots];
  int zone;
  double second;
  int64_t epoch;
  unsigned marks;

  bool has(unsigned m) const { return (marks & m) == m; }
  void set(unsigned slot, int value) {
    v[slot] = value;
    marks |= bit(slot);
  }
};

// ---- text primitives -----------------------------------------------------------
// Every reader takes the text position p (with e the end of the text) and
// returns the position after what it accepted, or nullptr when it refuses.
// Positions pass by value, so that the caller keeps its own in a register.
inline size_t left(const char* p, const char* e) { return static_cast<size_t>(e - p); }

// Exactly k digits.
inline const char* read_fixed(const char* p, const char* e, int k, int* v) {
  return get_digits(p, left(p, e), k, v) ? p + k : nullptr;
}

// 1 ... kmax digits, as many as stand there; a digit must come first.
inline const char* read_upto(const char* p, const char* e, int kmax, int* v) {
  if (p == e || !is_digit(*p)) return nullptr;
  int r = 0;
  int k = 0;
  while (k < kmax && p < e && is_digit(*p)) {
    r = r * 10 + (*p - '0');
    ++p;
    ++k;
  }
  *v = r;
  return p;
}

inline int two_digit_year(int v, int cutoff) { return v < cutoff ? 2000 + v : 1900 + v; }

// Two digits of whole seconds, then optionally "." and a fraction: up to six
// digits are used (cut, not rounded), further digits are consumed and
// ignored, and a "." without digits is consumed and leaves the second whole.
constexpr double kPow10[7] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
inline const char* read_seconds(const char* p, const char* e, double* sec) {
  int v;
  p = read_fixed(p, e, 2, &v);
  if (p == nullptr) return nullptr;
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
  return p;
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
const char* read_name(const char* p, const char* e, const ParseSetup& su, int lo, int hi, int* pos) {
  if (p == e || !is_name_start(*p)) return nullptr;
  const size_t n = name_run(p, e);
  for (int k = lo; k < hi; ++k) {
    if (same_name(su.names[k], p, n)) {
      *pos = k;
      return p + n;
    }
  }
  return nullptr;
}

// Meridiem marker: the fixed forms "am"/"AM", "pm"/"PM" (whatever follows),
// then "a.m."/"A.M.", "p.m."/"P.M.", then the two locale markers as names.
// Mixed-case forms such as "Am" can only match as locale markers.
const char* read_meridiem(const char* p, const char* e, const ParseSetup& su, Fields& f) {
  if (p == e || !is_name_start(*p)) return nullptr;
  const size_t n = left(p, e);
  int mer = 0;
  size_t used = 0;
  if (n >= 2) {
    const char a = p[0];
    const char b = p[1];
    if ((a == 'a' && b == 'm') || (a == 'A' && b == 'M')) mer = kAnte;
    if ((a == 'p' && b == 'm') || (a == 'P' && b == 'M')) mer = kPost;
    used = 2;
  }
  if (mer == 0 && n >= 4 && p[1] == '.' && p[3] == '.') {
    const char a = p[0];
    const char b = p[2];
    if ((a == 'a' && b == 'm') || (a == 'A' && b == 'M')) mer = kAnte;
    if ((a == 'p' && b == 'm') || (a == 'P' && b == 'M')) mer = kPost;
    used = 4;
  }
  if (mer != 0) {
    p += used;
  } else {
    int pos;
    p = read_name(p, e, su, kAm, kPm + 1, &pos);
    if (p == nullptr) return nullptr;
    mer = pos == kAm ? kAnte : kPost;
  }
  f.set(kMeridiem, mer);
  return p;
}

// ---- zones -------------------------------------------------------------------
// "Z", or a sign with hhmmss, hh:mm:ss, hhmm, hh:mm or hh (the forms with
// seconds are written for local mean time, such as +05:41:16). The value is kept as read (hhmm as a
// decimal number, or hours); the zone code is computed and checked once the
// attempt has matched. Marks add up; the value is the last one read.
const char* read_offset(const char* p, const char* e, bool with_seconds, Fields& f) {
  if (p == e) return nullptr;
  if (*p == 'Z') {
    f.zone = 0;
    f.marks |= bit(kZoneName);
    return p + 1;
  }
  if (*p != '+' && *p != '-') return nullptr;
  const int sign = *p == '-' ? -1 : 1;
  const char* q = p + 1;
  const size_t n = left(q, e);
  int v;
  int hh;
  int mm;
  int ss;
  if (with_seconds && get_digits(q, n, 6, &v)) {
    f.zone = sign * v;
    f.marks |= bit(kZoneHMS);
    return q + 6;
  }
  if (with_seconds && n >= 8 && q[2] == ':' && q[5] == ':' && get_digits(q, 2, 2, &hh) && get_digits(q + 3, 2, 2, &mm) &&
      get_digits(q + 6, 2, 2, &ss)) {
    f.zone = sign * (10000 * hh + 100 * mm + ss);
    f.marks |= bit(kZoneHMS);
    return q + 8;
  }
  if (get_digits(q, n, 4, &v)) {
    f.zone = sign * v;
    f.marks |= bit(kZoneHM);
    return q + 4;
  }
  if (n >= 5 && q[2] == ':' && get_digits(q, 2, 2, &hh) && get_digits(q + 3, 2, 2, &mm)) {
    f.zone = sign * (100 * hh + mm);
    f.marks |= bit(kZoneHM);
    return q + 5;
  }
  if (get_digits(q, n, 2, &hh)) {
    f.zone = sign * hh;
    f.marks |= bit(kZoneH);
    return q + 2;
  }
  return nullptr;
}

// A zone abbreviation: a name beginning with an ASCII capital, equal to an
// element of the zone list.
const char* read_zone_name(const char* p, const char* e, const ParseSetup& su, Fields& f) {
  if (p == e || !is_upper(*p)) return nullptr;
  const size_t n = name_run(p, e);
  for (size_t k = 0; k < su.n_zones; ++k) {
    if (same_name(su.zones[k], p, n)) {
      f.zone = kZoneNameStep * static_cast<int>(k + 1);
      f.marks |= bit(kZoneName);
      return p + n;
    }
  }
  return nullptr;
}

// Seconds under the extended rules: one or two digits, then a fraction after
// "." or "," (a comma only when a digit follows, as decimal commas are
// written).
inline const char* read_seconds_ext(const char* p, const char* e, double* sec) {
  int v;
  if ((p = read_upto(p, e, 2, &v)) == nullptr) return nullptr;
  double s = v;
  if (p < e && (*p == '.' || (*p == ',' && p + 1 < e && is_digit(p[1])))) {
    ++p;
    int fr = 0;
    int k = 0;
    for (; p < e && is_digit(*p); ++p) {
      if (k < 6) {
        fr = fr * 10 + (*p - '0');
        ++k;
      }
    }
    if (k > 0) s += static_cast<double>(fr) / kPow10[k];
  }
  *sec = s;
  return p;
}

// A month or weekday name under the extended rules: as read_name, and also
// with the "." of an abbreviation after it ("Sep.", "apr.12.50"), and names
// that begin with a digit ("3月"), matched as the longest locale name that
// the text begins with.
const char* read_name_ext(const char* p, const char* e, const ParseSetup& su, int lo, int hi, int* pos) {
  if (p == e) return nullptr;
  if (is_digit(*p)) {
    size_t best = 0;
    for (int k = lo; k < hi; ++k) {
      const Text& t = su.names[k];
      if (t.p != nullptr && t.n > best && t.n <= left(p, e) && is_digit(t.p[0]) && std::memcmp(t.p, p, t.n) == 0) {
        best = t.n;
        *pos = k;
      }
    }
    return best > 0 ? p + best : nullptr;
  }
  if (!is_name_start(*p)) return nullptr;
  size_t n = name_run(p, e);
  for (;;) {
    for (int k = lo; k < hi; ++k) {
      if (same_name(su.names[k], p, n)) {
        *pos = k;
        return p + n;
      }
    }
    if (n < 2 || p[n - 1] != '.') return nullptr;
    --n;
  }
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
// Week k (0 ... 53) of year y in the counting of "%U" (weeks from Sunday) or
// "%W" (weeks from Monday), where the days before the first such weekday are
// week 0, and weekday u (1 = Monday): the date, which must lie in year y.
inline bool week_of_year_date(int y, int k, bool from_sunday, int u, int* out) {
  if (!valid_year(y) || !cal::in_range(k, 0, 53) || !cal::in_range(u, 1, 7)) return false;
  const int j1 = cal::jan1(y);
  const int w1 = cal::wday(j1);
  // Days from 1 January to the first week start, and from a week start to u.
  const int first = from_sunday ? (7 - w1 % 7) % 7 : (8 - w1) % 7;
  const int pos = from_sunday ? u % 7 : u - 1;
  const int yd0 = first + 7 * (k - 1) + pos;
  if (!cal::in_range(yd0, 0, 364 + cal::is_leap(y))) return false;
  *out = j1 + yd0;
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
inline bool combine_format(const Fields& f, int* out) {
  const int* v = f.v;
  if (f.has(bit(kYear) | bit(kMonth) | bit(kDay))) return date_ymd(v[kYear], v[kMonth], v[kDay], out);
  if (f.has(bit(kYear) | bit(kYday))) return date_yj(v[kYear], v[kYday], out);
  // A week of the year makes a date only with its year and weekday.
  if (f.marks & (bit(kWeekU) | bit(kWeekW))) {
    if (!f.has(bit(kYear) | bit(kWday))) return false;
    const bool from_sunday = (f.marks & bit(kWeekU)) != 0;
    return week_of_year_date(v[kYear], v[from_sunday ? kWeekU : kWeekW], from_sunday, v[kWday], out);
  }
  if (f.has(bit(kWeek) | bit(kIsoYear))) return iso_week_date(v[kIsoYear], v[kWeek], f.has(bit(kWday)), v[kWday], out);
  if (f.has(bit(kYear) | bit(kMonth))) return month_index(v[kYear], v[kMonth], out);
  if (f.has(bit(kYear) | bit(kQuarter))) return quarter_index(v[kYear], v[kQuarter], out);
  *out = f.has(bit(kYear)) ? v[kYear] : 0;
  return true;
}

// The index of a read order. Orders set no year mark: the year is the value
// read by "y", 0 without one, and it also serves as the ISO year.
inline bool combine_order(const Fields& f, int* out) {
  const int* v = f.v;
  if (f.has(bit(kMonth) | bit(kDay))) return date_ymd(v[kYear], v[kMonth], v[kDay], out);
  if (f.has(bit(kYday))) return date_yj(v[kYear], v[kYday], out);
  if (f.has(bit(kWeek))) return iso_week_date(v[kYear], v[kWeek], f.has(bit(kWday)), v[kWday], out);
  if (f.has(bit(kMonth))) return month_index(v[kYear], v[kMonth], out);
  if (f.has(bit(kQuarter))) return quarter_index(v[kYear], v[kQuarter], out);
  *out = v[kYear];
  return true;
}

// Seconds since midnight. The hour comes from a 12-hour value with a meridiem
// (both needed), else from a 24-hour value; without either the time of day is
// 0 and minutes and seconds are not looked at. 24:00:00 is the latest time.
// The extended rules read every field that was written, as R's strptime does:
// a 12-hour value without a meridiem is a morning hour (12 is 0), and minutes
// or seconds without an hour are those of hour 0.
inline bool time_of_day(const Fields& f, bool extended, double* out) {
  const int* v = f.v;
  int hour;
  if (f.has(bit(kHour12) | bit(kMeridiem))) {
    if (!cal::in_range(v[kHour12], 1, 12)) return false;
    hour = v[kHour12] % 12 + (v[kMeridiem] == kPost ? 12 : 0);
  } else if (f.has(bit(kHour))) {
    hour = v[kHour];
  } else if (extended && (f.marks & bit(kHour12))) {
    if (!cal::in_range(v[kHour12], 1, 12)) return false;
    hour = v[kHour12] % 12;
  } else if (extended && (f.marks & (bit(kMinute) | bit(kSecond)))) {
    hour = 0;
  } else {
    *out = 0.0;
    return true;
  }
  if (!cal::in_range(hour, 0, 24)) return false;
  const int minute = v[kMinute];
  double s;
  if (f.has(bit(kMinute) | bit(kSecond)) || (extended && (f.marks & bit(kSecond)))) {
    if (!cal::in_range(minute, 0, 59)) return false;
    if (hour == 24) {
      if (minute != 0 || f.second != 0.0) return false;
    } else if (!(f.second >= 0.0 && f.second < 60.0)) {
      return false;
    }
    // Whole seconds round to themselves: skip the rounding for them. The
    // cast is safe, the second lying in [0, 60) here.
    const double sec = f.second == static_cast<int>(f.second) ? f.second : cal::round_us(f.second);
    if (extended && sec != static_cast<int>(sec)) {
      // In whole microseconds, then one division: the double nearest to the
      // decimal written ("00:02:46.83" is 166.83 to the last bit, where adding
      // 46.83 to 120 would be one bit below). sec lies in [0, 60].
      const int64_t us = static_cast<int64_t>(hour * 3600 + minute * 60) * 1000000 +
                         static_cast<int64_t>(std::llround(sec * 1e6));
      s = static_cast<double>(us) / 1e6;
    } else {
      s = static_cast<double>(hour * 3600 + minute * 60) + sec;
    }
  } else if (f.has(bit(kMinute))) {
    if (!cal::in_range(minute, 0, 59) || (hour == 24 && minute != 0)) return false;
    s = static_cast<double>(hour * 3600 + minute * 60);
  } else {
    s = static_cast<double>(hour * 3600);
  }
  if (!std::isfinite(s)) return false;
  *out = s;
  return true;
}

// Zone code from the marks, in priority order; the value is the last one read.
// Offsets go up to 15:00 either way; those with seconds, which only local
// mean time has, up to 15:59:59 (Manila's was -15:56:08).
inline bool zone_code(const Fields& f, int* out) {
  const int v = f.zone;
  if (f.marks & bit(kZoneHMS)) {
    // v is a signed hhmmss or a zone name code read later; -v is safe.
    const int a = v < 0 ? -v : v;
    const int hh = a / 10000;
    const int mm = a / 100 % 100;
    const int ss = a % 100;
    if (mm > 59 || ss > 59 || hh > 15) return false;
    *out = (v < 0 ? -1 : 1) * (hh * 3600 + mm * 60 + ss);
    return true;
  }
  if (f.marks & bit(kZoneHM)) {
    // v is a signed hhmm or a zone name code; |v| <= 2147400000, so -v is safe.
    const int a = v < 0 ? -v : v;
    const int hh = a / 100;
    const int mm = a % 100;
    if (mm > 59 || a > 1599 || (hh == 15 && mm != 0)) return false;
    *out = (v < 0 ? -1 : 1) * (hh * 3600 + mm * 60);
    return true;
  }
  if (f.marks & bit(kZoneH)) {
    if (v < -15 || v > 15) return false;
    *out = v * 3600;
    return true;
  }
  *out = (f.marks & bit(kZoneName)) ? v : kNaInt;
  return true;
}

// Results of a matched attempt in the call's mode; false when a value is
// invalid. Time-of-day mode reads date fields but neither uses nor checks
// them; index mode does the same with time and zone fields.
// Seconds since the epoch ("%s") fix the date, the time of day and the
// offset (UTC) alone, whatever else the format read.
inline bool finish_epoch(const Fields& f, const ParseSetup& su, ParseOut* out) {
  const int64_t d = cal::floor_div(f.epoch, 86400);
  if (d < cal::kDateMin || d > cal::kDateMax) return false;
  if (su.mode != ParseMode::kTimeOfDay) out->index = static_cast<int>(d);
  if (su.mode != ParseMode::kIndex) out->tod = static_cast<double>(cal::floor_mod(f.epoch, 86400));
  if (su.mode == ParseMode::kDateTime) out->zone = 0;
  return true;
}

// What a set of field marks gives: the kind letter of the results ('y' 'q'
// 'm' 'w' 'd', 't' for date-times, 'h' for times of day) or the first gap
// that leaves the value open. The R layer's readers read only sets without a
// gap: the R layer takes the kind of a format or an order from here and
// refuses a pattern with a gap before reading, so the kind said and the value
// read (combine_format, combine_order) follow the same marks. Orders mark
// their year as both the calendar and the ISO year.
PatternInfo classify(unsigned marks, bool by_order) {
  auto has = [marks](unsigned slot) { return (marks & bit(slot)) != 0; };
  const bool year = has(kYear) || has(kCentury);
  const bool iso = has(kIsoYear);
  const bool month = has(kMonth);
  const bool day = has(kDay);
  const bool yday = has(kYday);
  const bool quarter = has(kQuarter);
  const bool week = has(kWeek);
  const bool weekuw = has(kWeekU) || has(kWeekW);
  const bool wday = has(kWday);
  const bool time = has(kHour) || has(kHour12) || has(kMinute) || has(kSecond);
  if (has(kEpoch)) return PatternInfo{'t', kGapNone, 0};
  const bool calendar = month || day || yday || quarter || weekuw;
  if (!by_order && iso && !year && calendar) return PatternInfo{0, kGapIsoYearCalendar, 0};
  if (week && !iso) return PatternInfo{0, kGapWeekNoIsoYear, 0};
  if (calendar && !year) {
    const char what = month && day ? 'b' : yday ? 'j' : day ? 'd' : month ? 'm' : quarter ? 'q' : 'U';
    return PatternInfo{0, kGapNoYear, what};
  }
  char k = 0;
  if ((month && day) || yday || ((week || weekuw) && wday)) {
    k = 'd';
  } else if (weekuw) {
    return PatternInfo{0, kGapWeekNoWday, 0};
  } else if (week) {
    k = 'w';
  } else if (month) {
    k = 'm';
  } else if (quarter) {
    k = 'q';
  } else if (year || iso) {
    k = 'y';
  }
  if (time) {
    if (k == 0) return PatternInfo{'h', kGapNone, 0};
    if (k == 'd') return PatternInfo{'t', kGapNone, 0};
    return PatternInfo{0, kGapTimeNoDate, k};
  }
  if (k == 0) return PatternInfo{0, kGapNoValue, 0};
  return PatternInfo{k, kGapNone, 0};
}

template <bool kByOrder>
inline bool finish(const Fields& f, const ParseSetup& su, ParseOut* out) {
  if (f.marks & bit(kEpoch)) return finish_epoch(f, su, out);
  if (su.mode != ParseMode::kTimeOfDay) {
    int idx;
    if (!(kByOrder ? combine_order(f, &idx) : combine_format(f, &idx))) return false;
    if (idx == kNaInt) return false;
    out->index = idx;
  }
  if (su.mode != ParseMode::kIndex && !time_of_day(f, su.extended, &out->tod)) return false;
  if (su.mode == ParseMode::kDateTime && !zone_code(f, &out->zone)) return false;
  return true;
}

// ---- format steps ----------------------------------------------------------------
// Fixed-width steps consume a set number of bytes and come first, so that
// "op < kOpFixedEnd" tells them apart; the others read as much as they find.
enum Op : uint8_t {
  kOpLit,    // one literal byte (also "%%", "%n", "%t")
  kOpD1,     // 1 ... 4 digits into slot
  kOpD2,
  kOpD3,
  kOpD4,
  kOpNZ1,    // the same, all zeros fail the attempt ("%u", "%m", "%j")
  kOpNZ2,
  kOpNZ3,
  kOpYear2,  // two digits, a year by the cutoff, into slot
  kOpSec,    // two digits of whole seconds ("%S")
  kOpDayE,   // "%e": a space and a digit 1 ... 9, or two digits
  kOpSpace2, // "%k", "%l": a space and a digit, or two digits, into slot
  kOpWday0,  // "%w": one digit 0 ... 6, Sunday 0, stored as weekday 1 ... 7
  kOpFixedEnd,
  kOpHour12 = kOpFixedEnd,  // "%I": one or two digits
  kOpSecFrac,   // "%O": two digits and an optional fraction
  kOpName,      // "%b", "%B", "%a", "%A": a locale name in [width, width + 12 or 7)
  kOpAmPm,      // "%p"
  kOpOffset,    // "%z"
  kOpZoneAbbr,  // "%Z"
  kOpEpoch,     // "%s": an optional "-" and 1 ... 12 digits
  // strptime's input rules (compile_format's `loose`):
  kOpUpTo,      // spaces, then 1 ... width digits into slot; lit 1: zero fails
  kOpYearUpTo,  // spaces, then 1 or 2 digits, a year by the cutoff
  kOpSecUpTo,   // spaces, then 1 or 2 digits of whole seconds
  kOpBlanks,    // any run of blanks, none included
  kOpNameAny,   // a short or full locale name from width: 24 month names or 14 weekday names
};

inline Step step(Op op, int width = 0, int slot = 0, char lit = 0) {
  return Step{op, static_cast<uint8_t>(width), static_cast<uint8_t>(slot), lit, 0, 0, 0};
}

// The steps of the directives R's strptime adds.
bool extended_step(char d, Step* s) {
  switch (d) {
    case 'C': *s = step(kOpD2, 2, kCentury); return true;
    case 'U': *s = step(kOpD2, 2, kWeekU); return true;
    case 'W': *s = step(kOpD2, 2, kWeekW); return true;
    case 'w': *s = step(kOpWday0, 1, kWday); return true;
    case 'k': *s = step(kOpSpace2, 2, kHour); return true;
    case 'l': *s = step(kOpSpace2, 2, kHour12); return true;
    case 's': *s = step(kOpEpoch); return true;
    default: return false;
  }
}

// The step of directive d, false for a letter that is not a directive. The
// extended set adds the directives of R's strptime.
bool directive_step(char d, bool extended, Step* s) {
  switch (d) {
    case 'Y': *s = step(kOpD4, 4, kYear); return true;
    case 'y': *s = step(kOpYear2, 2, kYear); return true;
    case 'G': *s = step(kOpD4, 4, kIsoYear); return true;
    case 'g': *s = step(kOpYear2, 2, kIsoYear); return true;
    case 'q': *s = step(kOpD1, 1, kQuarter); return true;
    case 'm': *s = step(kOpNZ2, 2, kMonth); return true;
    case 'd': *s = step(kOpD2, 2, kDay); return true;  // "00" is read; the date check rejects it
    case 'e': *s = step(kOpDayE, 2, kDay); return true;
    case 'j': *s = step(kOpNZ3, 3, kYday); return true;
    case 'V': *s = step(kOpD2, 2, kWeek); return true;
    case 'u': *s = step(kOpNZ1, 1, kWday); return true;  // 8 and 9 fail only where a weekday is used
    case 'H': *s = step(kOpD2, 2, kHour); return true;
    case 'M': *s = step(kOpD2, 2, kMinute); return true;
    case 'S': *s = step(kOpSec, 2, kSecond); return true;
    case 'n': *s = step(kOpLit, 1, 0, '\n'); return true;
    case 't': *s = step(kOpLit, 1, 0, '\t'); return true;
    case '%': *s = step(kOpLit, 1, 0, '%'); return true;
    case 'b': *s = step(kOpName, kMonthAbbr, kMonth); return true;
    case 'B': *s = step(kOpName, kMonthFull, kMonth); return true;
    case 'a': *s = step(kOpName, kWdayAbbr, kWday); return true;
    case 'A': *s = step(kOpName, kWdayFull, kWday); return true;
    case 'I': *s = step(kOpHour12); return true;
    case 'O': *s = step(kOpSecFrac); return true;
    case 'p': *s = step(kOpAmPm); return true;
    case 'z': *s = step(kOpOffset); return true;
    case 'Z': *s = step(kOpZoneAbbr); return true;
    default: return extended && extended_step(d, s);
  }
}

// The step of a directive under strptime's input rules: numbers of one to
// their width in digits, names of both lengths. Other directives keep their
// step.
Step loose_step(char d, const Step& s) {
  switch (d) {
    case 'Y': return step(kOpUpTo, 4, kYear);
    case 'y': return step(kOpYearUpTo, 2, kYear);
    case 'm': return step(kOpUpTo, 2, kMonth, 1);
    case 'd':
    case 'e': return step(kOpUpTo, 2, kDay);
    case 'j': return step(kOpUpTo, 3, kYday, 1);
    case 'H':
    case 'k': return step(kOpUpTo, 2, kHour);
    case 'I':
    case 'l': return step(kOpUpTo, 2, kHour12);
    case 'M': return step(kOpUpTo, 2, kMinute);
    case 'S': return step(kOpSecUpTo, 2);
    case 'b':
    case 'B': return step(kOpNameAny, kMonthAbbr, kMonth);
    case 'a':
    case 'A': return step(kOpNameAny, kWdayAbbr, kWday);
    default: return s;
  }
}

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Digits at p, the bytes known to be there: each reader gives the value and
// whether every byte was a digit, with one test for all of them.
inline unsigned digit_at(const char* p, int k) {
  return static_cast<unsigned>(static_cast<unsigned char>(p[k])) - static_cast<unsigned>('0');
}
inline bool digits1(const char* p, int* v) {
  const unsigned a = digit_at(p, 0);
  *v = static_cast<int>(a & 15u);
  return a <= 9u;
}
inline bool digits2(const char* p, int* v) {
  const unsigned a = digit_at(p, 0);
  const unsigned b = digit_at(p, 1);
  *v = static_cast<int>(10u * (a & 15u) + (b & 15u));
  return (a <= 9u) & (b <= 9u);
}
inline bool digits3(const char* p, int* v) {
  const unsigned a = digit_at(p, 0);
  int w;
  const bool ok = digits2(p + 1, &w);
  *v = static_cast<int>(100u * (a & 15u)) + w;
  return (a <= 9u) & ok;
}
inline bool digits4(const char* p, int* v) {
  int a;
  int b;
  const bool ok = digits2(p, &a) & digits2(p + 2, &b);
  *v = 100 * a + b;
  return ok;
}

// A fixed-width step at p, the bytes of its run known to be there: one
// dispatch per step, and the marks gather in the caller's local word, kept
// out of memory until the run ends.
inline bool fixed_step(const Step& s, const char*& p, const ParseSetup& su, Fields& f, unsigned& marks) {
  // The literal before the field, when there is one, without a branch.
  bool ok = (*p == s.lit) | (s.pre == 0);
  p += s.pre;
  int v;
  switch (s.op) {
    case kOpLit:
      ok = *p++ == s.lit;
      return ok;
    case kOpD1:
      ok &= digits1(p, &v);
      break;
    case kOpD2:
      ok &= digits2(p, &v);
      break;
    case kOpD3:
      ok &= digits3(p, &v);
      break;
    case kOpD4:
      ok &= digits4(p, &v);
      break;
    case kOpNZ1:
      ok &= digits1(p, &v);
      ok &= v != 0;
      break;
    case kOpNZ2:
      ok &= digits2(p, &v);
      ok &= v != 0;
      break;
    case kOpNZ3:
      ok &= digits3(p, &v);
      ok &= v != 0;
      break;
    case kOpYear2:
      ok &= digits2(p, &v);
      v = two_digit_year(v, su.cutoff);
      break;
    case kOpSec:
      ok &= digits2(p, &v);
      f.second = v;
      marks |= bit(kSecond);
      p += 2;
      return ok;
    case kOpSpace2:
      if (*p == ' ') {
        ok &= digits1(p + 1, &v);
      } else {
        ok &= digits2(p, &v);
      }
      break;
    case kOpWday0:
      ok &= digits1(p, &v);
      ok &= v <= 6;
      v = v == 0 ? 7 : v;
      break;
    default:  // kOpDayE
      if (*p == ' ') {
        // The space form: one digit 1 ... 9.
        const unsigned d = digit_at(p, 1);
        ok &= d - 1u <= 8u;
        v = static_cast<int>(d);
      } else {
        ok &= digits2(p, &v);
      }
      break;
  }
  p += s.width;
  f.v[s.slot] = v;
  marks |= bit(s.slot);
  return ok;
}

// Marks of a zone read: an offset, "Z" or an abbreviation.
constexpr unsigned kZoneMarks = bit(kZoneName) | bit(kZoneH) | bit(kZoneHM) | bit(kZoneHMS);

// Under the extended rules, bracketed suffixes after a zone
// ("+02:00[Europe/Berlin][u-ca=iso8601]", as RFC 9557 writes them) add
// nothing to the instant the zone gives and are passed over. Without a zone
// before them they are left, so the text is not read as a wall-clock time in
// a zone it does not name.
inline const char* skip_zone_suffix(const char* p, const char* e, const Fields& f) {
  if (!(f.marks & kZoneMarks)) return p;
  while (p < e && *p == '[') {
    const char* q = static_cast<const char*>(std::memchr(p, ']', left(p, e)));
    if (q == nullptr) return p;
    p = q + 1;
  }
  return p;
}

// The most common date-time layout, "2024-07-15 13:05:09" (with a fraction
// for "%OS"), read without the step loop: the same fields, marks and checks
// as its steps give.
bool match_iso(const char* p, const char* e, bool frac, Fields& f) {
  if (left(p, e) < 19) return false;
  int y;
  int mo;
  int d;
  int h;
  int mi;
  int s;
  const bool ok = digits4(p, &y) & (p[4] == '-') & digits2(p + 5, &mo) & (mo != 0) & (p[7] == '-') &
                  digits2(p + 8, &d) & (p[10] == ' ') & digits2(p + 11, &h) & (p[13] == ':') &
                  digits2(p + 14, &mi) & (p[16] == ':');
  if (!ok) return false;
  if (frac) {
    if ((p = read_seconds(p + 17, e, &f.second)) == nullptr) return false;
  } else {
    if (!digits2(p + 17, &s)) return false;
    f.second = s;
    p += 19;
  }
  f.v[kYear] = y;
  f.v[kMonth] = mo;
  f.v[kDay] = d;
  f.v[kHour] = h;
  f.v[kMinute] = mi;
  f.marks |= bit(kYear) | bit(kMonth) | bit(kDay) | bit(kHour) | bit(kMinute) | bit(kSecond);
  return p + skip_blanks(p, left(p, e)) == e;
}

// One attempt with one format: the steps walk the text, and after the last
// step only blanks may be left.
bool match_format(const char* p, const char* e, const Format& fmt, const ParseSetup& su, Fields& f) {
  if (!fmt.valid) return false;
  if (fmt.iso != 0) {
    // Under strptime's rules a text the straight path refuses may still be
    // read by the steps ("2024-7-5 1:02:03"); what it reads, they read alike.
    const bool ok = match_iso(p, e, fmt.iso == 2, f);
    if (ok || !su.loose) return ok;
    f = Fields{};
  }
  const Step* s = fmt.steps;
  const Step* const se = s + fmt.n_steps;
  int v;
  while (s < se) {
    if (s->op < kOpFixedEnd) {
      // A run of fixed-width steps: one length check covers all of them.
      if (left(p, e) < s->run) return false;
      const Step* const re = s + s->steps;
      unsigned marks = 0;
      for (; s < re; ++s)
        if (!fixed_step(*s, p, su, f, marks)) return false;
      f.marks |= marks;
      continue;
    }
    switch (s->op) {
      case kOpHour12:
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.set(kHour12, v);
        break;
      case kOpSecFrac:
        if ((p = su.loose ? read_seconds_ext(p, e, &f.second) : read_seconds(p, e, &f.second)) == nullptr)
          return false;
        f.marks |= bit(kSecond);
        break;
      case kOpUpTo:
        while (p < e && *p == ' ') ++p;
        if ((p = read_upto(p, e, s->width, &v)) == nullptr || (s->lit != 0 && v == 0)) return false;
        f.set(s->slot, v);
        break;
      case kOpYearUpTo:
        while (p < e && *p == ' ') ++p;
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.set(s->slot, two_digit_year(v, su.cutoff));
        break;
      case kOpSecUpTo:
        while (p < e && *p == ' ') ++p;
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.second = v;
        f.marks |= bit(kSecond);
        break;
      case kOpBlanks:
        while (p < e && is_space(*p)) ++p;
        break;
      case kOpNameAny: {
        const int lo = s->width;
        const int per = s->slot == kMonth ? 12 : 7;
        if ((p = read_name_ext(p, e, su, lo, lo + 2 * per, &v)) == nullptr) return false;
        f.set(s->slot, (v - lo) % per + 1);
        break;
      }
      case kOpName: {
        const int lo = s->width;
        const int hi = lo + (s->slot == kMonth ? 12 : 7);
        if ((p = read_name(p, e, su, lo, hi, &v)) == nullptr) return false;
        f.set(s->slot, v - lo + 1);
        break;
      }
      case kOpAmPm:
        if ((p = read_meridiem(p, e, su, f)) == nullptr) return false;
        break;
      case kOpOffset:
        if ((p = read_offset(p, e, su.extended, f)) == nullptr) return false;
        break;
      case kOpZoneAbbr:
        if ((p = read_zone_name(p, e, su, f)) == nullptr) return false;
        break;
      case kOpEpoch: {
        // Twelve digits cover every second of years 0 ... 9999.
        const bool neg = p < e && *p == '-';
        const char* q = p + (neg ? 1 : 0);
        int64_t sv;
        const size_t k = get_uint(q, left(q, e), 13, &sv);
        if (k == 0 || k > 12) return false;
        f.epoch = neg ? -sv : sv;
        f.marks |= bit(kEpoch);
        p = q + k;
        break;
      }
      default:
        return false;
    }
    ++s;
  }
  if (su.extended) p = skip_zone_suffix(p, e, f);
  return p + skip_blanks(p, left(p, e)) == e;
}

// ---- one attempt with one order ------------------------------------------------
// Characters skipped before a field: blanks before a zone; before a field that
// may be a name, everything but digits, letters and high bytes; before the
// numeric fields, everything but digits.
inline bool is_word_char(char c) { return is_digit(c) || is_name_start(c); }

// ASCII letters at p, compared without case to a lower-case word.
inline bool word_is(const char* p, size_t n, const char* w) {
  size_t k = 0;
  for (; k < n && w[k] != 0; ++k)
    if ((p[k] | 0x20) != w[k]) return false;
  return k == n && w[k] == 0;
}

// The words that may stand before (or, for ordinals, after) a numeric field
// under the extended rules: "T" before a time's hour, an ordinal suffix right
// after a number ("1st"), "Q", "Qtr" or "Quarter" before a quarter, "W",
// "Wk" or "Week" before a week.
inline bool label_word(const char* p, size_t n, char field, bool after_digit) {
  if (after_digit && (word_is(p, n, "st") || word_is(p, n, "nd") || word_is(p, n, "rd") || word_is(p, n, "th")))
    return true;
  switch (field) {
    case 'H':
    case 'I':
      return word_is(p, n, "t");
    case 'q':
      return word_is(p, n, "q") || word_is(p, n, "qtr") || word_is(p, n, "quarter");
    case 'w':
      return word_is(p, n, "w") || word_is(p, n, "wk") || word_is(p, n, "week");
    default:
      return false;
  }
}

// Bytes of a CJK date or time word at p (UTF-8: year, month, day, hour,
// minute, second in Chinese and Japanese, and in Korean), 0 for none: under
// the extended rules they separate fields as "-" and ":" do ("2019年3月5日").
inline size_t cjk_word(const char* p, const char* e) {
  static constexpr unsigned char kWords[][3] = {
      {0xE5, 0xB9, 0xB4}, {0xE6, 0x9C, 0x88}, {0xE6, 0x97, 0xA5}, {0xE6, 0x99, 0x82}, {0xE5, 0x88, 0x86},
      {0xE7, 0xA7, 0x92}, {0xEB, 0x85, 0x84}, {0xEC, 0x9B, 0x94}, {0xEC, 0x9D, 0xBC}, {0xEC, 0x8B, 0x9C},
      {0xEB, 0xB6, 0x84}, {0xEC, 0xB4, 0x88}};
  if (left(p, e) < 3 || !is_high(*p)) return 0;
  for (const auto& w : kWords)
    if (std::memcmp(p, w, 3) == 0) return 3;
  return 0;
}

// Under the extended rules only separators and label words stand before a
// numeric field: a name where a number belongs fails the order, so
// "1 aug 2024" is no month-first date and "02-Sep-2017" no "mdY" one. A sign
// before minutes or seconds starts an offset ("05:33+10" is 05:33 at +10:00,
// never 05:33:10), so the attempt fails there and an order with a zone field
// reads the text.
inline const char* skip_to_number(const char* p, const char* e, char field, bool after_digit) {
  // Most often one separator stands there, or none.
  if (p < e && !is_digit(*p) && p + 1 < e && is_digit(p[1]) && !is_name_start(*p) &&
      !((field == 'M' || field == 'S') && (*p == '+' || *p == '-')))
    return p + 1;
  while (p < e && !is_digit(*p)) {
    if ((field == 'M' || field == 'S') && (*p == '+' || *p == '-')) return nullptr;
    if (const size_t k = cjk_word(p, e)) {
      p += k;
    } else if (is_name_start(*p)) {
      const char* q = p;
      while (q < e && is_alpha(*q)) ++q;
      const size_t n = left(p, q);
      if (n == 0 || !label_word(p, n, field, after_digit)) return nullptr;
      p = q;
    } else {
      ++p;
    }
    after_digit = false;
  }
  return p;
}

// One or two digits, taking two where two stand (the common case, read in
// one step).
inline const char* read_1or2(const char* p, const char* e, int* v) {
  if (left(p, e) >= 2 && get_digits(p, 2, 2, v)) return p + 2;
  return read_upto(p, e, 2, v);
}

// One attempt with one order. `short_year` asks "y" for two digits even where
// four stand there: the retry for compact dates such as "100102" by "ymd".
bool match_order(const char* p, const char* e, const Text& ord, const ParseSetup& su, Fields& f,
                 bool short_year = false) {
  if (ord.p == nullptr || ord.n == 0) return false;
  int v;
  const bool ext = su.extended;
  for (size_t i = 0; i < ord.n; ++i) {
    const char c = ord.p[i];
    if (c == 'z') {
      while (p < e && is_blank(*p)) ++p;
    } else if (c == 'm' || c == 'u' || c == 'p') {
      for (;;) {
        while (p < e && !is_word_char(*p)) ++p;
        const size_t k = ext ? cjk_word(p, e) : 0;
        if (k == 0) break;
        p += k;
      }
    } else if (ext) {
      if ((p = skip_to_number(p, e, c, i > 0 && is_digit(p[-1]))) == nullptr) return false;
    } else {
      while (p < e && !is_digit(*p)) ++p;
    }
    if (p == e) return false;
    switch (c) {
      case 'y': {
        // Four digits, else a two-digit year that leaves a third digit for
        // the next field; a single digit is no year.
        const char* q = short_year ? nullptr : read_fixed(p, e, 4, &v);
        if (q != nullptr) {
          f.v[kYear] = v;
        } else if ((q = read_fixed(p, e, 2, &v)) != nullptr) {
          f.v[kYear] = two_digit_year(v, su.cutoff);
        } else {
          return false;
        }
        // The year serves as the ISO year too; the marks only tell the
        // field set (combine_order looks at the value).
        if (ext) f.marks |= bit(kYear) | bit(kIsoYear);
        p = q;
        break;
      }
      case 'Y':
        // Extended rules: a year of exactly four digits.
        if (!ext || (p = read_fixed(p, e, 4, &v)) == nullptr || (p < e && is_digit(*p))) return false;
        f.v[kYear] = v;
        f.marks |= bit(kYear) | bit(kIsoYear);
        break;
      case 'q':
        if ((p = read_fixed(p, e, 1, &v)) == nullptr) return false;
        f.set(kQuarter, v);
        break;
      case 'm':
        if (ext) {
          const char* q = nullptr;
          if (!is_digit(*p) || su.digit_month_names) {
            q = read_name_ext(p, e, su, kMonthAbbr, kMonthFull + 12, &v);
            if (q != nullptr) v = v % 12 + 1;
          }
          if (q == nullptr && is_digit(*p)) q = read_upto(p, e, 2, &v);
          if ((p = q) == nullptr) return false;
        } else if (is_digit(*p)) {
          p = read_upto(p, e, 2, &v);
        } else {
          if ((p = read_name(p, e, su, kMonthAbbr, kMonthFull + 12, &v)) == nullptr) return false;
          v = v % 12 + 1;
        }
        f.set(kMonth, v);
        break;
      case 'w':
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.set(kWeek, v);
        break;
      case 'd':
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.set(kDay, v);
        break;
      case 'j':
        if ((p = read_upto(p, e, 3, &v)) == nullptr) return false;
        f.set(kYday, v);
        break;
      case 'u':
        if (is_digit(*p)) {
          v = *p++ - '0';
        } else {
          p = ext ? read_name_ext(p, e, su, kWdayAbbr, kWdayFull + 7, &v)
                  : read_name(p, e, su, kWdayAbbr, kWdayFull + 7, &v);
          if (p == nullptr) return false;
          v = (v - kWdayAbbr) % 7 + 1;
        }
        f.set(kWday, v);
        break;
      case 'H':
        // One or two digits under the extended rules ("3:04:05").
        if ((p = ext ? read_1or2(p, e, &v) : read_fixed(p, e, 2, &v)) == nullptr) return false;
        f.set(kHour, v);
        break;
      case 'I':
        if ((p = read_upto(p, e, 2, &v)) == nullptr) return false;
        f.set(kHour12, v);
        break;
      case 'M':
        if ((p = ext ? read_1or2(p, e, &v) : read_fixed(p, e, 2, &v)) == nullptr) return false;
        f.set(kMinute, v);
        break;
      case 'S':
        if ((p = ext ? read_seconds_ext(p, e, &f.second) : read_seconds(p, e, &f.second)) == nullptr) return false;
        f.marks |= bit(kSecond);
        break;
      case 'p':
        if (is_digit(*p) || (p = read_meridiem(p, e, su, f)) == nullptr) return false;
        break;
      case 'z':
        // "Z" alone is UTC; a longer capitalised name is an abbreviation.
        if (*p == '+' || *p == '-' || (*p == 'Z' && name_run(p, e) == 1)) {
          p = read_offset(p, e, su.extended, f);
        } else {
          p = read_zone_name(p, e, su, f);
        }
        if (p == nullptr) return false;
        break;
      default:
        return false;
    }
  }
  // Only separators may follow the last field (and, under the extended
  // rules, an ordinal suffix right after a number: "July 1st").
  if (ext && p < e && is_digit(p[-1]) && is_alpha(*p)) {
    const char* q = p;
    while (q < e && is_alpha(*q)) ++q;
    if (label_word(p, left(p, q), 'd', true)) p = q;
  }
  if (ext) p = skip_zone_suffix(p, e, f);
  while (p < e) {
    if (const size_t k = ext ? cjk_word(p, e) : 0) {
      p += k;
    } else if (is_word_char(*p)) {
      return false;
    } else {
      ++p;
    }
  }
  return true;
}

// Whether an order has a year of two or four digits ("y").
inline bool has_loose_year(const Text& ord) {
  return ord.p != nullptr && std::memchr(ord.p, 'y', ord.n) != nullptr;
}

}  // namespace

namespace {

// Appends the steps of the format p[0 .. len) at steps[n]; false when it has
// a bad directive. Composite directives add the steps of their expansion.
bool add_steps(const char* p, size_t len, bool extended, bool loose, Step* steps, size_t& n) {
  for (size_t i = 0; i < len; ++i) {
    const char c = p[i];
    if (c != '%') {
      steps[n++] = loose && is_space(c) ? step(kOpBlanks) : step(kOpLit, 1, 0, c);
      continue;
    }
    // "%" at the end, or before a letter that is not a directive, can never
    // match; neither can "%O" with no letter after it to skip.
    if (++i == len) return false;
    const char* comp = extended ? composite_of(p[i]) : nullptr;
    if (comp != nullptr) {
      if (!add_steps(comp, std::strlen(comp), extended, loose, steps, n)) return false;
      continue;
    }
    Step s;
    if (!directive_step(p[i], extended, &s)) return false;
    if (loose) s = loose_step(p[i], s);
    if (s.op == kOpSecFrac) {
      if (++i == len) return false;
      // "%OS0" ... "%OS6": the precision digit only matters for writing, so
      // the extended set skips it; otherwise it is literal text.
      if (extended && p[i] == 'S' && i + 1 < len && p[i + 1] >= '0' && p[i + 1] <= '6') ++i;
    }
    // A field takes a literal byte that stands right before it.
    if (s.op < kOpFixedEnd && s.op != kOpLit && n > 0 && steps[n - 1].op == kOpLit) {
      s.pre = 1;
      s.lit = steps[--n].lit;
    }
    steps[n++] = s;
  }
  return true;
}

}  // namespace

size_t steps_needed(Text fmt) {
  if (fmt.p == nullptr) return 0;
  // At most one step per byte, and per composite directive one per byte of
  // its expansion.
  size_t k = 0;
  for (size_t i = 0; i < fmt.n; ++i) {
    ++k;
    if (fmt.p[i] == '%' && i + 1 < fmt.n) {
      const char* comp = composite_of(fmt.p[++i]);
      k += comp != nullptr ? std::strlen(comp) - 1 : 1;
    }
  }
  return k;
}

Format compile_format(Text fmt, Step* steps, bool extended, bool loose) {
  Format out{steps, 0, false, 0};
  if (fmt.p == nullptr || fmt.n > kMaxFormatBytes) return out;
  size_t n = 0;
  if (!add_steps(fmt.p, fmt.n, extended, extended && loose, steps, n)) return out;
  // Bytes and steps from each fixed-width step to the end of its run, filled
  // backwards. Runs are counted in 32 bits; composite directives can make a
  // run longer than the format itself, so a format whose run would not fit
  // (hundreds of millions of bytes) never matches.
  uint64_t run = 0;
  uint64_t count = 0;
  for (size_t k = n; k-- > 0;) {
    if (steps[k].op < kOpFixedEnd) {
      run += steps[k].width + steps[k].pre;
      if (run > UINT32_MAX) return out;
      steps[k].run = static_cast<uint32_t>(run);
      steps[k].steps = static_cast<uint32_t>(++count);
    } else {
      run = 0;
      count = 0;
    }
  }
  out.n_steps = n;
  out.valid = true;
  static constexpr char kIsoS[] = "%Y-%m-%d %H:%M:%S";
  static constexpr char kIsoOS[] = "%Y-%m-%d %H:%M:%OS";
  if (fmt.n == sizeof kIsoS - 1 && std::memcmp(fmt.p, kIsoS, fmt.n) == 0) out.iso = 1;
  if (fmt.n == sizeof kIsoOS - 1 && std::memcmp(fmt.p, kIsoOS, fmt.n) == 0) out.iso = 2;
  return out;
}

void note_digit_names(ParseSetup& setup) {
  setup.digit_month_names = false;
  for (int k = kMonthAbbr; k < kMonthFull + 12; ++k) {
    const Text& t = setup.names[k];
    if (t.p != nullptr && t.n > 0 && is_digit(t.p[0])) setup.digit_month_names = true;
  }
}

PatternInfo format_info(const Format& fmt) {
  if (!fmt.valid) return PatternInfo{0, kGapBadPattern, 0};
  unsigned marks = 0;
  for (size_t k = 0; k < fmt.n_steps; ++k) {
    const Step& st = fmt.steps[k];
    switch (st.op) {
      case kOpLit:
      case kOpBlanks:
      case kOpOffset:
      case kOpZoneAbbr:
        break;
      case kOpSec:
      case kOpSecFrac:
      case kOpSecUpTo:
        marks |= bit(kSecond);
        break;
      case kOpHour12:
        marks |= bit(kHour12);
        break;
      case kOpAmPm:
        marks |= bit(kMeridiem);
        break;
      case kOpEpoch:
        marks |= bit(kEpoch);
        break;
      default:
        marks |= bit(st.slot);
        break;
    }
  }
  return classify(marks, false);
}

PatternInfo order_info(Text ord) {
  if (ord.p == nullptr || ord.n == 0) return PatternInfo{0, kGapBadPattern, 0};
  unsigned marks = 0;
  for (size_t i = 0; i < ord.n; ++i) {
    switch (ord.p[i]) {
      case 'y':
      case 'Y': marks |= bit(kYear) | bit(kIsoYear); break;
      case 'q': marks |= bit(kQuarter); break;
      case 'm': marks |= bit(kMonth); break;
      case 'w': marks |= bit(kWeek); break;
      case 'd': marks |= bit(kDay); break;
      case 'j': marks |= bit(kYday); break;
      case 'u': marks |= bit(kWday); break;
      case 'H': marks |= bit(kHour); break;
      case 'I': marks |= bit(kHour12); break;
      case 'M': marks |= bit(kMinute); break;
      case 'S': marks |= bit(kSecond); break;
      case 'p': marks |= bit(kMeridiem); break;
      case 'z': break;
      default: return PatternInfo{0, kGapBadPattern, 0};
    }
  }
  return classify(marks, true);
}

bool parse_by_formats(Text x, const Format* formats, size_t n_formats, const ParseSetup& setup, ParseOut* out) {
  const char* const e = x.p + x.n;
  for (size_t k = 0; k < n_formats; ++k) {
    Fields f{};
    if (!match_format(x.p, e, formats[k], setup, f)) continue;
    // A century gives the hundreds of the year read, or alone the year
    // 100 * C; both values have at most four digits.
    if (f.marks & bit(kCentury)) {
      f.v[kYear] = 100 * f.v[kCentury] + ((f.marks & bit(kYear)) ? f.v[kYear] % 100 : 0);
      f.marks |= bit(kYear);
    }
    // The first matching format decides; invalid values end the element.
    return finish<false>(f, setup, out);
  }
  return false;
}

namespace {
// Extended rules: a year of two digits where four stand, for compact dates
// ("100102" by "ymd" is 2010-01-02). Apart from the common path, which stays
// small.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((noinline))
#endif
bool retry_short_year(Text x, const Text& ord, const ParseSetup& setup, ParseOut* out) {
  Fields g{};
  return match_order(x.p, x.p + x.n, ord, setup, g, true) && finish<true>(g, setup, out);
}
}  // namespace

bool parse_by_orders(Text x, const Text* orders, size_t n_orders, const ParseSetup& setup, ParseOut* out) {
  const char* const e = x.p + x.n;
  for (size_t k = 0; k < n_orders; ++k) {
    Fields f{};
    // Invalid values only fail this order: "2020-13-01" by "ymd", "ydm"
    // is 13 January.
    if (match_order(x.p, e, orders[k], setup, f) && finish<true>(f, setup, out)) return true;
    if (setup.extended && has_loose_year(orders[k]) && retry_short_year(x, orders[k], setup, out)) return true;
  }
  return false;
}

}  // namespace text
}  // namespace kalo
