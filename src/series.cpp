// Series verbs on sorted index vectors: as-of matching (the table element at
// or before, at or after, or nearest to each element, within a tolerance),
// the starts of runs of equal values (the periods of a floored series), and
// aggregation of a value column over such runs in one pass.
#include <cmath>
#include <cstring>

#include "routines.h"
#include "blocks.h"
#include "rvec.h"
#include "sorted.h"

using namespace kalo;

namespace {

// One walk over x with two cursors into table: lo ends past the last element
// <= x[i] (so lo - 1 is the backward candidate, the last copy of an equal
// run), hi at the first element >= x[i] (the forward candidate, the first
// copy). Both cursors only move forward, so the walk is linear in
// length(x) + length(table). A candidate farther than tol (or at a NaN
// distance) gives nomatch; on equal distances the nearest is the earlier.
template <class T>
void asof_walk(const T* x, R_xlen_t nx, const T* t, R_xlen_t nt, int dir, double tol, int nomatch, int* out) {
  R_xlen_t lo = 0, hi = 0;
  for (R_xlen_t i = 0; i < nx; ++i) {
    const T v = x[i];
    while (lo < nt && !(t[lo] > v)) ++lo;
    while (hi < nt && t[hi] < v) ++hi;
    const R_xlen_t p = asof_pick(v, t, lo, hi, nt, dir, tol);
    out[i] = p > 0 ? static_cast<int>(p) : nomatch;
  }
}

template <class T>
R_xlen_t count_runs(const T* f, R_xlen_t n, int* starts) {
  R_xlen_t k = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    if (i == 0 || f[i] != f[i - 1]) {
      if (starts) starts[k] = static_cast<int>(i + 1);
      ++k;
    }
  }
  return k;
}

enum AggOp { kSum = 1, kMean, kMin, kMax, kFirst, kLast, kCount };

inline bool na_of(int v) { return v == NA_INTEGER; }
inline bool na_of(double v) { return ISNAN(v); }
template <class T> T na_of_type() {
  if constexpr (sizeof(T) == sizeof(double)) return NA_REAL;
  else return NA_INTEGER;
}

// Aggregates v[a .. b) by op into out[k] (double, int or the type of v).
template <class T>
void agg_span(const T* v, R_xlen_t a, R_xlen_t b, int op, bool narm, double* od, int* oi, T* ot, R_xlen_t k) {
  switch (op) {
    case kSum:
    case kMean: {
      long double s = 0;
      R_xlen_t m = 0;
      bool na = false;
      for (R_xlen_t i = a; i < b; ++i) {
        if (na_of(v[i])) {
          if (!narm) na = true;
          continue;
        }
        s += v[i];
        ++m;
      }
      if (na) {
        od[k] = NA_REAL;
      } else if (op == kSum) {
        od[k] = static_cast<double>(s);
      } else {
        od[k] = m ? static_cast<double>(s / m) : R_NaN;
      }
      break;
    }
    case kMin:
    case kMax: {
      bool seen = false, na = false;
      T best = T();
      for (R_xlen_t i = a; i < b; ++i) {
        if (na_of(v[i])) {
          if (!narm) na = true;
          continue;
        }
        if (!seen || (op == kMin ? v[i] < best : v[i] > best)) best = v[i];
        seen = true;
      }
      ot[k] = (na || !seen) ? na_of_type<T>() : best;
      break;
    }
    case kFirst:
    case kLast: {
      R_xlen_t pick = -1;
      if (op == kFirst) {
        for (R_xlen_t i = a; i < b && pick < 0; ++i)
          if (!narm || !na_of(v[i])) pick = i;
      } else {
        for (R_xlen_t i = b; i > a && pick < 0; --i)
          if (!narm || !na_of(v[i - 1])) pick = i - 1;
      }
      ot[k] = pick >= 0 ? v[pick] : na_of_type<T>();
      break;
    }
    default: {  // kCount
      R_xlen_t m = b - a;
      if (narm)
        for (R_xlen_t i = a; i < b; ++i) m -= na_of(v[i]);
      oi[k] = static_cast<int>(m);
    }
  }
}

template <class T>
void agg_all(const T* v, R_xlen_t n, const int* st, R_xlen_t ns, int op, bool narm, SEXP out) {
  double* od = TYPEOF(out) == REALSXP ? REAL(out) : nullptr;
  int* oi = TYPEOF(out) == INTSXP ? INTEGER(out) : nullptr;
  T* ot = static_cast<T*>(DATAPTR(out));
  for (R_xlen_t k = 0; k < ns; ++k) {
    const R_xlen_t a = st[k] - 1;
    const R_xlen_t b = k + 1 < ns ? st[k + 1] - 1 : n;
    agg_span(v, a, b, op, narm, od, oi, ot, k);
  }
}

}  // namespace

