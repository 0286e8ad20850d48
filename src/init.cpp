// Registration of the .Call routines with R. Nothing else happens at load time.
#include "routines.h"

#include <R_ext/Rdynload.h>

// Through void (*)(), the generic function pointer type, as R stores them.
#define CALLDEF(name, n) {#name, reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&name)), n}

static const R_CallMethodDef kCallRoutines[] = {
    // Year, quarter and month indices
    CALLDEF(validate_y, 1),
    CALLDEF(is_leap_year, 1),
    CALLDEF(validate_q, 1),
    CALLDEF(q2y, 1),
    CALLDEF(y2q, 1),
    CALLDEF(q2qrtr, 1),
    CALLDEF(validate_m, 1),
    CALLDEF(m2y, 1),
    CALLDEF(y2m, 1),
    CALLDEF(m2q, 1),
    CALLDEF(q2m, 1),
    CALLDEF(m2mnth, 1),

    // Week indices
    CALLDEF(weeks_in_year, 1),
    CALLDEF(validate_w, 1),
    CALLDEF(w2week, 1),
    CALLDEF(w2y, 1),
    CALLDEF(y2w, 1),
    CALLDEF(w2d, 1),
    CALLDEF(d2w, 1),

    // Date indices
    CALLDEF(days_in_quarter, 1),
    CALLDEF(days_in_month, 1),
    CALLDEF(validate_d, 1),
    CALLDEF(day_of_year, 1),
    CALLDEF(day_of_week, 1),
    CALLDEF(d2day, 1),
    CALLDEF(d2y, 1),
    CALLDEF(y2d, 1),
    CALLDEF(d2q, 1),
    CALLDEF(q2d, 1),
    CALLDEF(d2m, 1),
    CALLDEF(m2d, 1),
    CALLDEF(last_day_in_month, 1),
    CALLDEF(d2jdn, 1),
    CALLDEF(jdn2d, 1),
    CALLDEF(easter, 1),

    // Year fractions
    CALLDEF(yqm2yf, 2),
    CALLDEF(w2yf, 1),
    CALLDEF(d2yf, 1),

    // Floor and ceiling by calendar unit
    CALLDEF(floor_yqm, 2),
    CALLDEF(ceiling_y, 2),
    CALLDEF(ceiling_q, 2),
    CALLDEF(ceiling_m, 2),
    CALLDEF(floor_w, 2),
    CALLDEF(ceiling_w, 2),
    CALLDEF(ceiling_w_ext, 2),
    CALLDEF(floor_d, 2),
    CALLDEF(ceiling_d, 2),

    // Composite index construction
    CALLDEF(validate_yq, 2),
    CALLDEF(validate_ym, 2),
    CALLDEF(validate_yw, 2),
    CALLDEF(validate_yj, 2),
    CALLDEF(validate_ymd, 3),
    CALLDEF(validate_ywu, 3),

    // Calendar shifts and weekday rules
    CALLDEF(inc_w_by_y, 2),
    CALLDEF(inc_d_by_m, 2),
    CALLDEF(lastdwinmonth, 2),
    CALLDEF(nthdwinmonth, 3),
    CALLDEF(nthdwafter, 3),
    CALLDEF(nthdwbefore, 3),
    CALLDEF(seq_add, 4),
    CALLDEF(seq_d_by_m, 3),

    // Time of day and date-time values
    CALLDEF(validate_t, 1),
    CALLDEF(validate_h, 1),
    CALLDEF(validate_hms, 3),
    CALLDEF(plt_ymd2d, 4),
    CALLDEF(plt_hms2h, 4),
    CALLDEF(plt_midnightdiff, 7),
    CALLDEF(dh2t_aux, 3),
    CALLDEF(h2hour, 1),
    CALLDEF(h2min, 1),
    CALLDEF(h2sec, 1),
    CALLDEF(floor_h, 2),
    CALLDEF(ceiling_h, 2),

    // Parsing by field orders
    CALLDEF(parse, 7),
    CALLDEF(parse_ext, 7),

    // Format-directed parsing
    CALLDEF(strpkalo, 7),
    CALLDEF(strpkalo_ext, 7),
    CALLDEF(strpkalo_user, 7),
    CALLDEF(pattern_kind, 2),

    // Parsing of time differences and intervals
    CALLDEF(parse_tdiff_yqmwd, 1),
    CALLDEF(parse_tdiff_t, 1),
    CALLDEF(parse_tinterval, 2),

    // Default text forms
    CALLDEF(yqmwd2char, 2),
    CALLDEF(t2char, 4),
    CALLDEF(t2char_ext, 4),
    CALLDEF(h2char, 1),

    // Format-directed formatting
    CALLDEF(format, 7),
    CALLDEF(format_ext, 7),
    CALLDEF(format_check, 2),

    // Formatting of time differences and intervals
    CALLDEF(tdiff_yqmwd2char, 2),
    CALLDEF(tdiff_t2char, 1),
    CALLDEF(aux_tdiff, 2),
    CALLDEF(format_tdiff, 2),
    CALLDEF(tinterval2char, 1),
    CALLDEF(format_tinterval, 4),

    // Numeric forms of indices
    CALLDEF(autoparse_num, 1),
    CALLDEF(num2q, 1),
    CALLDEF(num2m, 1),
    CALLDEF(num2w, 1),
    CALLDEF(num2d, 1),
    CALLDEF(q2num, 1),
    CALLDEF(m2num, 1),
    CALLDEF(w2num, 1),
    CALLDEF(d2num, 1),

    // Resolution, units and ranges
    CALLDEF(tlimits, 1),
    CALLDEF(res_y, 1),
    CALLDEF(res_q, 1),
    CALLDEF(res_m, 1),
    CALLDEF(res_w, 1),
    CALLDEF(res_d, 1),
    CALLDEF(res_s, 1),
    CALLDEF(res_subs, 1),
    CALLDEF(res_min, 1),
    CALLDEF(res_h, 1),
    CALLDEF(tunit, 1),
    CALLDEF(res_i, 1),
    CALLDEF(res_step, 1),
    CALLDEF(range, 2),

    // Ordered set operations and matching
    CALLDEF(fi2match, 5),
    CALLDEF(is_ordered, 2),
    CALLDEF(is_regular_t, 2),
    CALLDEF(is_regular_th, 2),
    CALLDEF(unique_ord, 1),
    CALLDEF(intersect_ord, 2),
    CALLDEF(union_ord, 2),
    CALLDEF(setdiff_ord, 2),
    CALLDEF(match_ord, 3),

    // Ordered merges
    CALLDEF(merge_in_ord, 2),
    CALLDEF(merge_out_ord, 2),

    // Time-difference validation and interval operations
    CALLDEF(validate_tdiff_y, 1),
    CALLDEF(validate_tdiff_q, 1),
    CALLDEF(validate_tdiff_m, 1),
    CALLDEF(validate_tdiff_w, 1),
    CALLDEF(validate_tdiff_d, 1),
    CALLDEF(validate_tdiff_t, 1),
    CALLDEF(intersect_tint, 4),
    CALLDEF(match_tint, 4),
    CALLDEF(in_tint_ord, 3),

    // Series verbs
    CALLDEF(asof_ord, 5),
    CALLDEF(run_starts, 1),
    CALLDEF(block_starts, 4),
    CALLDEF(agg_runs, 4),

    // Business days
    CALLDEF(bizday_is, 3),
    CALLDEF(bizday_add, 4),
    CALLDEF(bizday_diff, 4),
    CALLDEF(bizday_nth, 5),
    CALLDEF(bizday_adjust, 4),
    CALLDEF(bizday_count, 5),

    // Summaries over spans, whole-unit counts, dates from year fractions
    CALLDEF(agg_spans, 5),
    CALLDEF(count_units, 6),
    CALLDEF(yf2d, 1),

    // Series by key
    CALLDEF(key_groups, 2),
    CALLDEF(asof_key, 10),
    CALLDEF(merge_key, 7),

    // Interval joins
    CALLDEF(tint_pairs, 7),
    CALLDEF(tint_reduce, 3),
    CALLDEF(tint_diff, 5),
    // Time zones
    CALLDEF(zone_local, 4),
    CALLDEF(zone_abbr, 3),
    CALLDEF(zone_utc, 6),
    CALLDEF(zone_round, 8),
    CALLDEF(round_dates, 6),
    CALLDEF(date_weeks, 3),

    {nullptr, nullptr, 0}};

extern "C" void R_init_kalo(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, kCallRoutines, nullptr, nullptr);
  R_useDynamicSymbols(dll, TRUE);
}
