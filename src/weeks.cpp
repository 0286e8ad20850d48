// Week indices: ISO 8601 weeks numbered consecutively from Monday 1969-12-29.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

extern "C" SEXP validate_w(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kWeekMin, cal::kWeekMax) ? v : kNaInt; });
}
extern "C" SEXP weeks_in_year(SEXP x) {
  return map_int_na(x, [](int v) { return cal::iso_weeks(v); });
}
extern "C" SEXP y2w(SEXP x) {
  return map_int(x, [](int v) {
    return cal::in_range(v, cal::kYearMin, cal::kYearMax) ? cal::iso_week1(v) : kNaInt;
  });
}
extern "C" SEXP w2y(SEXP x) {
  return map_int_na(x, [](int v) { return cal::iso_year(v); });
}
// The ISO calendar repeats every 400 years, which are 20871 weeks exactly:
// the week numbers of the 400 ISO years of one cycle, in order from week 1 of
// year 0, give the week number of every valid week by its distance from that
// week modulo 20871. One division by a constant and one byte load take the
// place of a date conversion. Indices outside the valid range take
// cal::iso_week itself.
namespace {
constexpr uint32_t kCycleWeeks = 20871;
struct CycleWeeks {
  unsigned char week[kCycleWeeks];  // ISO week number, 1 ... 53
  uint32_t filled;
};
constexpr CycleWeeks cycle_weeks() {
  CycleWeeks t{};
  for (int y = 0; y < 400; ++y) {
    for (int k = 1; k <= cal::iso_weeks(y); ++k) t.week[t.filled++] = static_cast<unsigned char>(k);
  }
  return t;
}
constexpr CycleWeeks kCycle = cycle_weeks();
static_assert(kCycle.filled == kCycleWeeks && cal::iso_week1(400) - cal::kWeekMin == static_cast<int>(kCycleWeeks),
              "400 ISO years are 20871 weeks");
}  // namespace

extern "C" SEXP w2week(SEXP x) {
  return map_int_na(x, [](int v) {
    return cal::in_range(v, cal::kWeekMin, cal::kWeekMax)
               ? kCycle.week[static_cast<uint32_t>(v - cal::kWeekMin) % kCycleWeeks]
               : cal::iso_week(v);
  });
}
extern "C" SEXP w2d(SEXP x) {
  return map_int_na(x, [](int v) { return cal::week_monday(v); });
}
// Dates before the Monday of 0000-W01 belong to a week of year -1.
extern "C" SEXP d2w(SEXP x) {
  return map_int(x, [](int v) { return v < cal::kDateWeekMin ? kNaInt : cal::d2w(v); });
}
