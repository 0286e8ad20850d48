// R glue shared by every routine: argument type checks, safe reads of
// single-value parameters, result allocation with protection, names copying
// and element-wise kernels.
//
// The kernels take the per-element rule as a lambda, so the rule inlines into
// the loop. No C++ object with a destructor is alive while these call into R.
#ifndef KALO_RVEC_H
#define KALO_RVEC_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#include <cstdint>

namespace kalo {

// ---- argument types ----------------------------------------------------------
// Integer data may arrive as an integer or a logical vector (same storage);
// anything else where an integer vector is expected is a clean R error, raised
// before anything is allocated.
inline bool is_int_like(SEXP x) { return TYPEOF(x) == INTSXP || TYPEOF(x) == LGLSXP; }

inline void need_int(SEXP x, const char* what) {
  if (!is_int_like(x)) Rf_error("'%s' must be an integer vector", what);
}
inline void need_dbl(SEXP x, const char* what) {
  if (TYPEOF(x) != REALSXP) Rf_error("'%s' must be a double vector", what);
}
inline void need_chr(SEXP x, const char* what) {
  if (TYPEOF(x) != STRSXP) Rf_error("'%s' must be a character vector", what);
}
// Integer or double, for the routines that serve both storage types.
inline void need_num(SEXP x, const char* what) {
  if (!is_int_like(x) && TYPEOF(x) != REALSXP) Rf_error("'%s' must be an integer or double vector", what);
}
inline void need_chr_or_null(SEXP x, const char* what) {
  if (x != R_NilValue && TYPEOF(x) != STRSXP) Rf_error("'%s' must be a character vector or NULL", what);
}

// ---- single-value parameters -----------------------------------------------
// A missing parameter (empty vector, NULL, or a type without that data) reads
// as NA; nothing past the end of a vector is ever read.
inline int scalar_int(SEXP x) {
  if (is_int_like(x) && XLENGTH(x) > 0) return INTEGER(x)[0];
  return NA_INTEGER;
}
inline double scalar_dbl(SEXP x) {
  if (TYPEOF(x) == REALSXP && XLENGTH(x) > 0) return REAL(x)[0];
  return NA_REAL;
}
// First byte of the first string; 0 when there is none (empty vector, NA or
// the empty string), which matches no type code.
inline char scalar_code(SEXP x) {
  if (TYPEOF(x) != STRSXP || XLENGTH(x) == 0) return 0;
  SEXP s = STRING_ELT(x, 0);
  if (s == NA_STRING) return 0;
  return R_CHAR(s)[0];
}
// The first string (pointer and byte length); false when there is none.
inline bool scalar_str(SEXP x, const char** p, R_xlen_t* len) {
  if (TYPEOF(x) != STRSXP || XLENGTH(x) == 0 || STRING_ELT(x, 0) == NA_STRING) return false;
  SEXP s = STRING_ELT(x, 0);
  *p = R_CHAR(s);
  *len = XLENGTH(s);
  return true;
}

// ---- results -------------------------------------------------------------------
inline void copy_names(SEXP from, SEXP to) {
  SEXP nm = Rf_getAttrib(from, R_NamesSymbol);
  if (nm != R_NilValue) Rf_setAttrib(to, R_NamesSymbol, nm);
}

// A fresh vector filled with NA of its type.
inline SEXP alloc_na(SEXPTYPE type, R_xlen_t n) {
  SEXP out = Rf_allocVector(type, n);
  if (type == REALSXP) {
    double* o = REAL(out);
    for (R_xlen_t i = 0; i < n; ++i) o[i] = NA_REAL;
  } else if (type == STRSXP) {
    for (R_xlen_t i = 0; i < n; ++i) SET_STRING_ELT(out, i, NA_STRING);
  } else {
    int* o = INTEGER(out);
    for (R_xlen_t i = 0; i < n; ++i) o[i] = NA_INTEGER;
  }
  return out;
}

// All-NA result of the length of x with x's names: the answer to a parameter
// that makes every element meaningless (a zero multiple, an unknown kind).
inline SEXP na_like(SEXP x, SEXPTYPE type) {
  SEXP out = PROTECT(alloc_na(type, XLENGTH(x)));
  copy_names(x, out);
  UNPROTECT(1);
  return out;
}

// ---- element-wise kernels ------------------------------------------------------
template <SEXPTYPE T> struct rdata;
template <> struct rdata<INTSXP> {
  using type = int;
  static int* ptr(SEXP x) { return INTEGER(x); }
};
template <> struct rdata<LGLSXP> {
  using type = int;
  static int* ptr(SEXP x) { return LOGICAL(x); }
};
template <> struct rdata<REALSXP> {
  using type = double;
  static double* ptr(SEXP x) { return REAL(x); }
};

// out[i] = f(x[i]) over an input of storage IN into a new vector of type OUT,
// with the names of x. IN is INTSXP (integer or logical data) or REALSXP.
template <SEXPTYPE IN, SEXPTYPE OUT, class F>
inline SEXP map(SEXP x, F f) {
  if (IN == REALSXP) need_dbl(x, "x"); else need_int(x, "x");
  const R_xlen_t n = XLENGTH(x);
  // Read the input pointer first: for a compact sequence this materialises it.
  const typename rdata<IN>::type* in = static_cast<const typename rdata<IN>::type*>(DATAPTR_RO(x));
  SEXP out = PROTECT(Rf_allocVector(OUT, n));
  typename rdata<OUT>::type* o = rdata<OUT>::ptr(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = f(in[i]);
  copy_names(x, out);
  UNPROTECT(1);
  return out;
}

// The common shapes by name.
template <class F> inline SEXP map_int(SEXP x, F f) { return map<INTSXP, INTSXP>(x, f); }
template <class F> inline SEXP map_int_lgl(SEXP x, F f) { return map<INTSXP, LGLSXP>(x, f); }
template <class F> inline SEXP map_int_dbl(SEXP x, F f) { return map<INTSXP, REALSXP>(x, f); }
template <class F> inline SEXP map_dbl(SEXP x, F f) { return map<REALSXP, REALSXP>(x, f); }
template <class F> inline SEXP map_dbl_int(SEXP x, F f) { return map<REALSXP, INTSXP>(x, f); }

// Integer rule with the NA test done once here: f sees only non-NA values.
template <class F> inline SEXP map_int_na(SEXP x, F f) {
  return map<INTSXP, INTSXP>(x, [f](int v) { return v == NA_INTEGER ? NA_INTEGER : f(v); });
}

}  // namespace kalo

#endif  // KALO_RVEC_H
