// Index parsers: strpkalo reads texts by format strings, parse by field
// orders. Both share one call frame here and the text engine's rules.
#include <climits>
#include <cstdint>

#include "routines.h"
#include "rvec.h"
#include "text_parse.h"

using namespace kalo;
using text::ParseMode;
using text::Text;

namespace {

// Bound of the counts that size the work buffer (formats, zones, steps), far
// above anything real: each counts for at most 32 bytes, so the buffer's size
// cannot overflow. Larger inputs are an R error.
constexpr size_t kMaxCount = SIZE_MAX / 128;

// Asks the processor to load a string's header and first bytes, kPrefetch
// elements ahead (a hint; no effect where the compiler has no prefetch).
constexpr R_xlen_t kPrefetch = 16;
inline void prefetch_string(SEXP s) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(s);
  __builtin_prefetch(reinterpret_cast<const char*>(s) + 64);
#else
  (void)s;
#endif
}

inline Text text_of(SEXP s) {
  if (s == NA_STRING) return Text{nullptr, 0};
  return Text{R_CHAR(s), static_cast<size_t>(LENGTH(s))};
}

// The call frame of both parsers. The result list holds the index vector
// (not in time-of-day mode), the seconds vector (not in index mode), the zone
// codes (date-time mode) and, in a conversion call that met a failure, the
// position of the first failing element. A trial call (tolerant 0) answers
// NULL at the first failure, or when no element was attempted.
template <bool kOrders>
SEXP parse_call(SEXP x, SEXP patterns, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones, SEXP cutoff,
                bool extended, bool loose = false) {
  need_chr(x, "x");
  need_chr(patterns, kOrders ? "orders" : "formats");
  need_chr(type, "type");
  need_int(tolerant, "tolerant");
  need_chr(locale_names, "locale_names");
  need_chr_or_null(zones, "zones");
  need_int(cutoff, "cutoff");

  // Missing parameters: no type is index mode, no tolerant flag is a
  // conversion call (only an explicit 0 asks for a trial), no cutoff (NA)
  // makes every two-digit year 19xx.
  const char code = scalar_code(type);
  const ParseMode mode = code == 'h' ? ParseMode::kTimeOfDay : code == 't' ? ParseMode::kDateTime : ParseMode::kIndex;
  const bool trial = scalar_int(tolerant) == 0;
  const R_xlen_t n = XLENGTH(x);

  // The element arrays of every character vector are taken first: for an
  // ALTREP vector this expands it now, so that the loop below allocates
  // nothing and cannot leave through an R error while the buffer is held.
  const SEXP* xs = STRING_PTR_RO(x);
  const SEXP* ps = STRING_PTR_RO(patterns);
  const SEXP* ns = STRING_PTR_RO(locale_names);
  const SEXP* zs = zones == R_NilValue ? nullptr : STRING_PTR_RO(zones);

  int nprot = 0;
  SEXP v_index = R_NilValue;
  SEXP v_tod = R_NilValue;
  SEXP v_zone = R_NilValue;
  if (mode != ParseMode::kTimeOfDay) {
    v_index = PROTECT(Rf_allocVector(INTSXP, n));
    ++nprot;
  }
  if (mode != ParseMode::kIndex) {
    v_tod = PROTECT(Rf_allocVector(REALSXP, n));
    ++nprot;
  }
  if (mode == ParseMode::kDateTime) {
    v_zone = PROTECT(Rf_allocVector(INTSXP, n));
    ++nprot;
  }
  copy_names(x, mode == ParseMode::kTimeOfDay ? v_tod : v_index);

  text::ParseSetup setup;
  setup.mode = mode;
  setup.cutoff = scalar_int(cutoff);
  setup.extended = extended;
  setup.loose = extended && loose;
  const R_xlen_t n_names = XLENGTH(locale_names);
  for (int k = 0; k < text::kLocaleNames; ++k)
    setup.names[k] = k < n_names ? text_of(ns[k]) : Text{nullptr, 0};
  text::note_digit_names(setup);

  // One plain buffer, taken after the last R allocation before the loop and
  // freed right after it, holds the zone names, then the orders (as texts)
  // or the formats (compiled into steps).
  const size_t n_pat = static_cast<size_t>(XLENGTH(patterns));
  if (n_pat > kMaxCount) Rf_error("too many %s", kOrders ? "orders" : "formats");
  size_t n_zones = zs == nullptr ? 0 : static_cast<size_t>(XLENGTH(zones));
  if (n_zones > text::kZoneNamesMax) n_zones = text::kZoneNamesMax;
  size_t n_steps = 0;
  if (!kOrders) {
    for (size_t k = 0; k < n_pat; ++k) {
      const size_t need = text::steps_needed(text_of(ps[k]));
      if (need > kMaxCount - n_steps) Rf_error("'formats' are too long");
      n_steps += need;
    }
  }
  const size_t pat_bytes = n_pat * (kOrders ? sizeof(Text) : sizeof(text::Format));
  const size_t zone_bytes = n_zones * sizeof(Text);
  const size_t bytes = zone_bytes + pat_bytes + n_steps * sizeof(text::Step);
  char* buf = bytes > 0 ? static_cast<char*>(R_chk_calloc(bytes, 1)) : nullptr;
  Text* zone_texts = reinterpret_cast<Text*>(buf);
  for (size_t k = 0; k < n_zones; ++k) zone_texts[k] = text_of(zs[k]);
  setup.zones = zone_texts;
  setup.n_zones = n_zones;
  Text* orders = reinterpret_cast<Text*>(buf + zone_bytes);
  text::Format* formats = reinterpret_cast<text::Format*>(buf + zone_bytes);
  if (kOrders) {
    for (size_t k = 0; k < n_pat; ++k) orders[k] = text_of(ps[k]);
  } else {
    text::Step* steps = reinterpret_cast<text::Step*>(buf + zone_bytes + pat_bytes);
    for (size_t k = 0; k < n_pat; ++k) {
      const Text f = text_of(ps[k]);
      formats[k] = text::compile_format(f, steps, extended, setup.loose);
      steps += text::steps_needed(f);
    }
  }

  int* o_index = v_index == R_NilValue ? nullptr : INTEGER(v_index);
  double* o_tod = v_tod == R_NilValue ? nullptr : REAL(v_tod);
  int* o_zone = v_zone == R_NilValue ? nullptr : INTEGER(v_zone);
  R_xlen_t first_fail = 0;
  bool attempted = false;
  bool failed = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    // The strings of a long vector lie scattered in memory and reading them
    // costs more than parsing them: fetch a few elements ahead.
    if (i + kPrefetch < n) prefetch_string(xs[i + kPrefetch]);
    const Text t = text_of(xs[i]);
    // NA, empty, blank and "NA" texts stay NA without counting as attempted.
    // Every element is written here, so the vectors need no filling first.
    text::ParseOut r{NA_INTEGER, NA_REAL, NA_INTEGER};
    if (t.p != nullptr && !text::is_missing_text(t.p, t.n)) {
      attempted = true;
      text::ParseOut got;
      const bool ok = kOrders ? text::parse_by_orders(t, orders, n_pat, setup, &got)
                              : text::parse_by_formats(t, formats, n_pat, setup, &got);
      if (ok) {
        r = got;
      } else if (trial) {
        failed = true;
        break;
      } else if (first_fail == 0) {
        first_fail = i + 1;
      }
    }
    if (o_index) o_index[i] = r.index;
    if (o_tod) o_tod[i] = r.tod;
    if (o_zone) o_zone[i] = r.zone;
  }
  R_chk_free(buf);

  if (trial && (failed || !attempted)) {
    UNPROTECT(nprot);
    return R_NilValue;
  }
  SEXP res = PROTECT(Rf_allocVector(VECSXP, first_fail > 0 ? 4 : 3));
  ++nprot;
  SET_VECTOR_ELT(res, 0, v_index);
  SET_VECTOR_ELT(res, 1, v_tod);
  SET_VECTOR_ELT(res, 2, v_zone);
  if (first_fail > 0)
    SET_VECTOR_ELT(res, 3, first_fail <= INT_MAX ? Rf_ScalarInteger(static_cast<int>(first_fail))
                                                 : Rf_ScalarReal(static_cast<double>(first_fail)));
  UNPROTECT(nprot);
  return res;
}

}  // namespace

