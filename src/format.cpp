// Format-directed formatting of every index kind with caller-supplied month,
// weekday and meridiem names.
//
// One work buffer serves the whole call: taken with R's checked allocator,
// doubled whenever a piece of text would not fit, freed before returning.
// Nothing with a destructor is alive here while R is called.
#include <climits>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "text_format.h"

using namespace kalo;

namespace {

// R strings hold at most INT_MAX bytes, so no element's text may grow past it.
constexpr size_t kTextMax = static_cast<size_t>(INT_MAX);

void grow_text(text::Buf* b, size_t len, size_t more) {
  if (more > kTextMax - len) {
    R_chk_free(b->p);
    b->p = nullptr;
    Rf_error("R character strings are limited to 2^31-1 bytes");
  }
  size_t cap = b->cap;
  while (cap - len < more) cap = cap > kTextMax / 2 ? kTextMax : 2 * cap;
  b->p = static_cast<char*>(R_chk_realloc(b->p, cap + 1));
  b->cap = cap;
}

// The mark a text written from s must carry, given the mark so far: UTF-8
// wins over Latin-1, which wins over native.
cetype_t mark_of(SEXP s, cetype_t so_far) {
  if (s == NA_STRING || so_far == CE_UTF8) return so_far;
  const cetype_t mark = Rf_getCharCE(s);
  return mark == CE_UTF8 || mark == CE_LATIN1 ? mark : so_far;
}

SEXP format_call(SEXP x, SEXP h, SEXP offsets, SEXP zones, SEXP type, SEXP fmt, SEXP locale_names,
                 bool extended) {
  need_chr(type, "type");
  need_chr(fmt, "fmt");
  need_chr_or_null(zones, "zones");
  need_chr_or_null(locale_names, "locale_names");
  const char kind = scalar_code(type);
  const bool tod_only = kind == 'h';
  const bool datetime = kind == 't';
  // Only the vectors the kind reads must be of their type.
  if (!tod_only) need_int(x, "x");
  if (tod_only || datetime) need_dbl(h, "h");
  if (datetime && offsets != R_NilValue) need_int(offsets, "offsets");

  SEXP lead = tod_only ? h : x;
  const R_xlen_t n = XLENGTH(lead);
  const int* xx = tod_only ? nullptr : INTEGER(x);
  const double* hh = tod_only || datetime ? REAL(h) : nullptr;
  const R_xlen_t nh = hh ? XLENGTH(h) : 0;
  const R_xlen_t n_off = datetime && offsets != R_NilValue ? XLENGTH(offsets) : 0;
  const int* off = n_off > 0 ? INTEGER(offsets) : nullptr;
  const R_xlen_t n_zones = zones != R_NilValue ? XLENGTH(zones) : 0;

  // A missing format (no element, or NA) leaves every text unknown.
  const char* fp = nullptr;
  R_xlen_t fn = 0;
  if (!scalar_str(fmt, &fp, &fn)) return na_like(lead, STRSXP);

  // The locale names vector as plain (bytes, length) pairs; positions the
  // caller's vector lacks are empty names.
  text::Name names[text::kLocaleNames];
  size_t longest = 0;
  // The extended formatter writes its texts in the encoding of the names and
  // the format: marked UTF-8 when any of them is UTF-8, so that "M\u00e4rz"
  // reads right in any session locale; else Latin-1 when one is Latin-1; else
  // native. ASCII texts stay unmarked whatever the mark asked for. The base
  // formatter writes native texts.
  cetype_t ce = extended ? mark_of(STRING_ELT(fmt, 0), CE_NATIVE) : CE_NATIVE;
  const R_xlen_t n_names = locale_names != R_NilValue ? XLENGTH(locale_names) : 0;
  for (int k = 0; k < text::kLocaleNames; ++k) {
    names[k] = text::Name{"", 0};
    if (k < n_names) {
      SEXP s = STRING_ELT(locale_names, k);
      names[k] = text::Name{R_CHAR(s), static_cast<size_t>(XLENGTH(s))};
      if (names[k].n > longest) longest = names[k].n;
      if (extended) ce = mark_of(s, ce);
    }
  }

  // Default precision of %OS: the most fraction digits any finite time of
  // day of the call needs (all of h, also where the date is NA).
  int prec = 0;
  for (R_xlen_t i = 0; i < nh; ++i)
    if (R_finite(hh[i])) {
      const int k = text::tod_digits(text::split_tod(hh[i]));
      if (k > prec) prec = k;
    }

  const text::Format f{fp, static_cast<size_t>(fn), kind, prec, names, text::format_needs(fp, static_cast<size_t>(fn)), extended};

  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  const uint64_t cap0 = 2 * (longest + 1 > 16 ? static_cast<uint64_t>(longest) + 1 : 16);
  const size_t cap = cap0 < kTextMax ? static_cast<size_t>(cap0) : kTextMax;
  text::Buf buf{nullptr, 0, grow_text};
  if (n > 0) {
    buf.p = static_cast<char*>(R_chk_calloc(cap + 1, 1));
    buf.cap = cap;
  }
  text::Fields fields;
  for (R_xlen_t i = 0; i < n; ++i) {
    // NA: the time of day for kind h; the index (date) for every other
    // kind, and for date-times also a time of day that is missing or not
    // finite.
    const double s = hh && i < nh ? hh[i] : NA_REAL;
    const bool na = tod_only ? !R_finite(s) : xx[i] == NA_INTEGER || (datetime && !R_finite(s));
    if (na) {
      SET_STRING_ELT(out, i, NA_STRING);
      continue;
    }
    text::compute_fields(&fields, kind, tod_only ? 0 : xx[i], s, f.needs);
    text::Extra e{off && i < n_off ? off[i] : text::kNaInt, datetime && n_off == 0, nullptr, 0};
    if (i < n_zones) {
      SEXP z = STRING_ELT(zones, i);
      e.zone = R_CHAR(z);
      e.zone_n = static_cast<size_t>(XLENGTH(z));
    }
    const size_t len = text::format_one(&buf, f, fields, e);
    SET_STRING_ELT(out, i, Rf_mkCharLenCE(buf.p, static_cast<int>(len), ce));
  }
  R_chk_free(buf.p);
  copy_names(lead, out);
  UNPROTECT(1);
  return out;
}

}  // namespace

