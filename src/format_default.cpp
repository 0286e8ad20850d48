// Default text forms: calendar indices, date-times split into local date and
// time of day (with an offset or zone suffix), and times of day.
//
// Each element is composed in a stack buffer and handed to R as one string;
// the seconds and fraction width is common to the vector and found in a first
// pass.
#include <climits>
#include <cstring>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "text_format.h"

using namespace kalo;

namespace {

inline SEXP mk_text(const char* p, size_t n) {
  return Rf_mkCharLenCE(p, static_cast<int>(n), CE_NATIVE);
}

// One integer index kind: put(buf, v) writes its default form.
template <class Put>
SEXP index_texts(SEXP x, Put put) {
  const R_xlen_t n = XLENGTH(x);
  const int* in = INTEGER(x);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  char buf[16];
  for (R_xlen_t i = 0; i < n; ++i) {
    const int v = in[i];
    if (v == NA_INTEGER) SET_STRING_ELT(out, i, NA_STRING);
    else SET_STRING_ELT(out, i, mk_text(buf, static_cast<size_t>(put(buf, v) - buf)));
  }
  copy_names(x, out);
  UNPROTECT(1);
  return out;
}

// Element i of an optional vector, or NULL past its end: shorter vectors
// never make the writers read beyond them.
inline bool has_elt(SEXP v, R_xlen_t i) { return v != R_NilValue && i < XLENGTH(v); }

}  // namespace

extern "C" SEXP yqmwd2char(SEXP x, SEXP type) {
  need_int(x, "x");
  need_chr(type, "type");
  switch (scalar_code(type)) {
    case 'y': return index_texts(x, [](char* p, int v) { return text::put_year_form(p, v); });
    case 'q': return index_texts(x, [](char* p, int v) { return text::put_quarter_form(p, v); });
    case 'm': return index_texts(x, [](char* p, int v) { return text::put_month_form(p, v); });
    case 'w': return index_texts(x, [](char* p, int v) { return text::put_week_form(p, v); });
    case 'd': return index_texts(x, [](char* p, int v) { return text::put_date_form(p, v); });
    default: return index_texts(x, [](char* p, int) { return p; });  // unknown kind: ""
  }
}

extern "C" SEXP h2char(SEXP h) {
  need_dbl(h, "h");
  const R_xlen_t n = XLENGTH(h);
  const double* s = REAL(h);
  int digits = -1;
  for (R_xlen_t i = 0; i < n; ++i)
    if (R_finite(s[i])) {
      const int k = text::tod_digits(text::split_tod(s[i]));
      if (k > digits) digits = k;
    }
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  char buf[text::kTodMaxLen + 1];
  for (R_xlen_t i = 0; i < n; ++i) {
    if (!R_finite(s[i])) {
      SET_STRING_ELT(out, i, NA_STRING);
      continue;
    }
    char* e = text::put_tod_form(buf, text::split_tod(s[i]), digits);
    SET_STRING_ELT(out, i, mk_text(buf, static_cast<size_t>(e - buf)));
  }
  copy_names(h, out);
  UNPROTECT(1);
  return out;
}

namespace {

// The offset suffix of a default date-time text: sign and HHMM, leftover
// seconds dropped; with_seconds adds them when they are not zero (local mean
// time: +054116), so that the text reads back to the same instant.
inline char* put_offset_form(char* p, int off, bool with_seconds) {
  p = text::put_offset(p, off);
  if (!with_seconds || off == text::kNaInt) return p;
  const uint32_t a = off < 0 ? 0u - static_cast<uint32_t>(off) : static_cast<uint32_t>(off);
  if (a % 60u != 0u) p = text::put2(p, a % 60u);
  return p;
}

// Suffixes of t2char, by which of offsets and zones are given.
enum Suffix { kNone, kOffset, kZulu, kZone, kUtc };

SEXP t2char_call(SEXP d, SEXP h, SEXP offsets, SEXP zones, bool offset_seconds) {
  need_int(d, "d");
  need_dbl(h, "h");
  if (offsets != R_NilValue) need_int(offsets, "offsets");
  need_chr_or_null(zones, "zones");
  const R_xlen_t n = XLENGTH(d);
  const R_xlen_t nh = XLENGTH(h);
  const int* dd = INTEGER(d);
  const double* hh = REAL(h);
  const Suffix suffix = offsets != R_NilValue ? (XLENGTH(offsets) > 0 ? kOffset : kZulu)
                        : zones != R_NilValue ? (XLENGTH(zones) > 0 ? kZone : kUtc)
                                              : kNone;

  // An element is written when its date is there and its time of day is a
  // finite value; a missing time of day (h shorter than d, or not finite)
  // leaves the date-time unknown: NA.
  auto present = [&](R_xlen_t i) { return dd[i] != NA_INTEGER && i < nh && R_finite(hh[i]); };

  int digits = -1;
  for (R_xlen_t i = 0; i < n; ++i)
    if (present(i)) {
      const int k = text::tod_digits(text::split_tod(hh[i]));
      if (k > digits) digits = k;
    }

  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  // The fixed part and short suffixes fit the stack buffer; a long zone
  // abbreviation moves the element to a heap buffer that grows as needed.
  char stack[64];
  char* heap = nullptr;
  size_t heap_cap = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    if (!present(i)) {
      SET_STRING_ELT(out, i, NA_STRING);
      continue;
    }
    const char* zone = "";
    size_t zone_n = 0;
    if (suffix == kZone && i < XLENGTH(zones)) {
      SEXP z = STRING_ELT(zones, i);
      zone = R_CHAR(z);
      zone_n = static_cast<size_t>(XLENGTH(z));
    }
    const size_t need = text::kDateTimeMaxLen + 1 + text::kOffsetMaxLen + 2 + zone_n;
    char* buf = stack;
    if (need > sizeof stack) {
      if (need > static_cast<size_t>(INT_MAX)) {
        R_chk_free(heap);
        Rf_error("R character strings are limited to 2^31-1 bytes");
      }
      if (need > heap_cap) {
        heap = static_cast<char*>(R_chk_realloc(heap, need));
        heap_cap = need;
      }
      buf = heap;
    }
    char* e = text::put_date_form(buf, dd[i]);
    *e++ = ' ';
    e = text::put_tod_form(e, text::split_tod(hh[i]), digits);
    switch (suffix) {
      case kOffset:
        e = put_offset_form(e, i < XLENGTH(offsets) ? INTEGER(offsets)[i] : text::kNaInt, offset_seconds);
        break;
      case kZulu:
        *e++ = 'Z';
        break;
      case kZone:
        *e++ = ' ';
        std::memcpy(e, zone, zone_n);
        e += zone_n;
        break;
      case kUtc:
        std::memcpy(e, " UTC", 4);
        e += 4;
        break;
      case kNone:
        break;
    }
    SET_STRING_ELT(out, i, mk_text(buf, static_cast<size_t>(e - buf)));
  }
  if (heap) R_chk_free(heap);
  copy_names(d, out);
  UNPROTECT(1);
  return out;
}

}  // namespace

extern "C" SEXP t2char(SEXP d, SEXP h, SEXP offsets, SEXP zones) {
  return t2char_call(d, h, offsets, zones, false);
}

// The R layer's default text of date-times: offsets keep their seconds.
extern "C" SEXP t2char_ext(SEXP d, SEXP h, SEXP offsets, SEXP zones) {
  return t2char_call(d, h, offsets, zones, true);
}
