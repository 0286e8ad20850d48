// Validation of time differences, and intersection, matching and membership
// on lists of time intervals.
//
// An interval list is a pair of vectors, starts and ends, of one storage
// type; a missing bound means unbounded on that side. Integer intervals (year
// ... date indices) include both ends; double intervals (date-times, times of
// day) exclude the end, so that consecutive intervals [a, b), [b, c) tile the
// line without overlapping. Each walk is written once, over the element type.
// A list whose two vectors differ in length is read over the shorter one.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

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
  // Read-only, so that a wrapper of shared data (R makes them when it sets
  // attributes) is read in place instead of copied.
  static const double* data(SEXP x) { return static_cast<const double*>(DATAPTR_RO(x)); }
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
// Position of the first interval (in list order, sorted or not, overlapping
// or not) containing each point, in O((n + m) log m) for n points and m
// intervals. The finite bounds of the list, sorted once, cut the line into
// elementary segments in which every point lies in the same intervals, so
// the answer is one position per segment: painting the segments with the
// intervals in list order, each segment taking the first interval that
// reaches it, gives them all (a table of the next unpainted segment, with
// path halving, lets every interval skip the painted ones). A point is then
// one binary search among the bounds.
//
// Every interval is read as half-open, [lo, hi): doubles are so already;
// an integer interval [s, e] holds the same integers as [s, e + 1), and one
// ending at INT_MAX reaches every integer, as an open end does. An interval
// that holds nothing (a start after its end, or a double start equal to its
// end) is passed over. Positions are int32, so at most INT_MAX intervals are
// read.
template <class T> struct Half;

template <> struct Half<int> {
  // false for an open side.
  static bool lower(int s, int& lo) {
    lo = s;
    return s != NA_INTEGER;
  }
  static bool upper(int e, int& hi) {
    hi = e == INT_MAX ? e : e + 1;
    return e != NA_INTEGER && e != INT_MAX;
  }
  static bool present(int x) { return x != NA_INTEGER; }
  // Limits of the sides kept for a segment without a bound on that side:
  // every present point but INT_MAX lies in [kLowest, kHighest), NA in none;
  // kNone makes an empty range.
  static constexpr int kLowest = INT_MIN + 1;
  static constexpr int kHighest = INT_MAX;
  static constexpr int kNone = INT_MIN;
};

template <> struct Half<double> {
  static bool lower(double s, double& lo) {
    lo = s;
    return std::isfinite(s);
  }
  static bool upper(double e, double& hi) {
    hi = e;
    return std::isfinite(e);
  }
  static bool present(double x) { return std::isfinite(x); }
  // Every finite point lies in [kLowest, kHighest); NaN and the infinities
  // in none, and no point in [kNone, kNone).
  static constexpr double kLowest = -DBL_MAX;
  static constexpr double kHighest = HUGE_VAL;
  static constexpr double kNone = 0.0;
};

// The bounds of interval j as half-open sides; false when it holds nothing.
template <class T> struct Sides {
  T lo, hi;
  bool has_lo, has_hi;
};
template <class T> inline bool sides(const Tint<T>& l, R_xlen_t j, Sides<T>& sd) {
  sd.has_lo = Half<T>::lower(l.s[j], sd.lo);
  sd.has_hi = Half<T>::upper(l.e[j], sd.hi);
  return !(sd.has_lo && sd.has_hi && !(sd.lo < sd.hi));
}

// The number of bounds b[0 .. k) at or below x (the segment holding x). The
// search halves a window of fixed length (log2 k steps, with no branch on the
// data for the processor to mispredict) and fetches ahead both places the
// next step can look at, which hides most of the cache misses of a large list.
template <class T> inline R_xlen_t segment_of(const T* b, R_xlen_t k, T x) {
  if (k == 0) return 0;
  const T* base = b;
  R_xlen_t n = k;
  while (n > 1) {
    const R_xlen_t half = n >> 1;
    __builtin_prefetch(base + (half >> 1));
    __builtin_prefetch(base + half + (half >> 1));
    base = x < base[half] ? base : base + half;
    n -= half;
  }
  return (base - b) + !(x < *base);
}

// Next unpainted segment at or after i (the table ends with a sentinel that
// points at itself).
inline R_xlen_t next_unpainted(R_xlen_t* next, R_xlen_t i) {
  while (next[i] != i) {
    next[i] = next[next[i]];
    i = next[i];
  }
  return i;
}