extern "C" SEXP strpkalo(SEXP x, SEXP formats, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones,
                         SEXP cutoff) {
  return parse_call<false>(x, formats, type, tolerant, locale_names, zones, cutoff, false);
}

extern "C" SEXP parse(SEXP x, SEXP orders, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones, SEXP cutoff) {
  return parse_call<true>(x, orders, type, tolerant, locale_names, zones, cutoff, false);
}

// The R layer's readers: the same calls with the extended rules of the text
// engine (R's strptime directives, offsets with seconds, a sign before
// minutes or seconds starting an offset).
extern "C" SEXP strpkalo_ext(SEXP x, SEXP formats, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones,
                             SEXP cutoff) {
  return parse_call<false>(x, formats, type, tolerant, locale_names, zones, cutoff, true);
}

extern "C" SEXP parse_ext(SEXP x, SEXP orders, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones,
                          SEXP cutoff) {
  return parse_call<true>(x, orders, type, tolerant, locale_names, zones, cutoff, true);
}

// Formats given by R users: the R layer's reader with R's strptime input
// rules (one or two digits for the numeric fields, any run of blanks for a
// blank, both name lengths).
extern "C" SEXP strpkalo_user(SEXP x, SEXP formats, SEXP type, SEXP tolerant, SEXP locale_names, SEXP zones,
                              SEXP cutoff) {
  return parse_call<false>(x, formats, type, tolerant, locale_names, zones, cutoff, true, true);
}

