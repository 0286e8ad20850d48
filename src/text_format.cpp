// Format-directed writer: fields of one element of any kind and the walk over
// the conversion directives of a format.
#include "text_format.h"

#include <cstring>

namespace kalo {
namespace text {

namespace {

// Field groups each directive letter reads.
constexpr unsigned needs_of(char d) {
  switch (d) {
    case 'Y': case 'y': case 'C': case 'q': case 'm': case 'b': case 'B': case 'h': case 'd': case 'e':
    case 'F': case 'D': case 'x':
      return kNeedYmd;
    case 'u': case 'w': case 'a': case 'A':
      return kNeedWday;
    case 'j':
      return kNeedYday;
    case 'U': case 'W':
      return kNeedWday | kNeedYday;
    case 'G': case 'g': case 'V':
      return kNeedIso;
    case 'H': case 'k': case 'I': case 'l': case 'p': case 'M': case 'S': case 'O': case 's':
    case 'T': case 'R': case 'X': case 'r':
      return kNeedTime;
    case 'c':
      return kNeedYmd | kNeedWday | kNeedTime;
    default:
      return 0u;
  }
}

// Fields each directive letter stands for, for the check of a format
// against its kind; 0 for the literals %n %t %% and for unknown letters.
constexpr unsigned carry_of(char d) {
  switch (d) {
    case 'Y': case 'y': case 'C':
      return kCarryYear;
    case 'q':
      return kCarryQuarter;
    case 'm': case 'b': case 'B': case 'h':
      return kCarryMonth;
    case 'd': case 'e': case 'j': case 'u': case 'w': case 'a': case 'A': case 'U': case 'W':
      return kCarryDay;
    case 'G': case 'g': case 'V':
      return kCarryIso;
    case 'H': case 'k': case 'I': case 'l': case 'p': case 'M': case 'S': case 'O':
    case 'T': case 'R': case 'X': case 'r':
      return kCarryTime;
    case 'z': case 'Z':
      return kCarryZone;
    case 's':
      return kCarryInstant;
    case 'F': case 'D': case 'x':
      return kCarryYear | kCarryMonth | kCarryDay;
    case 'c':
      return kCarryYear | kCarryMonth | kCarryDay | kCarryTime;
    default:
      return 0u;
  }
}

// Space-padded two digits ("%e", "%k", "%l"): values below 10 as a space and
// one digit.
inline char* put2_space(char* w, uint32_t v) {
  if (v < 10u) {
    w[0] = ' ';
    w[1] = static_cast<char>('0' + v);
    return w + 2;
  }
  return put2(w, v);
}

// Room for k more bytes past len; returns where they go.
inline char* room(Buf* b, size_t len, size_t k) {
  if (b->cap - len < k) b->grow(b, len, k);
  return b->p + len;
}

inline size_t put_bytes(Buf* b, size_t len, const char* s, size_t k) {
  if (k == 0) return len;  // also covers names the caller's vector lacks
  std::memcpy(room(b, len, k), s, k);
  return len + k;
}

// Name at position pos when the field value v lies in 1 ... count; a field
// that the kind does not carry (0) or an out-of-range value writes nothing.
inline size_t put_name(Buf* b, size_t len, const Format& fmt, int first, int v, int count) {
  if (v < 1 || v > count) return len;
  const Name& nm = fmt.names[first + v - 1];
  return put_bytes(b, len, nm.p, nm.n);
}

inline uint32_t u(int v) { return static_cast<uint32_t>(v); }

}  // namespace

unsigned format_needs(const char* fmt, size_t n) {
  unsigned needs = 0;
  size_t i = 0;
  while (i < n) {
    if (fmt[i++] != '%') continue;
    if (i == n) break;
    const char d = fmt[i++];
    needs |= needs_of(d);
    // "%O" takes the character after it unread, as format_one does, so a
    // "%" there starts no directive and the one after it does ("%O%%d"
    // writes the day).
    if (d == 'O' && i < n) ++i;
  }
  return needs;
}

void compute_fields(Fields* f, char kind, int x, double h, unsigned needs) {
  *f = Fields{0, 0, 0, 0, 0, 0, 0, 0, Tod{0, 0}, 0};
  switch (kind) {
    case 'd':
    case 't':
      f->date = x;
      if (needs & kNeedYmd) {
        const cal::Ymd t = cal::d2ymd(x);
        f->year = t.y;
        f->month = t.m;
        f->day = t.d;
        f->quarter = (t.m - 1) / 3 + 1;
      }
      if (needs & kNeedWday) f->wday = cal::wday(x);
      // Day of the year as cal::yday, but in unsigned arithmetic: an index
      // far outside the valid range must not overflow.
      if (needs & kNeedYday)
        f->yday = static_cast<int>(static_cast<uint32_t>(x) - static_cast<uint32_t>(cal::jan1(cal::d2y(x))) + 1u);
      if (needs & kNeedIso) {
        // The ISO week-based year and week of a date are those of its week.
        const int w = cal::d2w(x);
        f->iso_year = cal::iso_year(w);
        f->iso_week = cal::iso_week(w);
      }
      if (kind == 't' && (needs & kNeedTime)) f->tod = split_tod(h);
      break;
    case 'w':
      f->iso_year = cal::iso_year(x);
      f->iso_week = cal::iso_week(x);
      break;
    case 'm':
      f->year = static_cast<int>(cal::floor_div(x, 12));
      f->month = static_cast<int>(cal::floor_mod(x, 12)) + 1;
      f->quarter = (f->month - 1) / 3 + 1;
      break;
    case 'q':
      f->year = static_cast<int>(cal::floor_div(x, 4));
      f->quarter = static_cast<int>(cal::floor_mod(x, 4)) + 1;
      break;
    case 'y':
      f->year = x;
      break;
    case 'h':
      if (needs & kNeedTime) f->tod = split_tod(h);
      break;
    default:
      break;
  }
}

namespace {

// Writes the directives of s[0 .. n) after the len bytes already in b;
// returns the new length. Composite directives write their expansion by the
// same walk (one level deep: expansions hold only simple directives).
size_t walk(Buf* b, size_t len, const char* s, size_t n, const Format& fmt, const Fields& f, const Extra& e) {
  const uint64_t sec = f.tod.sec;
  const uint32_t hour = static_cast<uint32_t>(sec / 3600u % 100u);
  const uint32_t h12 = hour < 12u ? hour : hour - 12u;  // 0 and 12 (and 24) are written as 12
  size_t i = 0;
  while (i < n) {
    if (s[i] != '%') {
      // A run of literal characters is copied at once.
      const void* pct = std::memchr(s + i, '%', n - i);
      const size_t k = pct ? static_cast<size_t>(static_cast<const char*>(pct) - (s + i)) : n - i;
      len = put_bytes(b, len, s + i, k);
      i += k;
      continue;
    }
    if (++i == n) break;  // "%" ends the format: nothing to write
    const char d = s[i++];
    // Without the extended set, R's strptime letters are no directives.
    if (!fmt.extended && is_extended_directive(d)) continue;
    char* w;
    switch (d) {
      case 'Y':
        w = put_year4(room(b, len, 4), f.year);
        break;
      case 'y':
        w = put_year2(room(b, len, 2), f.year);
        break;
      case 'G':
        w = put_year4(room(b, len, 4), f.iso_year);
        break;
      case 'g':
        w = put_year2(room(b, len, 2), f.iso_year);
        break;
      case 'q':
        w = room(b, len, 1);
        *w++ = static_cast<char>('0' + u(f.quarter) % 10u);
        break;
      case 'm':
        w = put2(room(b, len, 2), u(f.month));
        break;
      case 'd':
        w = put2(room(b, len, 2), u(f.day));
        break;
      case 'e':
        w = put2_space(room(b, len, 2), u(f.day));
        break;
      case 'C':
        // Century: the year floored to hundreds, in two digits.
        w = put2(room(b, len, 2), static_cast<uint32_t>(cal::floor_div(f.year, 100)) % 100u);
        break;
      case 'U':
        // Week of the year whose weeks start on Sunday (days before the
        // first Sunday are week 00), as C's strftime computes it.
        w = put2(room(b, len, 2), (u(f.yday) + 6u - u(f.wday) % 7u) / 7u % 100u);
        break;
      case 'W':
        // The same with weeks starting on Monday.
        w = put2(room(b, len, 2), (u(f.yday) + 7u - u(f.wday)) / 7u % 100u);
        break;
      case 'w':
        // Weekday 0 ... 6, Sunday 0.
        w = room(b, len, 1);
        *w++ = static_cast<char>('0' + u(f.wday) % 7u);
        break;
      case 'j':
        w = put3(room(b, len, 3), u(f.yday));
        break;
      case 'V':
        w = put2(room(b, len, 2), u(f.iso_week));
        break;
      case 'u':
        w = room(b, len, 1);
        *w++ = static_cast<char>('0' + u(f.wday) % 10u);
        break;
      case 'b':
        len = put_name(b, len, fmt, kMonthAbbr, f.month, 12);
        continue;
      case 'B':
        len = put_name(b, len, fmt, kMonthFull, f.month, 12);
        continue;
      case 'a':
        len = put_name(b, len, fmt, kWdayAbbr, f.wday, 7);
        continue;
      case 'A':
        len = put_name(b, len, fmt, kWdayFull, f.wday, 7);
        continue;
      case 'p': {
        const Name& nm = fmt.names[hour < 12u ? kAm : kPm];
        len = put_bytes(b, len, nm.p, nm.n);
        continue;
      }
      case 'H':
        w = put2(room(b, len, 2), hour);
        break;
      case 'I':
        w = put2(room(b, len, 2), h12 == 0u ? 12u : h12);
        break;
      case 'k':
        w = put2_space(room(b, len, 2), hour);
        break;
      case 'l':
        w = put2_space(room(b, len, 2), h12 == 0u ? 12u : h12);
        break;
      case 's': {
        // Seconds since 1970-01-01 UTC: of the instant for date-times, of
        // midnight UTC for dates (as R writes a Date), nothing otherwise or
        // when the offset is missing.
        if (fmt.kind != 'd' && fmt.kind != 't') continue;
        int64_t v = static_cast<int64_t>(f.date) * 86400;
        if (fmt.kind == 't') {
          if (!e.no_offsets && e.offset == kNaInt) continue;
          v += static_cast<int64_t>(sec) - (e.no_offsets ? 0 : e.offset);
        }
        w = room(b, len, 21);
        if (v < 0) *w++ = '-';
        w = put_uint(w, v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        break;
      }
      case 'M':
        w = put2(room(b, len, 2), static_cast<uint32_t>(sec / 60u % 60u));
        break;
      case 'S':
        w = put2(room(b, len, 2), static_cast<uint32_t>(sec % 60u));
        break;
      case 'O': {
        // "%O" and the character after it (normally "S"), then an optional
        // precision digit 0 ... 6; without a character to skip the directive
        // is incomplete and writes nothing.
        if (i == n) return len;
        ++i;
        int p = fmt.prec;
        if (i < n && s[i] >= '0' && s[i] <= '6') p = s[i++] - '0';
        w = put2(room(b, len, 9), static_cast<uint32_t>(sec % 60u));
        if (p > 0) {
          *w++ = '.';
          w = put_frac(w, f.tod.us, p);
        }
        break;
      }
      case 'z':
        if (fmt.kind != 't') continue;
        w = room(b, len, kOffsetMaxLen);
        if (e.no_offsets) *w++ = 'Z';
        else w = put_offset(w, e.offset);
        break;
      case 'Z':
        if (e.zone) len = put_bytes(b, len, e.zone, e.zone_n);
        continue;
      case 'n':
      case 't':
      case '%':
        w = room(b, len, 1);
        *w++ = d == 'n' ? '\n' : d == 't' ? '\t' : '%';
        break;
      default: {
        const char* c = composite_of(d);
        if (c != nullptr) len = walk(b, len, c, std::strlen(c), fmt, f, e);
        continue;  // not a directive: both characters are dropped
      }
    }
    len = static_cast<size_t>(w - b->p);
  }
  return len;
}

}  // namespace

size_t format_one(Buf* b, const Format& fmt, const Fields& f, const Extra& e) {
  return walk(b, 0, fmt.p, fmt.n, fmt, f, e);
}

unsigned carried_by(char k) {
  constexpr unsigned kDate = kCarryYear | kCarryQuarter | kCarryMonth | kCarryDay | kCarryIso | kCarryInstant;
  switch (k) {
    case 'y': return kCarryYear;
    case 'q': return kCarryYear | kCarryQuarter;
    case 'm': return kCarryYear | kCarryQuarter | kCarryMonth;
    case 'w': return kCarryIso;
    case 'd': return kDate;
    case 't': return kDate | kCarryTime | kCarryZone;
    case 'h': return kCarryTime;
    default: return 0u;
  }
}

FormatCheck check_format(const char* fmt, size_t n, char kind) {
  const unsigned has = carried_by(kind);
  size_t i = 0;
  while (i < n) {
    if (fmt[i] != '%') {
      ++i;
      continue;
    }
    const size_t at = i++;
    if (i == n) return FormatCheck{kFmtTrailing, at, 1, 0};
    const char d = fmt[i++];
    if (d == 'O') {
      // Only "%OS", with an optional precision digit.
      if (i == n) return FormatCheck{kFmtTrailing, at, 2, 0};
      if (fmt[i++] != 'S') return FormatCheck{kFmtUnknown, at, 3, 0};
      if (i < n && is_digit(fmt[i])) {
        if (fmt[i++] > '6') return FormatCheck{kFmtPrecision, at, 4, 0};
      }
    } else if (!is_directive(d)) {
      return FormatCheck{kFmtUnknown, at, 2, 0};
    }
    const unsigned need = carry_of(d);
    if (kind != 0 && (need & ~has) != 0u) return FormatCheck{kFmtField, at, i - at, need & ~has};
  }
  return FormatCheck{kFmtOk, 0, 0, 0};
}

}  // namespace text
}  // namespace kalo
