// Validation of time differences, and intersection, matching and membership
// on lists of time intervals.
//
// An interval list is a pair of vectors, starts and ends, of one storage
// type; a missing bound means unbounded on that side. Integer intervals (year
// ... date indices) include both ends; double intervals (date-times, times of
// day) exclude the end, so that consecutive intervals [a, b), [b, c) tile the
// line without overlapping. Each walk is written once, over the element type.
// A list whose two vectors differ in length is read over the shorter one.
#include <climits>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

// ---- validation of time differences ---------------------------------------------
extern "C" SEXP validate_tdiff_y(SEXP x) {
  return map_int(x, [](int v) { return cal::tdiff_ok(v, cal::kSpanYear) ? v : NA_INTEGER; });
}
extern "C" SEXP validate_tdiff_q(SEXP x) {
  return map_int(x, [](int v) { return cal::tdiff_ok(v, cal::kSpanQuarter) ? v : NA_INTEGER; });
}
extern "C" SEXP validate_tdiff_m(SEXP x) {
  return map_int(x, [](int v) { return cal::tdiff_ok(v, cal::kSpanMonth) ? v : NA_INTEGER; });
}
extern "C" SEXP validate_tdiff_w(SEXP x) {
  return map_int(x, [](int v) { return cal::tdiff_ok(v, cal::kSpanWeek) ? v : NA_INTEGER; });
}
extern "C" SEXP validate_tdiff_d(SEXP x) {
  return map_int(x, [](int v) { return cal::tdiff_ok(v, cal::kSpanDate) ? v : NA_INTEGER; });
}
// Values are kept as they are, not rounded to the microsecond.
extern "C" SEXP validate_tdiff_t(SEXP x) {
  return map_dbl(x, [](double v) { return cal::tdiff_t_ok(v) ? v : NA_REAL; });
}

namespace {

// ---- bounds of each storage type ------------------------------------------------
template <class T> struct Bound;

template <> struct Bound<int> {
  static constexpr SEXPTYPE kType = INTSXP;
  static void need(SEXP x, const char* what) { need_int(x, what); }
  static const int* data(SEXP x) { return static_cast<const int*>(DATAPTR_RO(x)); }
  static int* out(SEXP x) { return INTEGER(x); }
  static bool missing(int v) { return v == NA_INTEGER; }
  static int na() { return NA_INTEGER; }
  // An interval ending at e lies wholly before s: the end is included.
  static bool ends_before(int e, int s) { return e < s; }
};

template <> struct Bound<double> {
  static constexpr SEXPTYPE kType = REALSXP;
  static void need(SEXP x, const char* what) { need_dbl(x, what); }
  static const double* data(SEXP x) { return REAL(x); }
  static double* out(SEXP x) { return REAL(x); }
  // NA, NaN and the infinities all mean "unbounded".
  static bool missing(double v) { return !R_finite(v); }
  static double na() { return NA_REAL; }
  // The end is excluded: an interval ending at s does not reach s.
  static bool ends_before(double e, double s) { return e <= s; }
};

// Interval i contains point x: not before its start, and not past its end.
template <class T> inline bool contains(T s, T e, T x) {
  using B = Bound<T>;
  return (B::missing(s) || !(x < s)) && (B::missing(e) || !B::ends_before(e, x));
}

// An interval list read from two vectors of storage T (checked: a vector of
// another type is a clean R error).
template <class T> struct Tint {
  const T* s;
  const T* e;
  R_xlen_t n;
};

template <class T> Tint<T> read_tint(SEXP start, SEXP end, const char* ws, const char* we) {
  Bound<T>::need(start, ws);
  Bound<T>::need(end, we);
  const R_xlen_t ns = XLENGTH(start), ne = XLENGTH(end);
  return Tint<T>{Bound<T>::data(start), Bound<T>::data(end), ns < ne ? ns : ne};
}

// ---- intersection ------------------------------------------------------------------
// Walks two sorted interval lists together and calls emit(k, start, end) for
// the k-th piece of their intersection; returns the number of pieces. The
// counting pass and the writing pass are this one walk with different emits.
// Every step advances at least one list (a piece ends at one of the two ends),
// so the walk ends on any input, sorted or not, after at most a.n + b.n steps.
template <class T, class Emit>
R_xlen_t intersect_walk(const Tint<T>& a, const Tint<T>& b, Emit emit) {
  using B = Bound<T>;
  R_xlen_t i = 0, j = 0, k = 0;
  while (i < a.n && j < b.n) {
    const T s1 = a.s[i], e1 = a.e[i], s2 = b.s[j], e2 = b.e[j];
    const bool ms1 = B::missing(s1), me1 = B::missing(e1), ms2 = B::missing(s2), me2 = B::missing(e2);
    if (!me2 && !ms1 && B::ends_before(e2, s1)) {
      ++j;
      continue;
    }
    if (!me1 && !ms2 && B::ends_before(e1, s2)) {
      ++i;
      continue;
    }
    // Overlap: from the later start to the earlier end, a missing bound
    // giving way to a present one. The list whose interval ends with the
    // piece moves on (both when the ends are equal, or both missing).
    const T s = ms1 ? (ms2 ? B::na() : s2) : (ms2 || s2 < s1 ? s1 : s2);
    const bool next_i = me1 ? me2 : (me2 || !(e2 < e1));
    const bool next_j = me2 ? me1 : (me1 || !(e1 < e2));
    const T e = me1 && me2 ? B::na() : next_i ? e1 : e2;
    emit(k++, s, e);
    // A piece without an end reaches past everything: it is the last one
    // (in sorted lists both lists end here anyway).
    if (me1 && me2) break;
    i += next_i;
    j += next_j;
  }
  return k;
}

template <class T>
SEXP intersect_tint_as(SEXP start1, SEXP end1, SEXP start2, SEXP end2) {
  const Tint<T> a = read_tint<T>(start1, end1, "start1", "end1");
  const Tint<T> b = read_tint<T>(start2, end2, "start2", "end2");
  const R_xlen_t n = intersect_walk(a, b, [](R_xlen_t, T, T) {});
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SEXP s = Rf_allocVector(Bound<T>::kType, n);
  SET_VECTOR_ELT(out, 0, s);
  SEXP e = Rf_allocVector(Bound<T>::kType, n);
  SET_VECTOR_ELT(out, 1, e);
  T* os = Bound<T>::out(s);
  T* oe = Bound<T>::out(e);
  intersect_walk(a, b, [os, oe](R_xlen_t k, T lo, T hi) {
    os[k] = lo;
    oe[k] = hi;
  });
  UNPROTECT(1);
  return out;
}

// ---- matching ------------------------------------------------------------------------
// Position of the first interval (in list order, sorted or not) containing
// each point. Positions are int32, so at most INT_MAX intervals are scanned.
template <class T> SEXP match_tint_as(SEXP x, SEXP start, SEXP end, int nomatch) {
  Bound<T>::need(x, "x");
  const Tint<T> l = read_tint<T>(start, end, "start", "end");
  const T* v = Bound<T>::data(x);
  const R_xlen_t n = XLENGTH(x);
  const R_xlen_t m = l.n < INT_MAX ? l.n : INT_MAX;
  SEXP out = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    o[i] = nomatch;
    if (Bound<T>::missing(v[i])) continue;
    for (R_xlen_t j = 0; j < m; ++j) {
      if (contains(l.s[j], l.e[j], v[i])) {
        o[i] = static_cast<int>(j + 1);
        break;
      }
    }
  }
  UNPROTECT(1);
  return out;
}

