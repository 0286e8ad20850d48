// Sorted index vectors: order and regularity tests, set operations, matching
// and the turning of interval-search positions into match positions.
//
// Every routine serves integer (or logical) and double data; the double
// variant is chosen when the first vector is double, and the code is one
// template over the element type.
#include <cmath>
#include <limits>

#include "routines.h"
#include "rvec.h"
#include "sorted.h"

using namespace kalo;

// ---- set operations ---------------------------------------------------------------
// The value that no sorted vector holds, taken as "last emitted" before the
// first value, so that the first value is always emitted: +Inf for doubles
// (sorted doubles are finite) and NA_INTEGER for integers.
template <class T> static constexpr T no_value();
template <> constexpr double no_value<double>() { return std::numeric_limits<double>::infinity(); }
template <> constexpr int no_value<int>() { return INT_MIN; }

// Sink of a set operation. A value equal to the last one emitted is dropped,
// which turns the pairs and runs of a walk over sorted input into each value
// once. WRITE selects the writing pass (else only counting); DIFF makes it a
// difference: values of y alone are ignored, and a value of x that pairs with
// y becomes the last value without being written, so its later copies in x
// are dropped too.
template <class T, bool WRITE, bool DIFF>
struct SetSink {
  T* out;
  R_xlen_t n;
  T last;
  void emit(T v) {
    if (v != last) {
      if constexpr (WRITE) out[n] = v;
      ++n;
      last = v;
    }
  }
  void left(R_xlen_t, T v) { emit(v); }
  void right(R_xlen_t, T v) {
    if constexpr (!DIFF) emit(v);
  }
  void both(R_xlen_t, R_xlen_t, T v) {
    if constexpr (DIFF) last = v; else emit(v);
  }
};

// Two passes of one walk: count, allocate exactly, write. The result has the
// value type (that of x unless logical x meets integer y) and the class of x,
// and no names. The walk and the data are the same in both passes, so the
// writing pass emits exactly the counted number of values.
template <class T, bool DIFF, class Walk>
static SEXP set_result(SEXP x, SEXP y, const T* yp, R_xlen_t ny) {
  const T* xp = data_ro<T>(x);
  const R_xlen_t nx = XLENGTH(x);
  SetSink<T, false, DIFF> count{nullptr, 0, no_value<T>()};
  Walk()(xp, nx, yp, ny, count);
  SEXP out = PROTECT(Rf_allocVector(value_type(x, y), count.n));
  SetSink<T, true, DIFF> write{data_rw<T>(out), 0, no_value<T>()};
  Walk()(xp, nx, yp, ny, write);
  copy_class(x, out);
  UNPROTECT(1);
  return out;
}

template <bool DIFF, class Walk>
static SEXP set_op(SEXP x, SEXP y) {
  need_same_storage(x, y, "x", "y");
  if (Rf_isReal(x)) return set_result<double, DIFF, Walk>(x, y, data_ro<double>(y), XLENGTH(y));
  return set_result<int, DIFF, Walk>(x, y, data_ro<int>(y), XLENGTH(y));
}

// The distinct values of x are its union with nothing.
extern "C" SEXP unique_ord(SEXP x) {
  need_num(x, "x");
  if (Rf_isReal(x)) return set_result<double, false, OuterWalk>(x, x, nullptr, 0);
  return set_result<int, false, OuterWalk>(x, x, nullptr, 0);
}
extern "C" SEXP intersect_ord(SEXP x, SEXP y) { return set_op<false, InnerWalk>(x, y); }
extern "C" SEXP union_ord(SEXP x, SEXP y) { return set_op<false, OuterWalk>(x, y); }
extern "C" SEXP setdiff_ord(SEXP x, SEXP y) { return set_op<true, OuterWalk>(x, y); }

