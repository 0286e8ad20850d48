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

#include <cstddef>
#include <cstdint>
#include <utility>

namespace kalo {

// R's NA_INTEGER is INT_MIN, but NA_INTEGER itself names a global variable
// that the compiler must reload after every store to an int array; hot loops
// use this constant instead.
constexpr int kNaInt = INT32_MIN;

// ---- argument types ----------------------------------------------------------
// Integer data may arrive as an integer or a logical vector (same storage);
// anything else where an integer vector is expected is a clean R error, raised
// before anything is allocated.
inline bool is_int_like(SEXP x) { return TYPEOF(x) == INTSXP || TYPEOF(x) == LGLSXP; }

// The error for an argument of the wrong type: what was expected, what was
// given and, for classed objects such as a Date or a kalo index, how to pass
// their plain values. Raised before anything is allocated.
[[noreturn]] inline void type_error(SEXP x, const char* what, const char* expected) {
  SEXP cls = Rf_getAttrib(x, R_ClassSymbol);
  if (TYPEOF(cls) == STRSXP && XLENGTH(cls) > 0) {
    Rf_error("'%s' must be %s, not an object of class \"%s\" (%s storage); pass plain values, "
             "such as as.integer() or as.numeric() of a kalo index",
             what, expected, R_CHAR(STRING_ELT(cls, 0)), Rf_type2char(TYPEOF(x)));
  }
  if (x == R_NilValue) Rf_error("'%s' must be %s, not NULL", what, expected);
  Rf_error("'%s' must be %s, not a %s vector", what, expected, Rf_type2char(TYPEOF(x)));
}

inline void need_int(SEXP x, const char* what) {
  if (!is_int_like(x)) type_error(x, what, "an integer vector");
}
inline void need_dbl(SEXP x, const char* what) {
  if (TYPEOF(x) != REALSXP) type_error(x, what, "a double vector");
}
inline void need_chr(SEXP x, const char* what) {
  if (TYPEOF(x) != STRSXP) type_error(x, what, "a character vector");
}
// Integer or double, for the routines that serve both storage types.
inline void need_num(SEXP x, const char* what) {
  if (!is_int_like(x) && TYPEOF(x) != REALSXP) type_error(x, what, "an integer or double vector");
}
inline void need_chr_or_null(SEXP x, const char* what) {
  if (x != R_NilValue && TYPEOF(x) != STRSXP) type_error(x, what, "a character vector or NULL");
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
// An integer parameter (a nomatch, a multiple). NULL or an empty vector reads as NA. A
// double is taken when it holds an int exactly (R writes 0 as a double) or is
// NA; any other double or type is refused instead of read as NA.
inline int scalar_int_param(SEXP x, const char* what) {
  if (x == R_NilValue || is_int_like(x)) return scalar_int(x);
  need_num(x, what);
  if (XLENGTH(x) == 0) return NA_INTEGER;
  const double v = REAL(x)[0];
  if (ISNAN(v)) return NA_INTEGER;
  // The range test comes before the cast, and -2^31 is NA_INTEGER itself.
  if (!(v > INT_MIN && v <= INT_MAX) || v != static_cast<double>(static_cast<int>(v)))
    Rf_error("'%s' must be a whole number in the integer range", what);
  return static_cast<int>(v);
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
  return map<INTSXP, INTSXP>(x, [f](int v) { return v == kNaInt ? kNaInt : f(v); });
}

// ---- recycling kernel ------------------------------------------------------------
// out[i] = f(a[i mod len(a)], b[i mod len(b)], ...) for the routines that build
// one value from several component vectors. The rules, stated once here:
//   - Length: that of the longest argument. When some argument is empty no
//     element can be formed and the result is empty, so no length is ever
//     used as a divisor or a wrap point.
//   - Names: those of the first argument, in argument order, whose length is
//     the result's and which carries names; shorter arguments never lend
//     theirs. No other attribute is set.
//   - f returns the NA of OUT whenever one of its arguments is missing
//     (NA_INTEGER; a NaN for doubles). That is what lets a missing argument
//     of length one fill the whole result with NA without calling f.
// Shapes, all giving what the rule above gives: equal lengths index directly;
// when every length is 1 or n, the index is masked (i & 0 reads element 0,
// i & ~0 reads element i); any other mix walks one wrapping position per
// argument, which is i mod its length without a division.
//
// Use: recycle<OUT, IN1, IN2, ...>(f, {"name1", "name2", ...}, x1, x2, ...),
// each IN being INTSXP (integer or logical data) or REALSXP; the names label
// the type errors, which are raised before anything is allocated.
namespace detail {

template <SEXPTYPE T> using elt = typename rdata<T>::type;

template <SEXPTYPE T> inline void need_type(SEXP x, const char* what) {
  if (T == REALSXP) need_dbl(x, what); else need_int(x, what);
}
inline bool is_missing(int v) { return v == NA_INTEGER; }
inline bool is_missing(double v) { return ISNAN(v); }

template <SEXPTYPE T> inline elt<T> na_value();
template <> inline int na_value<INTSXP>() { return NA_INTEGER; }
template <> inline int na_value<LGLSXP>() { return NA_LOGICAL; }
template <> inline double na_value<REALSXP>() { return NA_REAL; }

template <SEXPTYPE T> inline const elt<T>* data_of(const void* p) { return static_cast<const elt<T>*>(p); }

template <SEXPTYPE OUT, SEXPTYPE... IN, class F, std::size_t... K>
inline SEXP recycle_impl(F f, const char* const* what, std::index_sequence<K...>, const SEXP* x) {
  constexpr std::size_t N = sizeof...(IN);
  (need_type<IN>(x[K], what[K]), ...);
  const R_xlen_t len[N] = {XLENGTH(x[K])...};
  R_xlen_t n = 0;
  bool empty = false;
  for (std::size_t k = 0; k < N; ++k) {
    if (len[k] > n) n = len[k];
    empty = empty || len[k] == 0;
  }
  if (empty) n = 0;
  // Input pointers before the result is allocated: for a compact sequence
  // this materialises it.
  const void* const p[N] = {DATAPTR_RO(x[K])...};
  const bool na_fill = ((len[K] == 1 && is_missing(data_of<IN>(p[K])[0])) || ...);
  const bool equal = ((len[K] == n) && ...);
  const bool ones = ((len[K] == n || len[K] == 1) && ...);

  SEXP out = PROTECT(Rf_allocVector(OUT, n));
  elt<OUT>* o = rdata<OUT>::ptr(out);
  if (n == 0) {
    // nothing to compute
  } else if (na_fill) {
    const elt<OUT> na = na_value<OUT>();
    for (R_xlen_t i = 0; i < n; ++i) o[i] = na;
  } else if (equal) {
    for (R_xlen_t i = 0; i < n; ++i) o[i] = f(data_of<IN>(p[K])[i]...);
  } else if (ones) {
    const R_xlen_t mask[N] = {(len[K] == 1 ? R_xlen_t(0) : ~R_xlen_t(0))...};
    for (R_xlen_t i = 0; i < n; ++i) o[i] = f(data_of<IN>(p[K])[i & mask[K]]...);
  } else {
    R_xlen_t j[N] = {};
    for (R_xlen_t i = 0; i < n; ++i) {
      o[i] = f(data_of<IN>(p[K])[j[K]]...);
      ((j[K] = (j[K] + 1 == len[K]) ? 0 : j[K] + 1), ...);
    }
  }
  for (std::size_t k = 0; k < N; ++k) {
    if (len[k] != n) continue;
    SEXP nm = Rf_getAttrib(x[k], R_NamesSymbol);
    if (nm != R_NilValue) {
      Rf_setAttrib(out, R_NamesSymbol, nm);
      break;
    }
  }
  UNPROTECT(1);
  return out;
}

}  // namespace detail

template <SEXPTYPE OUT, SEXPTYPE... IN, class F, class... A>
inline SEXP recycle(F f, const char* const (&what)[sizeof...(IN)], A... x) {
  static_assert(sizeof...(A) == sizeof...(IN), "one storage type per argument");
  const SEXP xs[] = {x...};
  return detail::recycle_impl<OUT, IN...>(f, what, std::make_index_sequence<sizeof...(IN)>{}, xs);
}

// ---- reading alongside a first argument ---------------------------------------
// Element i of a vector, or NA past its end: for the routines that run over
// their first argument and read the same position of the others, so that a
// shorter companion is never read beyond its length.
template <SEXPTYPE T> struct padded {
  const detail::elt<T>* p;
  R_xlen_t n;
  explicit padded(SEXP x) : p(static_cast<const detail::elt<T>*>(DATAPTR_RO(x))), n(XLENGTH(x)) {}
  detail::elt<T> operator[](R_xlen_t i) const { return i < n ? p[i] : detail::na_value<T>(); }
};

}  // namespace kalo

#endif  // KALO_RVEC_H