// ---- membership of sorted points ----------------------------------------------------
// One pass over sorted points and a sorted disjoint list: an interval that
// ends before the point is passed for good, since later points lie after it
// too. A missing point (for doubles: any non-finite one) is in no interval.
template <class T> SEXP in_tint_ord_as(SEXP x, SEXP start, SEXP end) {
  using B = Bound<T>;
  B::need(x, "x");
  const Tint<T> l = read_tint<T>(start, end, "start", "end");
  const T* v = B::data(x);
  const R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, n));
  int* o = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = FALSE;
  R_xlen_t i = 0, j = 0;
  while (i < n && j < l.n) {
    const T p = v[i];
    if (B::missing(p)) {
      ++i;
    } else if (!B::missing(l.e[j]) && B::ends_before(l.e[j], p)) {
      ++j;
    } else {
      o[i] = B::missing(l.s[j]) || !(p < l.s[j]);
      ++i;
    }
  }
  UNPROTECT(1);
  return out;
}

}  // namespace

// The storage type of the first vector chooses the variant; every other
// vector must have the same type.
extern "C" SEXP intersect_tint(SEXP start1, SEXP end1, SEXP start2, SEXP end2) {
  return Rf_isReal(start1) ? intersect_tint_as<double>(start1, end1, start2, end2)
                           : intersect_tint_as<int>(start1, end1, start2, end2);
}

// A missing or empty nomatch reads as NA.
extern "C" SEXP match_tint(SEXP x, SEXP start, SEXP end, SEXP nomatch) {
  const int nm = scalar_int_param(nomatch, "nomatch");
  return Rf_isReal(x) ? match_tint_as<double>(x, start, end, nm) : match_tint_as<int>(x, start, end, nm);
}

extern "C" SEXP in_tint_ord(SEXP x, SEXP start, SEXP end) {
  return Rf_isReal(x) ? in_tint_ord_as<double>(x, start, end) : in_tint_ord_as<int>(x, start, end);
}
