// Runs of sorted date-times in one block of seconds on a zone's local grid:
// the walk that proposes where calendar periods of blocks of seconds may
// start, shared by the series routines and the zone engine.
#ifndef KALO_BLOCKS_H
#define KALO_BLOCKS_H

#include <cmath>

#include "rvec.h"

namespace kalo {

// Runs of date-times x (seconds) in one block of u_us microseconds of a
// grid: the grid of the raw seconds moved by the offset in force (seconds
// east of UTC; off[0] before at[0], off[j] from at[j - 1] on, the instants
// at sorted). The block of a value is floor(round(1e6 x) / u_us) on the
// moved microseconds, as blocks of seconds are counted when rounding, so
// without offsets a run is exactly a run of one floor. A run also starts at
// every change of offset, at every value a double does not hold to the
// microsecond (beyond 2^52 microseconds, NaN, infinite), and, on a moved
// grid, at every value within 2 microseconds of a block edge, where local
// time computed another way may round into the neighbouring block.
//
// Sorted input is walked with one comparison per element: each block is
// computed once, with the range of raw values sure to lie inside it. Each
// start i (0-based) is handed to emit(i) as it is met, while x[i] is at hand.
template <class Emit>
inline void block_runs(const double* x, R_xlen_t n, double u_us, const double* at, R_xlen_t nat, const int* off,
                       Emit emit) {
  constexpr double kExact = 4503599627370496.0;  // 2^52
  const bool moved = nat > 0 || off[0] != 0;
  const double band = moved ? 2.0 : 0.0;
  R_xlen_t j = 0;
  double next_at = nat > 0 ? at[0] : R_PosInf;
  double o_us = static_cast<double>(off[0]) * 1e6;
  double cur = R_NaN;                   // start of the current block, local microseconds
  double fast_lo = 1.0, fast_hi = 0.0;  // raw microseconds sure to be in it (none yet)
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = x[i];
    const double y = v * 1e6;
    bool start = i == 0;
    if (v >= next_at) {
      while (j < nat && v >= at[j]) ++j;
      next_at = j < nat ? at[j] : R_PosInf;
      o_us = static_cast<double>(off[j]) * 1e6;
      start = true;
    } else if (y >= fast_lo && y <= fast_hi) {
      continue;
    } else if (y >= fast_lo + u_us && y <= fast_hi + u_us && std::fabs(y) < kExact) {
      // Sure to be in the next block, the common step of sorted input.
      cur += u_us;
      fast_lo += u_us;
      fast_hi += u_us;
      emit(i);
      continue;
    }
    if (!(std::fabs(y) < kExact)) {
      start = true;
      cur = R_NaN;
      fast_lo = 1.0;
      fast_hi = 0.0;
    } else {
      const double r = std::round(y) + o_us;
      const double lo = std::floor(r / u_us) * u_us;
      const double hi = lo + u_us;
      if (!(lo == cur)) start = true;
      if (r - lo < band || hi - r <= band) start = true;
      cur = lo;
      fast_lo = lo - o_us + 1.0 + band;
      fast_hi = hi - o_us - 1.0 - band;
    }
    if (start) emit(i);
  }
}


// The block (seconds, 0.000001 ... 86400) in whole microseconds, after the
// checks of the walk's arguments: a table of increasing finite instants `at`
// and one offset more, each within a day.
inline double block_args(SEXP block, SEXP at, SEXP off) {
  need_dbl(at, "at");
  need_int(off, "off");
  const double u_us = std::round(scalar_dbl(block) * 1e6);
  if (!(R_finite(u_us) && u_us >= 1.0 && u_us <= 86400e6))
    Rf_error("'block' must be a number of seconds from 0.000001 to 86400");
  const R_xlen_t nat = XLENGTH(at);
  if (XLENGTH(off) != nat + 1) Rf_error("'off' must hold one offset more than 'at' has instants");
  const double* a = REAL(at);
  const int* o = INTEGER(off);
  for (R_xlen_t j = 0; j < nat; ++j)
    if (!R_finite(a[j]) || (j > 0 && !(a[j] > a[j - 1])))
      Rf_error("'at' must be increasing finite instants");
  for (R_xlen_t j = 0; j <= nat; ++j)
    if (o[j] == NA_INTEGER || o[j] < -86400 || o[j] > 86400) Rf_error("'off' must be offsets within a day, without NA");
  return u_us;
}

}  // namespace kalo

#endif
