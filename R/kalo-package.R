#' kalo: time indices for R
#'
#' Typed vectors of years, quarters, months, ISO weeks, dates, date-times
#' and times of day, backed by compiled routines. The map of the package is
#' on the help page of [kalo()]; a walk through the first hour of work is
#' in [kalo_guide].
#'
#' @name kalo-package
#' @aliases kalo-package
#' @docType package
#' @keywords internal
#' @useDynLib kalo, .registration = TRUE, .fixes = "C_"
#' @importFrom utils str head tail
#' @importFrom stats quantile median
NULL