// A bucket index over sorted bounds b[0 .. k): the range from b[0] to
// b[k - 1] cut into nb buckets of equal width, and for every bucket q the
// number first[q] of bounds in the buckets before it. Bounds and points take
// their bucket by one monotone rule, so the bounds below a point's bucket are
// all below the point and those above it all above: a point's segment lies
// between first[q] and first[q + 1], usually a step or two apart when the
// bounds are spread evenly, and still found by a binary search when they are
// not. Only when the range has a finite, positive width; otherwise nb is 0.
struct Buckets {
  double lo, scale;
  R_xlen_t nb;
  R_xlen_t* first;
};

template <class T> inline R_xlen_t bucket_of(const Buckets& bk, T x) {
  const double t = (static_cast<double>(x) - bk.lo) * bk.scale;  // >= 0 for x >= lo
  const R_xlen_t q = t < static_cast<double>(bk.nb) ? static_cast<R_xlen_t>(t) : bk.nb - 1;
  return q;
}

template <class T> Buckets make_buckets(const T* b, R_xlen_t k) {
  Buckets bk{0.0, 0.0, 0, nullptr};
  if (k < 16) return bk;
  const double lo = static_cast<double>(b[0]), width = static_cast<double>(b[k - 1]) - lo;
  if (!(width > 0.0 && width < R_PosInf)) return bk;
  bk.lo = lo;
  bk.nb = k;
  bk.scale = static_cast<double>(k) / width;
  bk.first = reinterpret_cast<R_xlen_t*>(R_alloc(static_cast<size_t>(k) + 1, sizeof(R_xlen_t)));
  R_xlen_t q = 0;
  for (R_xlen_t i = 0; i < k; ++i) {
    const R_xlen_t bq = bucket_of(bk, b[i]);
    while (q <= bq) bk.first[q++] = i;
  }
  while (q <= k) bk.first[q++] = k;
  return bk;
}

// segment_of through the buckets: points outside [b[0], b[k - 1]) need no
// search at all.
template <class T> inline R_xlen_t segment_by_buckets(const T* b, R_xlen_t k, const Buckets& bk, T x) {
  if (bk.nb == 0) return segment_of(b, k, x);
  if (x < b[0]) return 0;
  if (!(x < b[k - 1])) return k;
  const R_xlen_t q = bucket_of(bk, x);
  const R_xlen_t from = bk.first[q];
  return from + segment_of(b + from, bk.first[q + 1] - from, x);
}

// The segment of x at or after segment c (x not below b[c - 1]): galloping
// forward from c, then halving the last step, so a sorted point moves on at
// the cost of the log of how far it goes.
// Sorting bounds: long runs by a least-significant-digit radix sort on keys
// that order as the values do (11 bits a pass), in a scratch buffer; short
// ones by std::sort. Bounds are never missing, so every key is a number's.
inline uint64_t order_key(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
}
inline double from_key(uint64_t k) {
  const uint64_t u = (k >> 63) ? (k & ~(uint64_t{1} << 63)) : ~k;
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
inline uint64_t order_key(int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v) ^ 0x80000000u); }
inline int from_key_int(uint64_t k) { return static_cast<int>(static_cast<uint32_t>(k) ^ 0x80000000u); }

template <class T> void sort_bounds(T* v, R_xlen_t n) {
  if (n < 4096) {
    std::sort(v, v + n);
    return;
  }
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  const int passes = sizeof(T) == 8 ? 6 : 3;
  uint64_t* a = reinterpret_cast<uint64_t*>(R_alloc(static_cast<size_t>(n), sizeof(uint64_t)));
  uint64_t* t = reinterpret_cast<uint64_t*>(R_alloc(static_cast<size_t>(n), sizeof(uint64_t)));
  size_t* count = reinterpret_cast<size_t*>(R_alloc(kBuckets, sizeof(size_t)));
  for (R_xlen_t i = 0; i < n; ++i) a[i] = order_key(v[i]);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * kBits;
    for (size_t q = 0; q < kBuckets; ++q) count[q] = 0;
    for (R_xlen_t i = 0; i < n; ++i) ++count[(a[i] >> shift) & (kBuckets - 1)];
    // A pass where every key has the same digit moves nothing.
    if (count[(a[0] >> shift) & (kBuckets - 1)] == static_cast<size_t>(n)) continue;
    size_t sum = 0;
    for (size_t q = 0; q < kBuckets; ++q) {
      const size_t c = count[q];
      count[q] = sum;
      sum += c;
    }
    for (R_xlen_t i = 0; i < n; ++i) t[count[(a[i] >> shift) & (kBuckets - 1)]++] = a[i];
    std::swap(a, t);
  }
  if constexpr (sizeof(T) == 8) {
    for (R_xlen_t i = 0; i < n; ++i) v[i] = from_key(a[i]);
  } else {
    for (R_xlen_t i = 0; i < n; ++i) v[i] = from_key_int(a[i]);
  }
}