extern "C" SEXP format(SEXP x, SEXP h, SEXP offsets, SEXP zones, SEXP type, SEXP fmt,
                       SEXP locale_names) {
  return format_call(x, h, offsets, zones, type, fmt, locale_names, false);
}

// The R layer's formatter: the same with R's strftime directives as well.
extern "C" SEXP format_ext(SEXP x, SEXP h, SEXP offsets, SEXP zones, SEXP type, SEXP fmt,
                           SEXP locale_names) {
  return format_call(x, h, offsets, zones, type, fmt, locale_names, true);
}

// The first fault of a format string as a format of one kind (type: a kind
// letter; NA or "" checks the directives only): integer(4) holding the fault
// (0 none, 1 unknown directive, 2 lone "%" at the end, 3 "%OS" precision
// over 6, 4 a field the kind does not carry), the 1-based position of the
// directive, its length in bytes and the kCarry... bits the kind lacks.
extern "C" SEXP format_check(SEXP fmt, SEXP type) {
  need_chr(fmt, "fmt");
  need_chr(type, "type");
  const char* fp = nullptr;
  R_xlen_t fn = 0;
  text::FormatCheck c{text::kFmtOk, 0, 0, 0};
  if (scalar_str(fmt, &fp, &fn)) c = text::check_format(fp, static_cast<size_t>(fn), scalar_code(type));
  SEXP out = PROTECT(Rf_allocVector(INTSXP, 4));
  int* o = INTEGER(out);
  o[0] = static_cast<int>(c.problem);
  // A fault lies within the format, at most 2^31 - 1 bytes long.
  o[1] = c.problem == text::kFmtOk ? 0 : static_cast<int>(c.at + 1);
  o[2] = static_cast<int>(c.len);
  o[3] = static_cast<int>(c.missing);
  UNPROTECT(1);
  return out;
}
