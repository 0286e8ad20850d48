#' kalo: native routines for calendar and time indexing
#'
#' The package exposes its compiled routines through `.Call` only; see the
#' README for the list of routines and their arguments.
#' @keywords internal
"_PACKAGE"
