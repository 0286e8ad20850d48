// Inner and full outer merges of two sorted index vectors: the joined values
// and, for each, its position in x and in y, so the R side can take the rows
// of its data columns.
//
// The k-th copy of a value in x pairs with the k-th copy in y (no cross
// product); the walks are those of the set operations, with a sink that
// writes positions instead of dropping repeated values.
#include "routines.h"
#include "rvec.h"
#include "sorted.h"

using namespace kalo;

// Sink of a merge: every report becomes one entry (value, 1-based position in
// x, 1-based position in y), NA for the missing side; a pair takes its value
// from x. The positions fit an int because neither input is a long vector.
template <class T, bool WRITE>
struct PairSink {
  T* index;
  int* xi;
  int* yi;
  R_xlen_t n;
  void put(T v, int a, int b) {
    if constexpr (WRITE) {
      index[n] = v;
      xi[n] = a;
      yi[n] = b;
    }
    ++n;
  }
  void left(R_xlen_t i, T v) { put(v, static_cast<int>(i + 1), NA_INTEGER); }
  void right(R_xlen_t j, T v) { put(v, NA_INTEGER, static_cast<int>(j + 1)); }
  void both(R_xlen_t i, R_xlen_t j, T v) { put(v, static_cast<int>(i + 1), static_cast<int>(j + 1)); }
};

// Two passes of one walk: count, allocate the three vectors exactly, write.
// Result: list(index =, xi =, yi =), index of the value type and with x's
// class.
template <class T, class Walk>
static SEXP merge_result(SEXP x, SEXP y) {
  const T* xp = data_ro<T>(x);
  const T* yp = data_ro<T>(y);
  const R_xlen_t nx = XLENGTH(x), ny = XLENGTH(y);
  PairSink<T, false> count{nullptr, nullptr, nullptr, 0};
  Walk()(xp, nx, yp, ny, count);
  const char* names[] = {"index", "xi", "yi", ""};
  SEXP out = PROTECT(Rf_mkNamed(VECSXP, names));
  SEXP index = Rf_allocVector(value_type(x, y), count.n);
  SET_VECTOR_ELT(out, 0, index);
  SEXP xi = Rf_allocVector(INTSXP, count.n);
  SET_VECTOR_ELT(out, 1, xi);
  SEXP yi = Rf_allocVector(INTSXP, count.n);
  SET_VECTOR_ELT(out, 2, yi);
  PairSink<T, true> write{data_rw<T>(index), INTEGER(xi), INTEGER(yi), 0};
  Walk()(xp, nx, yp, ny, write);
  copy_class(x, index);
  UNPROTECT(1);
  return out;
}

template <class Walk>
static SEXP merge_op(SEXP x, SEXP y) {
  need_same_storage(x, y, "x", "y");
  need_int_positions(x, "x");
  need_int_positions(y, "y");
  if (Rf_isReal(x)) return merge_result<double, Walk>(x, y);
  return merge_result<int, Walk>(x, y);
}

extern "C" SEXP merge_in_ord(SEXP x, SEXP y) { return merge_op<InnerWalk>(x, y); }
extern "C" SEXP merge_out_ord(SEXP x, SEXP y) { return merge_op<OuterWalk>(x, y); }