// How far ahead (in segments) a point is looked for by galloping before the
// bucket index takes over: points in random order seldom land so near.
constexpr R_xlen_t kNear = 64;

template <class T> inline R_xlen_t segment_after(const T* b, R_xlen_t k, R_xlen_t c, T x) {
  // Invariant: b[lo - 1] <= x (or lo == c), and x < b[hi] unless hi == k.
  R_xlen_t lo = c, step = 1;
  R_xlen_t hi = c;
  while (hi < k && !(x < b[hi])) {
    lo = hi + 1;
    hi = c + step < k ? c + step : k;
    step <<= 1;
  }
  // The segment lies in lo ... hi: the number of bounds <= x.
  return lo + segment_of(b + lo, hi - lo, x);
}

template <class T> SEXP match_tint_as(SEXP x, SEXP start, SEXP end, int nomatch) {
  Bound<T>::need(x, "x");
  const Tint<T> l = read_tint<T>(start, end, "start", "end");
  const T* v = Bound<T>::data(x);
  const R_xlen_t n = XLENGTH(x);
  const R_xlen_t m = l.n < INT_MAX ? l.n : INT_MAX;
  SEXP out = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(out);
  const void* vmax = vmaxget();

  // The finite bounds of the intervals that hold something, sorted, without
  // repeats. Starts and ends are gathered apart, since each is often in
  // order already (a list sorted by its starts), and two sorted runs merge
  // in one pass. in_order tells that the bounds in list order (start, end,
  // start, ...) never go down: a sorted list of disjoint intervals.
  T* a = reinterpret_cast<T*>(R_alloc(static_cast<size_t>(2 * m) + 1, sizeof(T)));
  T* z = a + m;
  R_xlen_t na = 0, nz = 0;
  bool a_sorted = true, z_sorted = true, in_order = true;
  bool any = false;
  T last_bound = T();
  Sides<T> sd;
  for (R_xlen_t j = 0; j < m; ++j) {
    if (!sides(l, j, sd)) continue;
    if (sd.has_lo) {
      a_sorted = a_sorted && (na == 0 || !(sd.lo < a[na - 1]));
      in_order = in_order && (!any || !(sd.lo < last_bound));
      a[na++] = sd.lo;
      last_bound = sd.lo;
      any = true;
    }
    if (sd.has_hi) {
      z_sorted = z_sorted && (nz == 0 || !(sd.hi < z[nz - 1]));
      in_order = in_order && (!any || !(sd.hi < last_bound));
      z[nz++] = sd.hi;
      last_bound = sd.hi;
      any = true;
    }
  }
  if (!a_sorted) sort_bounds(a, na);
  if (!z_sorted) sort_bounds(z, nz);
  T* b = reinterpret_cast<T*>(R_alloc(static_cast<size_t>(na + nz) + 1, sizeof(T)));
  std::merge(a, a + na, z, z + nz, b);
  R_xlen_t k = std::unique(b, b + na + nz) - b;

  Buckets bk{0.0, 0.0, 0, nullptr};
  bool have_bk = false;

  // Segment i (0 ... k) runs from b[i - 1] up to b[i]; seg[i] is the
  // position of its first interval, 0 for none.
  int* seg = reinterpret_cast<int*>(R_alloc(static_cast<size_t>(k) + 1, sizeof(int)));
  for (R_xlen_t i = 0; i <= k; ++i) seg[i] = 0;
  if (in_order) {
    // Bounds in list order: each interval's segments are found by walking
    // the bounds along with the list, and the first interval to reach a
    // segment keeps it.
    R_xlen_t c = 0;  // bounds below the current interval's start
    for (R_xlen_t j = 0; j < m; ++j) {
      if (!sides(l, j, sd)) continue;
      R_xlen_t first = 0;
      if (sd.has_lo) {
        while (c < k && b[c] < sd.lo) ++c;
        first = c + 1;
      }
      R_xlen_t last = k + 1;
      if (sd.has_hi) {
        R_xlen_t e = c;
        while (e < k && b[e] < sd.hi) ++e;
        last = e + 1;
      }
      for (R_xlen_t i = first; i < last; ++i)
        if (seg[i] == 0) seg[i] = static_cast<int>(j + 1);
    }
  } else {
    // Painting the segments with the intervals in list order, each skipping
    // the segments painted already by a table of the next unpainted one.
    // An interval's bounds are found by a cursor that walks the bounds
    // where they come in order in the list (the starts of a list sorted by
    // start), else through the bucket index.
    if (!(a_sorted && z_sorted)) {
      bk = make_buckets(b, k);
      have_bk = true;
    }
    R_xlen_t* next = reinterpret_cast<R_xlen_t*>(R_alloc(static_cast<size_t>(k) + 2, sizeof(R_xlen_t)));
    for (R_xlen_t i = 0; i <= k + 1; ++i) next[i] = i;
    R_xlen_t unpainted = k + 1;
    R_xlen_t ca = 0, cz = 0;
    for (R_xlen_t j = 0; j < m && unpainted > 0; ++j) {
      if (!sides(l, j, sd)) continue;
      R_xlen_t first = 0, last = k + 1;  // last exclusive
      if (sd.has_lo) {
        if (a_sorted) {
          while (ca < k && b[ca] < sd.lo) ++ca;
          first = ca + 1;
        } else {
          first = segment_by_buckets(b, k, bk, sd.lo);
        }
      }
      if (sd.has_hi) {
        if (z_sorted) {
          while (cz < k && b[cz] < sd.hi) ++cz;
          last = cz + 1;
        } else {
          last = segment_by_buckets(b, k, bk, sd.hi);
        }
      }
      for (R_xlen_t i = next_unpainted(next, first); i < last; i = next_unpainted(next, i)) {
        seg[i] = static_cast<int>(j + 1);
        next[i] = i + 1;
        --unpainted;
      }
    }
  }

  // Points in any order. A point in the segment of the one before it needs
  // no search: it is tested against that segment's sides, kept at hand with
  // its answer (an open side is a limit no missing point passes, so missing
  // points always take the full way). One a little after it gallops forward
  // from there (sorted points move on by a segment or a few); the first is
  // found by halving, and any other through the bucket index, built at the
  // first such point.
  R_xlen_t cur = -1;
  T seg_lo = Half<T>::kNone, seg_hi = Half<T>::kNone;  // an empty range until the first point
  int answer = nomatch;
  bool jumped = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    const T p = v[i];
    if (!(p < seg_lo) && p < seg_hi) {
      o[i] = answer;
      continue;
    }
    if (!Half<T>::present(p)) {
      o[i] = nomatch;
      continue;
    }
    // After a point that took the search (points in random order take it
    // every time), the next one takes it straight away: the tests on the
    // way there would fail in no order a processor can predict.
    if (!jumped && cur >= 0 && (cur == 0 || !(p < b[cur - 1])) && (cur == k || p < b[cur])) {
      // The segment of the point before (at an open side).
    } else if (!jumped && cur >= 0 && cur < k && !(p < b[cur]) && (cur + 1 == k || p < b[cur + 1])) {
      ++cur;
    } else if (!jumped && cur >= 0 && cur + 1 < k && !(p < b[cur]) &&
               p < b[cur + kNear < k ? cur + kNear : k - 1]) {
      cur = segment_after(b, k, cur + 2, p);
    } else if (cur < 0) {
      cur = segment_of(b, k, p);
    } else {
      if (!have_bk) {
        bk = make_buckets(b, k);
        have_bk = true;
      }
      const R_xlen_t was = cur;
      cur = segment_by_buckets(b, k, bk, p);
      jumped = cur != was && cur != was + 1;
    }
    const int at = seg[cur];
    answer = at != 0 ? at : nomatch;
    seg_lo = cur == 0 ? Half<T>::kLowest : b[cur - 1];
    seg_hi = cur == k ? Half<T>::kHighest : b[cur];
    o[i] = answer;
  }
  vmaxset(vmax);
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
