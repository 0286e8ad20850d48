#' kalo: time indices for R
#'
#' Typed vectors of years, quarters, months, ISO weeks, dates, date-times
#' and times of day, backed by compiled routines.
#'
#' @section Map of the package:
#' - Converting: [kalo()] (texts, calendar numbers, Date, POSIXct and other
#'   kinds), [new_kalo()] (raw index values).
#' - Building from components: [from_ymd()], [from_yq()], [from_ym()],
#'   [from_yw()], [from_yj()], [from_hms()], [from_local()].
#' - Fields: [year_of()] and the other `*_of()` functions in [fields].
#' - Text: [format.kalo()], [kalo_locale()].
#' - Zones: [zone_of()], [in_zone()], [rezone()].
#'
#' The compiled routines are also callable through `.Call` for package
#' authors; the raw value of an index is `as.integer(x)` or `as.numeric(x)`.
#' @keywords internal
#' @useDynLib kalo, .registration = TRUE, .fixes = "C_"
#' @importFrom utils str head tail
#' @importFrom stats quantile
"_PACKAGE"
