// Writer side of the text engine: the default text forms of every index kind,
// the split of a time of day into its printed fields, and the format-directed
// writer (fields of one element, directive walk into a growable buffer).
// No R headers: the R glue hands in plain pointers and lengths.
#ifndef KALO_TEXT_FORMAT_H
#define KALO_TEXT_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "calendar.h"
#include "text_common.h"

namespace kalo {
namespace text {

// R's NA_INTEGER has this bit pattern; the engine sees offsets as plain ints.
constexpr int kNaInt = INT32_MIN;

// ---- times of day ---------------------------------------------------------------
// A time of day is rounded to the microsecond once and then split, so that a
// fraction rounding up to a whole second carries into the seconds, minutes
// and hours alike (59.9999999 is written as the next minute, 86399.9999999 as
// 24:00:00) and every writer shows the same fields for the same value.
struct Tod {
  uint64_t sec;  // whole seconds since midnight, after the carry
  int us;        // microseconds 0 ... 999999
};

// Values outside 0 ... 86400 have no meaningful digits; the clamp only keeps
// the conversion to an integer defined (NaN and negatives give 0).
constexpr double kTodClamp = 1e15;

inline Tod split_tod(double s) {
  if (!(s >= 0.0)) s = 0.0;
  else if (s > kTodClamp) s = kTodClamp;
  const uint64_t n = static_cast<uint64_t>(s);  // s >= 0: truncation is floor
  const double us = cal::frac_us(s);
  if (us >= 1000000.0) return Tod{n + 1u, 0};
  return Tod{n, static_cast<int>(us)};
}

// Fraction digits one time of day asks for: -1 when its seconds within the
// minute are zero (the form without seconds suffices), 0 for whole seconds,
// else 1 ... 6 significant fraction digits. A vector is written with the
// largest value over its elements.
inline int tod_digits(Tod t) {
  if (t.us == 0) return t.sec % 60u == 0 ? -1 : 0;
  return cal::frac_digits(t.us);
}

constexpr uint32_t kPow10[7] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u};

// The first `digits` (1 ... 6) digits of the microseconds written as six:
// cut, not rounded, since the value is already rounded to the microsecond.
inline char* put_frac(char* p, int us, int digits) {
  return put_width(p, static_cast<uint32_t>(us) / kPow10[6 - digits], digits);
}

// ---- default text forms ---------------------------------------------------------
// Longest texts of the fixed forms (the buffers of the writers hold these).
constexpr size_t kDateLen = 10;      // YYYY-MM-DD
constexpr size_t kTodMaxLen = 15;    // HH:MM:SS.ffffff
constexpr size_t kDateTimeMaxLen = kDateLen + 1 + kTodMaxLen;
constexpr size_t kOffsetMaxLen = 6;  // "+HHMM" or "+-????"

// A year in four characters: 0 ... 9999 as four digits. Only the ISO
// week-based year of the first two days of year 0 (which lie in the last week
// of year -1) and invalid indices leave that range: a negative year is a
// minus sign and its three lowest digits ("-001"), a larger one its four
// lowest digits.
inline char* put_year4(char* p, int y) {
  if (y >= 0) return put4(p, static_cast<uint32_t>(y));
  *p++ = '-';
  return put3(p, (0u - static_cast<uint32_t>(y)) % 1000u);
}
// Year modulo 100 in two digits, floored, so year -1 is "99".
inline char* put_year2(char* p, int y) { return put2(p, static_cast<uint32_t>(cal::floor_mod(y, 100))); }

// Quarters and months of negative indices (outside every valid range) are
// split by floor division, as the conversion routines do.
inline char* put_year_form(char* p, int y) { return put_year4(p, y); }

inline char* put_quarter_form(char* p, int q) {
  p = put_year4(p, static_cast<int>(cal::floor_div(q, 4)));
  *p++ = 'Q';
  *p++ = static_cast<char>('1' + cal::floor_mod(q, 4));
  return p;
}

inline char* put_month_form(char* p, int m) {
  p = put_year4(p, static_cast<int>(cal::floor_div(m, 12)));
  *p++ = '-';
  return put2(p, static_cast<uint32_t>(cal::floor_mod(m, 12) + 1));
}

// ISO week-based year and ISO week number.
inline char* put_week_form(char* p, int w) {
  p = put_year4(p, cal::iso_year(w));
  *p++ = '-';
  *p++ = 'W';
  return put2(p, static_cast<uint32_t>(cal::iso_week(w)));
}

inline char* put_date_form(char* p, int d) {
  const cal::Ymd t = cal::d2ymd(d);
  p = put_year4(p, t.y);
  *p++ = '-';
  p = put2(p, static_cast<uint32_t>(t.m));
  *p++ = '-';
  return put2(p, static_cast<uint32_t>(t.d));
}

// HH:MM, HH:MM:SS or HH:MM:SS.f... by digits = -1, 0 or 1 ... 6 (the common
// width of the vector). 86400 is "24:00".
inline char* put_tod_form(char* p, Tod t, int digits) {
  p = put2(p, static_cast<uint32_t>(t.sec / 3600u % 100u));
  *p++ = ':';
  p = put2(p, static_cast<uint32_t>(t.sec / 60u % 60u));
  if (digits < 0) return p;
  *p++ = ':';
  p = put2(p, static_cast<uint32_t>(t.sec % 60u));
  if (digits == 0) return p;
  *p++ = '.';
  return put_frac(p, t.us, digits);
}

// UTC offset as a sign and HHMM, leftover seconds dropped (-16200 is
// "-0430"); a missing offset is "+-????". Offsets beyond 99 hours keep the
// two lowest digits of the hours.
inline char* put_offset(char* p, int off) {
  if (off == kNaInt) {
    static constexpr char kNa[] = "+-????";
    for (size_t i = 0; i < kOffsetMaxLen; ++i) p[i] = kNa[i];
    return p + kOffsetMaxLen;
  }
  const uint32_t a = off < 0 ? 0u - static_cast<uint32_t>(off) : static_cast<uint32_t>(off);
  *p++ = off < 0 ? '-' : '+';
  p = put2(p, a / 3600u % 100u);
  return put2(p, a % 3600u / 60u);
}

// ---- format-directed writing -----------------------------------------------------
// One name of the locale names vector: its bytes, without terminator. A name
// the caller's vector lacks has length 0 and writes nothing.
struct Name {
  const char* p;
  size_t n;
};

// Fields of one element; a field its kind does not carry is 0. date is the
// day index itself (kinds d and t), for %s.
struct Fields {
  int year, month, day, quarter, wday, yday, iso_year, iso_week;
  Tod tod;
  int date;
};

// Groups of fields a format reads, so that each element computes only those.
enum : unsigned {
  kNeedYmd = 1u,   // year, month, day, quarter
  kNeedWday = 2u,
  kNeedYday = 4u,
  kNeedIso = 8u,   // ISO week-based year and week
  kNeedTime = 16u,
};

// Everything about a format that is fixed for a call.
struct Format {
  const char* p;           // the format's bytes
  size_t n;
  char kind;               // type code: y q m w d t h (others carry no fields)
  int prec;                // default precision of %OS, 0 ... 6
  const Name* names;       // kLocaleNames entries
  unsigned needs;          // kNeed... bits of the directives used
  bool extended;           // R's strptime directives too (%C %U %W %w %k %l %s, the composites)
};

// What varies per element besides its fields.
struct Extra {
  int offset;              // UTC offset for %z, kNaInt when missing
  bool no_offsets;         // the offsets vector is empty: %z writes "Z"
  const char* zone;        // text for %Z; nullptr writes nothing
  size_t zone_n;
};

// A plain growable buffer provided by the caller. grow must leave room for
// `more` bytes past `len` (cap - len >= more) and update p and cap, or not
// return at all; the engine calls it only when a piece would not fit.
struct Buf {
  char* p;
  size_t cap;
  void (*grow)(Buf* b, size_t len, size_t more);
};

// The kNeed... bits of the directives of a format.
unsigned format_needs(const char* fmt, size_t n);

// ---- checking a format ------------------------------------------------------------
// Fields a directive writes or reads, and the fields each kind carries.
enum : unsigned {
  kCarryYear = 1u,
  kCarryQuarter = 2u,
  kCarryMonth = 4u,
  kCarryDay = 8u,      // day of the month, of the year, of the week; weeks of the year
  kCarryIso = 16u,     // ISO week-based year and week
  kCarryTime = 32u,
  kCarryZone = 64u,    // offset and zone abbreviation
  kCarryInstant = 128u,  // seconds since 1970-01-01 UTC
};
// Fields of kind letter k (0 for an unknown letter).
unsigned carried_by(char k);

enum FormatProblem : int {
  kFmtOk = 0,
  kFmtUnknown,    // "%" and a character that is no directive
  kFmtTrailing,   // a lone "%" (or "%O") ends the format
  kFmtPrecision,  // "%OS7" ... "%OS9": more fraction digits than microseconds
  kFmtField,      // a directive for a field the kind does not carry
};
struct FormatCheck {
  FormatProblem problem;
  size_t at;        // byte offset of the first faulty directive
  size_t len;       // its length in bytes
  unsigned missing; // kFmtField: the kCarry... bits the kind lacks
};
// The first fault of fmt as a format of kind letter `kind`; kind 0 checks
// the directives only, not the fields.
FormatCheck check_format(const char* fmt, size_t n, char kind);

// Fields of element x (the index; the local date for kind t) with time of
// day h (kinds t and h).
void compute_fields(Fields* f, char kind, int x, double h, unsigned needs);

// Writes one element under the format into b from its start; returns the
// number of bytes written.
size_t format_one(Buf* b, const Format& fmt, const Fields& f, const Extra& e);

}  // namespace text
}  // namespace kalo

#endif  // KALO_TEXT_FORMAT_H
