// Readers of time differences ("3 months", "-2 weeks", "1 day 2 hours 4.5
// secs") and the splitter of interval texts ("2020-01-01 -- 2020-12-31"): the
// R side. Each element is read by the text engine (text_tdiff.h).
//
// These readers answer a question about the whole vector: is it of this kind?
// So one malformed element makes the call return NULL, while a well-formed
// value out of range only becomes NA. Missing texts (empty, blanks, "NA")
// give NA and do not count as evidence: a vector of only missing texts is not
// recognised either.
#include "routines.h"
#include "rvec.h"
#include "text_tdiff.h"

using namespace kalo;
using text::TdiffRead;

namespace {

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

SEXP bound_text(const char* p, size_t n, cetype_t ce) {
  return text::open_bound(p, n) ? NA_STRING : Rf_mkCharLenCE(p, static_cast<int>(n), ce);
}

}  // namespace

extern "C" SEXP parse_tdiff_yqmwd(SEXP x) {
  need_chr(x, "x");
  const R_xlen_t n = XLENGTH(x);
  SEXP values = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(values);
  char unit = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const char* p;
    size_t len;
    chars(STRING_ELT(x, i), &p, &len);
    char u = 0;
    int v = NA_INTEGER;
    const TdiffRead st = text::read_tdiff_count(p, len, &u, &v);
    // Every element that was read must have the unit of the first one.
    const bool read = st == TdiffRead::kRead || st == TdiffRead::kOutOfRange;
    if (st == TdiffRead::kBad || (read && unit != 0 && u != unit)) {
      UNPROTECT(1);
      return R_NilValue;
    }
    if (read) unit = u;
    o[i] = st == TdiffRead::kRead ? v : NA_INTEGER;
  }
  if (unit == 0) {
    UNPROTECT(1);
    return R_NilValue;
  }
  const char code[2] = {unit, 0};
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
    const TdiffRead st = text::read_tdiff_seconds(p, len, &v);
    if (st == TdiffRead::kBad) {
      UNPROTECT(1);
      return R_NilValue;
    }
    any |= st != TdiffRead::kMissing;
    o[i] = st == TdiffRead::kRead ? v : NA_REAL;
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
  text::IntervalSplit at;
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    const char* p;
    size_t len;
    chars(s, &p, &len);
    if (s == NA_STRING || !text::split_interval(p, len, sp, sep_len, &at)) return R_NilValue;
  }
  SEXP start = PROTECT(Rf_allocVector(STRSXP, n));
  SEXP end = PROTECT(Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    const char* p;
    size_t len;
    chars(s, &p, &len);
    text::split_interval(p, len, sp, sep_len, &at);
    const cetype_t ce = Rf_getCharCE(s);
    SET_STRING_ELT(start, i, bound_text(p, at.start_len, ce));
    SET_STRING_ELT(end, i, bound_text(p + at.end_at, at.end_len, ce));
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