// Position in table of the as-of match of each x: dir -1 the last element at
// or before, 1 the first at or after, 2 the nearer of both (the earlier on a
// tie); tol the largest distance allowed (NA or Inf: any).
extern "C" SEXP asof_ord(SEXP x, SEXP table, SEXP dir, SEXP tol, SEXP nomatch) {
  need_same_storage(x, table, "x", "table");
  need_int_positions(table, "table");
  const int d = scalar_int(dir);
  if (d != -1 && d != 1 && d != 2) Rf_error("'dir' must be -1 (backward), 1 (forward) or 2 (nearest)");
  need_num(tol, "tol");
  double tl = Rf_asReal(tol);
  if (ISNAN(tl)) tl = R_PosInf;
  if (tl < 0) Rf_error("'tol' must not be negative");
  const int nm = scalar_int_param(nomatch, "nomatch");
  SEXP out = PROTECT(Rf_allocVector(INTSXP, XLENGTH(x)));
  if (Rf_isReal(x))
    asof_walk(data_ro<double>(x), XLENGTH(x), data_ro<double>(table), XLENGTH(table), d, tl, nm, INTEGER(out));
  else
    asof_walk(data_ro<int>(x), XLENGTH(x), data_ro<int>(table), XLENGTH(table), d, tl, nm, INTEGER(out));
  UNPROTECT(1);
  return out;
}

// 1-based positions where a run of equal values starts (every NaN starts one).
extern "C" SEXP run_starts(SEXP f) {
  need_num(f, "f");
  need_int_positions(f, "f");
  const R_xlen_t n = XLENGTH(f);
  const bool real = Rf_isReal(f);
  const R_xlen_t k = real ? count_runs(data_ro<double>(f), n, nullptr) : count_runs(data_ro<int>(f), n, nullptr);
  SEXP out = PROTECT(Rf_allocVector(INTSXP, k));
  if (real)
    count_runs(data_ro<double>(f), n, INTEGER(out));
  else
    count_runs(data_ro<int>(f), n, INTEGER(out));
  UNPROTECT(1);
  return out;
}

// 1-based positions where a run of date-times x in one block of `block`
// seconds on a grid moved by zone offsets starts (see block_runs): the
// candidates for the starts of calendar periods of a sorted series.
extern "C" SEXP block_starts(SEXP x, SEXP block, SEXP at, SEXP off) {
  need_dbl(x, "x");
  need_int_positions(x, "x");
  const double u_us = block_args(block, at, off);
  const R_xlen_t nat = XLENGTH(at);
  const double* a = REAL(at);
  const int* o = INTEGER(off);
  const double* xv = data_ro<double>(x);
  const R_xlen_t n = XLENGTH(x);
  // One walk into a scratch buffer (freed by R when the call returns): the
  // result is commonly far shorter than x, and a second walk to count first
  // would cost as much as the first.
  int* buf = n > 0 ? reinterpret_cast<int*>(R_alloc(static_cast<size_t>(n), sizeof(int))) : nullptr;
  R_xlen_t k = 0;
  block_runs(xv, n, u_us, a, nat, o, [buf, &k](R_xlen_t i) { buf[k++] = static_cast<int>(i + 1); });
  SEXP out = PROTECT(Rf_allocVector(INTSXP, k));
  if (k > 0) std::memcpy(INTEGER(out), buf, static_cast<size_t>(k) * sizeof(int));
  UNPROTECT(1);
  return out;
}

// v aggregated over the runs that start at `starts` (increasing positions,
// the first 1): op 1 sum, 2 mean (double), 3 min, 4 max, 5 first, 6 last (the
// type of v; integer for logical min and max), 7 count (integer).
extern "C" SEXP agg_runs(SEXP v, SEXP starts, SEXP op, SEXP narm) {
  need_num(v, "v");
  need_int(starts, "starts");
  const int o = scalar_int(op);
  if (o < kSum || o > kCount) Rf_error("'op' must be 1 (sum) ... 7 (count)");
  const int na_rm = scalar_int(narm);
  if (na_rm == NA_INTEGER) Rf_error("'narm' must be TRUE or FALSE");
  const R_xlen_t n = XLENGTH(v), ns = XLENGTH(starts);
  const int* st = INTEGER(starts);
  for (R_xlen_t k = 0; k < ns; ++k) {
    const int prev = k ? st[k - 1] : 0;
    if (st[k] == NA_INTEGER || st[k] <= prev || st[k] > n || (k == 0 && st[k] != 1))
      Rf_error("'starts' must be increasing positions in 'v', the first 1");
  }
  if (ns == 0 && n > 0) Rf_error("'starts' must be increasing positions in 'v', the first 1");
  const bool real = Rf_isReal(v);
  SEXPTYPE type;
  if (o == kSum || o == kMean) type = REALSXP;
  else if (o == kCount) type = INTSXP;
  else if (o == kMin || o == kMax) type = real ? REALSXP : INTSXP;
  else type = TYPEOF(v);
  SEXP out = PROTECT(Rf_allocVector(type, ns));
  if (real)
    agg_all(data_ro<double>(v), n, st, ns, o, na_rm != 0, out);
  else
    agg_all(data_ro<int>(v), n, st, ns, o, na_rm != 0, out);
  UNPROTECT(1);
  return out;
}
