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
    case 'Y': case 'y': case 'q': case 'm': case 'b': case 'B': case 'd': case 'e':
      return kNeedYmd;
    case 'u': case 'a': case 'A':
      return kNeedWday;
    case 'j':
      return kNeedYday;
    case 'G': case 'g': case 'V':
      return kNeedIso;
    case 'H': case 'I': case 'p': case 'M': case 'S': case 'O':
      return kNeedTime;
    default:
      return 0u;
  }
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
  *f = Fields{0, 0, 0, 0, 0, 0, 0, 0, Tod{0, 0}};
  switch (kind) {
    case 'd':
    case 't':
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

size_t format_one(Buf* b, const Format& fmt, const Fields& f, const Extra& e) {
  const char* s = fmt.p;
  const size_t n = fmt.n;
  const uint64_t sec = f.tod.sec;
  const uint32_t hour = static_cast<uint32_t>(sec / 3600u % 100u);
  size_t len = 0;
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
        w = room(b, len, 2);
        if (u(f.day) < 10u) {
          w[0] = ' ';
          w[1] = static_cast<char>('0' + f.day);
          w += 2;
        } else {
          w = put2(w, u(f.day));
        }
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
      case 'I': {
        // 12-hour clock: 0 and 12 (and 24) are written as 12.
        const uint32_t h12 = hour < 12u ? hour : hour - 12u;
        w = put2(room(b, len, 2), h12 == 0u ? 12u : h12);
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
      default:
        continue;  // not a directive: both characters are dropped
    }
    len = static_cast<size_t>(w - b->p);
  }
  return len;
}

}  // namespace text
}  // namespace kalo
