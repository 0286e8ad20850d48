// Every registered .Call routine, by family. Each takes and returns R objects.
#ifndef KALO_ROUTINES_H
#define KALO_ROUTINES_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

extern "C" {

// Year, quarter and month indices (years_quarters_months.cpp)
SEXP validate_y(SEXP);
SEXP is_leap_year(SEXP);
SEXP validate_q(SEXP);
SEXP q2y(SEXP);
SEXP y2q(SEXP);
SEXP q2qrtr(SEXP);
SEXP validate_m(SEXP);
SEXP m2y(SEXP);
SEXP y2m(SEXP);
SEXP m2q(SEXP);
SEXP q2m(SEXP);
SEXP m2mnth(SEXP);

// Week indices (weeks.cpp)
SEXP weeks_in_year(SEXP);
SEXP validate_w(SEXP);
SEXP w2week(SEXP);
SEXP w2y(SEXP);
SEXP y2w(SEXP);
SEXP w2d(SEXP);
SEXP d2w(SEXP);

// Date indices (dates.cpp)
SEXP days_in_quarter(SEXP);
SEXP days_in_month(SEXP);
SEXP validate_d(SEXP);
SEXP day_of_year(SEXP);
SEXP day_of_week(SEXP);
SEXP d2day(SEXP);
SEXP d2y(SEXP);
SEXP y2d(SEXP);
SEXP d2q(SEXP);
SEXP q2d(SEXP);
SEXP d2m(SEXP);
SEXP m2d(SEXP);
SEXP last_day_in_month(SEXP);
SEXP d2jdn(SEXP);
SEXP jdn2d(SEXP);
SEXP easter(SEXP);

// Year fractions (year_fractions.cpp)
SEXP yqm2yf(SEXP, SEXP);
SEXP w2yf(SEXP);
SEXP d2yf(SEXP);

// Floor and ceiling by calendar unit (floor_ceiling.cpp)
SEXP floor_yqm(SEXP, SEXP);
SEXP ceiling_y(SEXP, SEXP);
SEXP ceiling_q(SEXP, SEXP);
SEXP ceiling_m(SEXP, SEXP);
SEXP floor_w(SEXP, SEXP);
SEXP ceiling_w(SEXP, SEXP);
SEXP ceiling_w_ext(SEXP, SEXP);
SEXP floor_d(SEXP, SEXP);
SEXP ceiling_d(SEXP, SEXP);

// Composite index construction (construct.cpp)
SEXP validate_yq(SEXP, SEXP);
SEXP validate_ym(SEXP, SEXP);
SEXP validate_yw(SEXP, SEXP);
SEXP validate_yj(SEXP, SEXP);
SEXP validate_ymd(SEXP, SEXP, SEXP);
SEXP validate_ywu(SEXP, SEXP, SEXP);

// Calendar shifts and weekday rules (calendar_rules.cpp)
SEXP inc_w_by_y(SEXP, SEXP);
SEXP inc_d_by_m(SEXP, SEXP);
SEXP lastdwinmonth(SEXP, SEXP);
SEXP nthdwinmonth(SEXP, SEXP, SEXP);
SEXP nthdwafter(SEXP, SEXP, SEXP);
SEXP nthdwbefore(SEXP, SEXP, SEXP);
SEXP seq_add(SEXP, SEXP, SEXP, SEXP);
SEXP seq_d_by_m(SEXP, SEXP, SEXP);

// Time of day and date-time values (time_of_day.cpp)
SEXP validate_t(SEXP);
SEXP validate_h(SEXP);
SEXP validate_hms(SEXP, SEXP, SEXP);
SEXP plt_ymd2d(SEXP, SEXP, SEXP, SEXP);
SEXP plt_hms2h(SEXP, SEXP, SEXP, SEXP);
SEXP plt_midnightdiff(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP dh2t_aux(SEXP, SEXP, SEXP);
SEXP h2hour(SEXP);
SEXP h2min(SEXP);
SEXP h2sec(SEXP);
SEXP floor_h(SEXP, SEXP);
SEXP ceiling_h(SEXP, SEXP);

// Parsing by field orders (parse.cpp)
SEXP parse(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP parse_ext(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);

// Format-directed parsing (parse.cpp)
SEXP strpkalo(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP strpkalo_ext(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP strpkalo_user(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP pattern_kind(SEXP, SEXP);

// Parsing of time differences and intervals (parse_tdiff.cpp)
SEXP parse_tdiff_yqmwd(SEXP);
SEXP parse_tdiff_t(SEXP);
SEXP parse_tinterval(SEXP, SEXP);

// Default text forms (format_default.cpp)
SEXP yqmwd2char(SEXP, SEXP);
SEXP t2char(SEXP, SEXP, SEXP, SEXP);
SEXP t2char_ext(SEXP, SEXP, SEXP, SEXP);
SEXP h2char(SEXP);

// Format-directed formatting (format.cpp)
SEXP format(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP format_ext(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP format_check(SEXP, SEXP);

// Formatting of time differences and intervals (format_tdiff.cpp)
SEXP tdiff_yqmwd2char(SEXP, SEXP);
SEXP tdiff_t2char(SEXP);
SEXP aux_tdiff(SEXP, SEXP);
SEXP format_tdiff(SEXP, SEXP);
SEXP tinterval2char(SEXP);
SEXP format_tinterval(SEXP, SEXP, SEXP, SEXP);

// Numeric forms of indices (numeric_forms.cpp)
SEXP autoparse_num(SEXP);
SEXP num2q(SEXP);
SEXP num2m(SEXP);
SEXP num2w(SEXP);
SEXP num2d(SEXP);
SEXP q2num(SEXP);
SEXP m2num(SEXP);
SEXP w2num(SEXP);
SEXP d2num(SEXP);

// Resolution, units and ranges (resolution.cpp)
SEXP tlimits(SEXP);
SEXP res_y(SEXP);
SEXP res_q(SEXP);
SEXP res_m(SEXP);
SEXP res_w(SEXP);
SEXP res_d(SEXP);
SEXP res_s(SEXP);
SEXP res_subs(SEXP);
SEXP res_min(SEXP);
SEXP res_h(SEXP);
SEXP tunit(SEXP);
SEXP res_i(SEXP);
SEXP res_step(SEXP);
SEXP range(SEXP, SEXP);

// Ordered set operations and matching (ordered.cpp)
SEXP fi2match(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP is_ordered(SEXP, SEXP);
SEXP is_regular_t(SEXP, SEXP);
SEXP is_regular_th(SEXP, SEXP);
SEXP unique_ord(SEXP);
SEXP intersect_ord(SEXP, SEXP);
SEXP union_ord(SEXP, SEXP);
SEXP setdiff_ord(SEXP, SEXP);
SEXP match_ord(SEXP, SEXP, SEXP);

// Ordered merges (merge.cpp)
SEXP merge_in_ord(SEXP, SEXP);
SEXP merge_out_ord(SEXP, SEXP);

// Time-difference validation and interval operations (intervals.cpp)
SEXP validate_tdiff_y(SEXP);
SEXP validate_tdiff_q(SEXP);
SEXP validate_tdiff_m(SEXP);
SEXP validate_tdiff_w(SEXP);
SEXP validate_tdiff_d(SEXP);
SEXP validate_tdiff_t(SEXP);
SEXP intersect_tint(SEXP, SEXP, SEXP, SEXP);
SEXP match_tint(SEXP, SEXP, SEXP, SEXP);
SEXP in_tint_ord(SEXP, SEXP, SEXP);

// Series verbs: as-of matching, runs and their aggregation (series.cpp)
SEXP asof_ord(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP run_starts(SEXP);
SEXP block_starts(SEXP, SEXP, SEXP, SEXP);
SEXP agg_runs(SEXP, SEXP, SEXP, SEXP);

// Business days (bizdays.cpp)
SEXP bizday_is(SEXP, SEXP, SEXP);
SEXP bizday_add(SEXP, SEXP, SEXP, SEXP);
SEXP bizday_diff(SEXP, SEXP, SEXP, SEXP);
SEXP bizday_nth(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP bizday_adjust(SEXP, SEXP, SEXP, SEXP);
SEXP bizday_count(SEXP, SEXP, SEXP, SEXP, SEXP);

// Summaries over spans (periods.cpp), whole-unit counts (counts.cpp), dates
// from year fractions (year_fractions.cpp)
SEXP agg_spans(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP count_units(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP yf2d(SEXP);

// Series by key: groups, keyed as-of and exact joins (keys.cpp)
SEXP key_groups(SEXP, SEXP);
SEXP asof_key(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP merge_key(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);

// Interval joins and interval-list algebra (interval_joins.cpp)
SEXP tint_pairs(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP tint_reduce(SEXP, SEXP, SEXP);
SEXP tint_diff(SEXP, SEXP, SEXP, SEXP, SEXP);
// Time zones as tables of transitions (zones.cpp)
SEXP zone_local(SEXP, SEXP, SEXP, SEXP);
SEXP zone_abbr(SEXP, SEXP, SEXP);
SEXP zone_utc(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP zone_round(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP round_dates(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP date_weeks(SEXP, SEXP, SEXP);

}  // extern "C"

#endif  // KALO_ROUTINES_H