// The kind each format (orders 0) or order (orders 1) gives under the R
// layer's reading rules, from the engine's own rule: list(kind letters, gap
// codes, the field a gap is about), "" and 0 where there is none. The R
// layer asks this instead of deriving the kind from the pattern's letters.
extern "C" SEXP pattern_kind(SEXP patterns, SEXP orders) {
  need_chr(patterns, "patterns");
  need_int(orders, "orders");
  const bool by_order = scalar_int(orders) == 1;
  const R_xlen_t n = XLENGTH(patterns);
  SEXP kind = PROTECT(Rf_allocVector(STRSXP, n));
  SEXP gap = PROTECT(Rf_allocVector(INTSXP, n));
  SEXP what = PROTECT(Rf_allocVector(STRSXP, n));
  int* g = INTEGER(gap);
  for (R_xlen_t i = 0; i < n; ++i) {
    const Text t = text_of(STRING_ELT(patterns, i));
    text::PatternInfo info;
    if (by_order) {
      info = text::order_info(t);
    } else if (t.p == nullptr || t.n > text::kMaxFormatBytes) {
      info = text::PatternInfo{0, text::kGapBadPattern, 0};
    } else {
      // R_alloc'd room, given back when the call returns.
      const size_t need = text::steps_needed(t);
      text::Step* steps = reinterpret_cast<text::Step*>(R_alloc(need == 0 ? 1 : need, sizeof(text::Step)));
      info = text::format_info(text::compile_format(t, steps, true, true));
    }
    SET_STRING_ELT(kind, i, Rf_mkCharLen(&info.kind, info.kind == 0 ? 0 : 1));
    g[i] = info.gap;
    SET_STRING_ELT(what, i, Rf_mkCharLen(&info.what, info.what == 0 ? 0 : 1));
  }
  SEXP res = PROTECT(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(res, 0, kind);
  SET_VECTOR_ELT(res, 1, gap);
  SET_VECTOR_ELT(res, 2, what);
  UNPROTECT(4);
  return res;
}
