// Sorted index vectors (non-decreasing, no NA): the linear walks shared by the
// set operations and the merges, written once for both element types and
// every use, and the argument checks of those routines.
//
// A walk steps two positions i (into x) and j (into y) and reports what it
// meets to a sink E through three calls:
//   e.left(i, v)      v = x[i] has no partner in y
//   e.right(j, v)     v = y[j] has no partner in x
//   e.both(i, j, v)   x[i] and y[j] are equal (v = x[i]) and pair up
// Equal values pair one to one in order: the k-th copy of a value in x meets
// the k-th copy in y; surplus copies are reported alone. The sink decides
// what a report means (count it, write a value, write a pair of positions),
// so the same walk serves the counting pass and the writing pass of every set
// operation and merge.
//
// Only the comparisons > are used, so a NaN compares as "equal" and is
// consumed like a matched pair: every step advances i or j, and every walk
// ends after at most length(x) + length(y) steps whatever the data.
#ifndef KALO_SORTED_H
#define KALO_SORTED_H

#include "rvec.h"

#include <climits>

namespace kalo {

using pos_t = R_xlen_t;

// Pairs only: the values present in both (intersection, inner join).
template <class T, class E>
inline void walk_inner(const T* x, pos_t nx, const T* y, pos_t ny, E& e) {
  pos_t i = 0, j = 0;
  while (i < nx && j < ny) {
    if (y[j] > x[i]) {
      ++i;
    } else if (x[i] > y[j]) {
      ++j;
    } else {
      e.both(i, j, x[i]);
      ++i;
      ++j;
    }
  }
}

// Everything, in order: pairs and the unpaired elements of either side, then
// the rest of x and the rest of y (union, difference, outer join; with an
// empty y, every element of x).
template <class T, class E>
inline void walk_outer(const T* x, pos_t nx, const T* y, pos_t ny, E& e) {
  pos_t i = 0, j = 0;
  while (i < nx && j < ny) {
    if (y[j] > x[i]) {
      e.left(i, x[i]);
      ++i;
    } else if (x[i] > y[j]) {
      e.right(j, y[j]);
      ++j;
    } else {
      e.both(i, j, x[i]);
      ++i;
      ++j;
    }
  }
  for (; i < nx; ++i) e.left(i, x[i]);
  for (; j < ny; ++j) e.right(j, y[j]);
}

// The walks as types, so a two-pass driver can take "which walk" as a
// template argument and run the same one in both passes.
struct InnerWalk {
  template <class T, class E>
  void operator()(const T* x, pos_t nx, const T* y, pos_t ny, E& e) const { walk_inner(x, nx, y, ny, e); }
};
struct OuterWalk {
  template <class T, class E>
  void operator()(const T* x, pos_t nx, const T* y, pos_t ny, E& e) const { walk_outer(x, nx, y, ny, e); }
};

// ---- arguments -----------------------------------------------------------------
// Two vectors of one storage type: both integer (or logical) or both double.
// A pair of mixed types is refused rather than converted: reading integer data
// as double (or the reverse) would read the wrong type, and a double cannot
// become an integer without loss.
inline void need_same_storage(SEXP x, SEXP y, const char* xn, const char* yn) {
  need_num(x, xn);
  need_num(y, yn);
  if (Rf_isReal(x) != Rf_isReal(y))
    Rf_error("'%s' and '%s' must be of one storage type (both integer or both double)", xn, yn);
}

// The type of a result that holds values of x and y: the type of x, except
// that logical x and integer y give integer, since y's values need not be
// 0 or 1.
inline SEXPTYPE value_type(SEXP x, SEXP y) {
  return TYPEOF(x) == LGLSXP && TYPEOF(y) != LGLSXP ? INTSXP : TYPEOF(x);
}

// Positions are reported to R as int: a vector whose positions are reported
// must not be a long vector.
inline void need_int_positions(SEXP x, const char* what) {
  if (XLENGTH(x) > INT_MAX) Rf_error("'%s' is too long: positions past 2147483647 cannot be reported", what);
}

inline void copy_class(SEXP from, SEXP to) {
  SEXP cl = Rf_getAttrib(from, R_ClassSymbol);
  if (cl != R_NilValue) Rf_setAttrib(to, R_ClassSymbol, cl);
}

// Typed data of an integer (or logical) or double vector.
template <class T> inline const T* data_ro(SEXP x) { return static_cast<const T*>(DATAPTR_RO(x)); }
template <class T> inline T* data_rw(SEXP x) { return static_cast<T*>(DATAPTR(x)); }

// The as-of choice for v in sorted t[0 .. nt), given lo (elements at or
// before v) and hi (elements before v): the last element at or before v
// (dir -1), the first at or after it (dir 1), or the nearer of the two, the
// earlier on a tie (dir 2); none beyond the tolerance. The 1-based position
// in t, or 0 for none.
template <class T>
inline pos_t asof_pick(T v, const T* t, pos_t lo, pos_t hi, pos_t nt, int dir, double tol) {
  double db = 0, df = 0;
  bool hb = false, hf = false;
  if (dir != 1 && lo > 0) {
    db = static_cast<double>(v) - static_cast<double>(t[lo - 1]);
    hb = db <= tol;
  }
  if (dir != -1 && hi < nt) {
    df = static_cast<double>(t[hi]) - static_cast<double>(v);
    hf = df <= tol;
  }
  if (hb && (!hf || db <= df)) return lo;
  return hf ? hi + 1 : 0;
}

}  // namespace kalo

#endif  // KALO_SORTED_H
