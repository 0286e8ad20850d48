// Pieces of the text engine shared by the writers and the readers: the layout
// of the locale names vector, the directive letters, character classes and
// digit writing into plain buffers. No R headers.
#ifndef KALO_TEXT_COMMON_H
#define KALO_TEXT_COMMON_H

#include <cstddef>
#include <cstdint>

namespace kalo {
namespace text {

// ---- locale names vector: 40 names, positions from 0 -----------------------
constexpr int kMonthAbbr = 0;    // 0 ... 11: short month names, January first
constexpr int kMonthFull = 12;   // 12 ... 23: full month names
constexpr int kWdayAbbr = 24;    // 24 ... 30: short weekday names, Monday first
constexpr int kWdayFull = 31;    // 31 ... 37: full weekday names
constexpr int kAm = 38;          // marker for hours 0 ... 11
constexpr int kPm = 39;          // marker for hours 12 ... 24
constexpr int kLocaleNames = 40;

// ---- conversion directive letters (the character after '%') ------------------
// One list for the formatter and the parser, so the two accept the same set.
// "O" is followed by "S" and an optional precision digit.
constexpr char kDirectives[] = "YyGgCqmbBhdejVUWuwaAHkIlpMSOzZsntFTDRcxXr%";
constexpr bool is_directive(char c) {
  for (const char* p = kDirectives; *p; ++p)
    if (*p == c) return true;
  return false;
}

// The letters of that list that R's strptime adds to the base set; the
// routines that keep to the base set treat them as no directive.
constexpr char kExtendedDirectives[] = "CUWwklsFTDRhcxXr";
constexpr bool is_extended_directive(char c) {
  for (const char* p = kExtendedDirectives; *p; ++p)
    if (*p == c) return true;
  return false;
}

// Directives that stand for a sequence of simpler ones; %c %x %X %r take
// their C-locale layouts, with the month, weekday and AM/PM names of the
// call. Each expansion holds only simple directives and literals.
constexpr const char* composite_of(char c) {
  switch (c) {
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'D': return "%m/%d/%y";
    case 'R': return "%H:%M";
    case 'h': return "%b";
    case 'c': return "%a %b %e %H:%M:%S %Y";
    case 'x': return "%m/%d/%y";
    case 'X': return "%H:%M:%S";
    case 'r': return "%I:%M:%S %p";
    default: return nullptr;
  }
}
// Longest expansion, in bytes ("%a %b %e %H:%M:%S %Y").
constexpr size_t kCompositeMax = 20;

// ---- character classes ---------------------------------------------------------
constexpr bool is_digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0') < 10u; }
constexpr bool is_upper(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - 'A') < 26u; }
constexpr bool is_lower(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - 'a') < 26u; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_high(char c) { return static_cast<unsigned char>(c) >= 128u; }
// Letters of names: ASCII letters and bytes of 128 and above (multi-byte
// encodings match as byte strings).
constexpr bool is_name_start(char c) { return is_alpha(c) || is_high(c); }
// Blanks of every parser: space, underscore, tab, newline.
constexpr bool is_blank(char c) { return c == ' ' || c == '_' || c == '\t' || c == '\n'; }

// Length of the run of blanks at p (at most n).
inline size_t skip_blanks(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && is_blank(p[i])) ++i;
  return i;
}
// True when p[0 .. n) is empty, blanks only, or "NA" between blanks: a
// missing text for every parser.
inline bool is_missing_text(const char* p, size_t n) {
  size_t i = skip_blanks(p, n);
  if (i == n) return true;
  if (n - i >= 2 && p[i] == 'N' && p[i + 1] == 'A') {
    i += 2;
    return i + skip_blanks(p + i, n - i) == n;
  }
  return false;
}

// ---- digit writing -------------------------------------------------------------
// Each writer stores its digits at p and returns the position after them.
// Values are taken as non-negative and within the field's width.
inline char* put2(char* p, unsigned v) {
  p[0] = static_cast<char>('0' + v / 10u % 10u);
  p[1] = static_cast<char>('0' + v % 10u);
  return p + 2;
}
inline char* put3(char* p, unsigned v) {
  p[0] = static_cast<char>('0' + v / 100u % 10u);
  return put2(p + 1, v % 100u);
}
inline char* put4(char* p, unsigned v) {
  p = put2(p, v / 100u % 100u);
  return put2(p, v % 100u);
}
// Zero-padded to exactly w digits (the lowest w digits of v).
inline char* put_width(char* p, uint64_t v, int w) {
  for (int i = w - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10u);
    v /= 10u;
  }
  return p + w;
}
// Unpadded decimal digits of v ("0" for 0).
inline char* put_uint(char* p, uint64_t v) {
  char tmp[20];
  int k = 0;
  do {
    tmp[k++] = static_cast<char>('0' + v % 10u);
    v /= 10u;
  } while (v != 0);
  while (k > 0) *p++ = tmp[--k];
  return p;
}

// ---- digit reading ---------------------------------------------------------------
// Reads exactly k digits at p (k <= 9) into *v; false when fewer than k
// characters remain or one of them is not a digit.
inline bool get_digits(const char* p, size_t n, int k, int* v) {
  if (n < static_cast<size_t>(k)) return false;
  int r = 0;
  for (int i = 0; i < k; ++i) {
    if (!is_digit(p[i])) return false;
    r = r * 10 + (p[i] - '0');
  }
  *v = r;
  return true;
}

// Reads a run of 1 ... k digits at p (k <= 18, so the value fits) into *v,
// stopping at the first non-digit, at the end of the text or after k digits;
// returns the number of digits read, 0 when p does not begin with a digit.
inline size_t get_uint(const char* p, size_t n, size_t k, int64_t* v) {
  size_t i = 0;
  int64_t r = 0;
  while (i < n && i < k && is_digit(p[i])) r = r * 10 + (p[i++] - '0');
  *v = r;
  return i;
}
// Length of the run of digits at p (at most n).
inline size_t skip_digits(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && is_digit(p[i])) ++i;
  return i;
}

}  // namespace text
}  // namespace kalo

#endif  // KALO_TEXT_COMMON_H