// ---- matching ------------------------------------------------------------------------
// The first k in [j, n) with t[k] not below v, given t[j] < v: doubling steps
// from j, then bisection of the last step. Long runs of duplicates in table
// are crossed in logarithmic time, and a short gap costs a comparison or two.
// Every probe stays inside [j, n) whatever the data.
template <class T>
static R_xlen_t skip_below(const T* t, R_xlen_t j, R_xlen_t n, T v) {
  R_xlen_t lo = j, hi = j + 1, step = 1;  // v > t[lo]
  while (hi < n && v > t[hi]) {
    lo = hi;
    step *= 2;
    hi = n - lo > step ? lo + step : n;
  }
  // v > t[lo], and hi == n or t[hi] is not below v.
  while (hi - lo > 1) {
    const R_xlen_t mid = lo + (hi - lo) / 2;
    if (v > t[mid]) lo = mid; else hi = mid;
  }
  return hi;
}

// For each x[i], the first position of table that is not below it, which is
// x[i]'s match when it is not above it either. j only moves forward, and a
// run of equal values in x shares one answer, so the walk is linear and each
// copy of a value costs one comparison. On sorted input this is the position
// of the first element of table's equal run, the same as stepping j by one.
template <class T>
static void match_walk(const T* x, R_xlen_t nx, const T* t, R_xlen_t nt, int nomatch, int* out) {
  R_xlen_t i = 0, j = 0;
  while (i < nx) {
    const T v = x[i];
    if (j < nt && v > t[j]) j = skip_below(t, j, nt, v);
    const int r = (j < nt && !(t[j] > v)) ? static_cast<int>(j + 1) : nomatch;
    do out[i++] = r;
    while (i < nx && x[i] == v);
  }
}

extern "C" SEXP match_ord(SEXP x, SEXP table, SEXP nomatch) {
  need_same_storage(x, table, "x", "table");
  need_int_positions(table, "table");
  const int nm = scalar_int_param(nomatch, "nomatch");
  SEXP out = PROTECT(Rf_allocVector(INTSXP, XLENGTH(x)));
  if (Rf_isReal(x))
    match_walk(data_ro<double>(x), XLENGTH(x), data_ro<double>(table), XLENGTH(table), nm, INTEGER(out));
  else
    match_walk(data_ro<int>(x), XLENGTH(x), data_ro<int>(table), XLENGTH(table), nm, INTEGER(out));
  UNPROTECT(1);
  return out;
}

// pos[i] names the last element of table at or below x[i] (0: none). It stays
// where that element equals x[i] exactly (NaN never does). A position outside
// 1 ... length(table), or one without an element of x, names nothing to
// compare and gives nomatch, so nothing past either vector is read.
template <class T>
static void exact_positions(int* pos, R_xlen_t np, const T* x, R_xlen_t nx, const T* t, R_xlen_t nt, int nomatch) {
  for (R_xlen_t i = 0; i < np; ++i) {
    const int p = pos[i];
    pos[i] = (p >= 1 && p <= nt && i < nx && t[p - 1] == x[i]) ? p : nomatch;
  }
}

// Rewrites pos in place (the caller hands over a vector it owns) and returns
// it. Mode 0: exact match; -1: the element at or before; 1: the element after;
// any other mode leaves pos as it is. A position outside 0 ... length(table)
// (out of the interval search's range, or NA) gives nomatch in every mode,
// which also keeps pos + 1 from overflowing.
extern "C" SEXP fi2match(SEXP pos, SEXP x, SEXP table, SEXP mode, SEXP nomatch) {
  if (TYPEOF(pos) != INTSXP) Rf_error("'pos' must be an integer vector");
  need_same_storage(x, table, "x", "table");
  const int m = Rf_asInteger(mode);
  const int nm = scalar_int_param(nomatch, "nomatch");
  const R_xlen_t np = XLENGTH(pos), nt = XLENGTH(table);
  int* p = INTEGER(pos);
  switch (m) {
    case 0:
      if (Rf_isReal(x))
        exact_positions(p, np, data_ro<double>(x), XLENGTH(x), data_ro<double>(table), nt, nm);
      else
        exact_positions(p, np, data_ro<int>(x), XLENGTH(x), data_ro<int>(table), nt, nm);
      break;
    case -1:
      for (R_xlen_t i = 0; i < np; ++i) p[i] = (p[i] >= 1 && p[i] <= nt) ? p[i] : nm;
      break;
    case 1:
      for (R_xlen_t i = 0; i < np; ++i) p[i] = (p[i] >= 0 && p[i] < nt) ? p[i] + 1 : nm;
      break;
    default:
      break;
  }
  return pos;
}

// ---- order and regularity ----------------------------------------------------------
// A sorted vector starts with a finite value (for integers: not NA). After
// that the order test alone rejects NA: any comparison with NaN fails, and a
// later NA_INTEGER (the smallest int) is below every valid predecessor.
static inline bool valid_start(double v) { return R_finite(v); }
static inline bool valid_start(int v) { return v != NA_INTEGER; }

template <class T>
static bool ordered(const T* x, R_xlen_t n, bool strict) {
  if (n == 0) return true;
  if (!valid_start(x[0])) return false;
  if (strict) {
    for (R_xlen_t i = 1; i < n; ++i)
      if (!(x[i] > x[i - 1])) return false;
  } else {
    for (R_xlen_t i = 1; i < n; ++i)
      if (!(x[i] >= x[i - 1])) return false;
  }
  return true;
}

// strict is coerced; NA counts as strict.
extern "C" SEXP is_ordered(SEXP x, SEXP strict) {
  need_num(x, "x");
  const bool s = Rf_asLogical(strict) != 0;
  const bool r = Rf_isReal(x) ? ordered(data_ro<double>(x), XLENGTH(x), s) : ordered(data_ro<int>(x), XLENGTH(x), s);
  return Rf_ScalarLogical(r);
}

// A step in seconds: NULL or empty reads as NA; integer data is taken
// exactly; a type other than integer or double is refused.
static double step_param(SEXP step) {
  if (step == R_NilValue) return NA_REAL;
  need_num(step, "step");
  if (Rf_isReal(step)) return scalar_dbl(step);
  const int v = scalar_int(step);
  return v == NA_INTEGER ? NA_REAL : v;
}

// Regular at a step: no gap wider than the step (with 1e-7 s of slack for
// rounding); narrower gaps pass, and so does an NA step or an NaN gap, since
// no comparison with NaN is true.
extern "C" SEXP is_regular_t(SEXP x, SEXP step) {
  need_dbl(x, "x");
  const double t = step_param(step) + 1e-7;
  const double* v = REAL(x);
  const R_xlen_t n = XLENGTH(x);
  for (R_xlen_t i = 1; i < n; ++i)
    if (v[i] - v[i - 1] > t) return Rf_ScalarLogical(FALSE);
  return Rf_ScalarLogical(TRUE);
}

// Regular in whole hours on the clock: each time of day falls in the hour
// that follows its predecessor's by the step's whole hours, modulo 24, so a
// series may wrap past midnight. The hours stay doubles (whole numbers held
// exactly) and fmod is the truncating remainder, so no value of x or step can
// overflow a conversion; NaN or infinite hours fail the comparison.
extern "C" SEXP is_regular_th(SEXP x, SEXP step) {
  need_dbl(x, "x");
  const double k = std::trunc(step_param(step) / 3600.0);
  const R_xlen_t n = XLENGTH(x);
  if (n < 2) return Rf_ScalarLogical(TRUE);
  const double* v = REAL(x);
  double prev = std::trunc(v[0] / 3600.0);
  for (R_xlen_t i = 1; i < n; ++i) {
    const double h = std::trunc(v[i] / 3600.0);
    if (std::fmod(prev + k, 24.0) != h) return Rf_ScalarLogical(FALSE);
    prev = h;
  }
  return Rf_ScalarLogical(TRUE);
}
