# Text forms of time indices: default forms, format strings, printing and
# the locale names.

#' Format time indices as text
#'
#' Without `format`, each kind has its default form: "2024", "2024Q3",
#' "2024-07", "2024-W29", "2024-07-15", "2024-07-15 13:05:09.25+0200"
#' (local time of the zone with its offset; "Z" for UTC) and "13:05:09.25"
#' (one seconds width for the whole vector). A format string uses the
#' directives of R's [strftime()], with month, weekday and AM/PM names from
#' `locale`; [kalo()] reads texts with the same directives (`format =`).
#'
#' @section Directives:
#' \describe{
#'   \item{Year}{`%Y` four digits; `%y` two; `%C` the century, two digits
#'     (20 for 2024); `%G`, `%g` the ISO week-based year.}
#'   \item{Quarter and month}{`%q` 1-4 (kalo's own); `%m` 01-12; `%b` or `%h`
#'     and `%B` the short and full month name.}
#'   \item{Week}{`%V` ISO week 01-53; `%U` week of the year 00-53 with
#'     weeks starting on Sunday, `%W` starting on Monday (days before the
#'     first such day are week 00).}
#'   \item{Day}{`%d` 01-31; `%e` the same padded with a space; `%j` day of
#'     the year 001-366; `%u` weekday 1-7 (Monday 1); `%w` weekday 0-6
#'     (Sunday 0); `%a`, `%A` the short and full weekday name.}
#'   \item{Time of day}{`%H` hour 00-24; `%k` the same padded with a space;
#'     `%I` hour 01-12; `%l` the same padded with a space; `%p` the AM/PM
#'     marker; `%M` minute; `%S` whole seconds; `%OS` seconds with as many
#'     fraction digits as the vector needs, `%OS0` to `%OS6` with that many
#'     (cut, not rounded).}
#'   \item{Instant and zone}{`%s` seconds since 1970-01-01 00:00 UTC (of
#'     the instant for date-times, in any zone; of midnight UTC for dates);
#'     `%z` the UTC offset as +hhmm ("+0000" in UTC, as base R writes it;
#'     the default form writes "Z" there); `%Z` the zone
#'     abbreviation.}
#'   \item{Composites}{`%F` is `%Y-%m-%d`; `%T` is `%H:%M:%S`; `%R` is
#'     `%H:%M`; `%D` is `%m/%d/%y`. `%c`, `%x`, `%X` and `%r` take their
#'     forms of the C locale whatever the session's language, with the
#'     names of `locale`: `%c` is `%a %b %e %H:%M:%S %Y` ("Mon Jul 15
#'     13:05:09 2024"), `%x` is `%m/%d/%y`, `%X` is `%H:%M:%S` and `%r` is
#'     `%I:%M:%S %p`.}
#'   \item{Text}{`%n` newline, `%t` tab, `%%` a percent sign.}
#' }
#' A kind writes only the fields it carries: a year its year and century,
#' a quarter also its quarter, a month also its month; an ISO week its ISO
#' year and week; a date every calendar field and `%s`; a time of day the
#' time fields; a date-time everything. A directive for a field the kind
#' does not carry (`%m` of a week, `%H` of a date) is an error that says
#' what to convert to, as are an unknown directive (`%Q`, `%E`..., `%O`
#' other than `%OS`), `%OS7` to `%OS9` (kalo keeps microseconds) and a
#' format that ends in a lone `%`.
#'
#' In reading, `%U` and `%W` give a date with a year and a weekday (`%u`,
#' `%w`, `%a` or `%A`); `%C` with `%y` gives the year (`"20 24"` by
#' `"%C %y"` is 2024) and alone the year 100 * C; `%s` gives the instant
#' in UTC, whatever else the format reads; `%k` and `%l` read a space and a
#' digit or two digits.
#'
#' @param x A kalo vector.
#' @param format A format string, or NULL for the default form.
#' @param locale Month, weekday and AM/PM names, from [kalo_locale()]; NULL
#'   for the session's `LC_TIME`.
#' @param ... Unused.
#' @return A character vector with the names of `x`; NA where `x` is NA.
#'   Texts with non-ASCII names are marked as UTF-8.
#' @examples
#' d <- kalo("2024-07-15")
#' format(d)
#' format(d, "%A %e %B %Y, week %V")
#' format(d, "%d. %B %Y", locale = kalo_locale(
#'   months = c("Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli",
#'              "August", "September", "Oktober", "November", "Dezember")))
#' format(kalo("2024Q3"), "Q%q %Y")
#' t <- kalo("2024-07-15 13:05:09", tz = "Europe/Berlin")
#' format(t, "%F %T %z|%c|%r|%s")
#' format(d, "week %U (from Sunday), %W (from Monday), weekday %w")
#' try(format(kalo("2024-W29"), "%Y-%m-%d"))
#' @export
format.kalo <- function(x, format = NULL, locale = NULL, ...) {
  kind <- kind_of(x)
  v <- raw_of(x)
  if (is.null(format)) {
    out <- switch(kind,
      datetime = {
        z <- resolve_tz(zone_attr(x))
        p <- local_parts(v, z)
        .Call(C_t2char_ext, p$date, p$time, if (is_utc_name(z)) integer() else p$offset, NULL)
      },
      time = .Call(C_h2char, v),
      .Call(C_yqmwd2char, v, .kind_facts$code[[kind]]))
  } else {
    format <- check_string(format, "format")
    check_directives(format, kind)
    loc <- locale_names(locale)
    out <- switch(kind,
      datetime = {
        z <- resolve_tz(zone_attr(x))
        p <- local_parts(v, z)
        zones <- if (grepl("%Z", format, fixed = TRUE)) tz_abbrevs(v, z)
        .Call(C_format_ext, p$date, p$time, p$offset, zones, "t", format, loc)
      },
      time = .Call(C_format_ext, NULL, v, NULL, NULL, "h", format, loc),
      .Call(C_format_ext, v, NULL, NULL, NULL, .kind_facts$code[[kind]], format, loc))
  }
  names(out) <- names(x)
  out
}

# ---- directives ------------------------------------------------------------------

# Names of the fields behind the engine's field bits, and what to convert to
# for them.
.carry_names <- c("year", "quarter", "month", "day", "ISO week", "time of day", "zone offset",
                  "instant")
# Refuses format strings with an unknown or incomplete directive and, when
# `kind` is given (writing), a directive for a field that kind does not carry.
# One native check per format string (few of them), none per element.
check_directives <- function(format, kind = NULL, call = sys.call(sys.parent())) {
  letter <- if (is.null(kind)) "" else .kind_facts$code[[kind]]
  for (f in format) {
    r <- .Call(C_format_check, f, letter)
    if (r[1L] == 0L) next
    b <- charToRaw(f)
    end <- r[2L] + r[3L] - 1L
    # Whole characters: the bytes of a multi-byte character after "%" too.
    while (end < length(b) && as.integer(b[end + 1L]) %/% 64L == 2L) end <- end + 1L
    d <- rawToChar(b[r[2L]:end])
    Encoding(d) <- Encoding(f)
    msg <- switch(r[1L],
      sprintf('`format` "%s" holds "%s", which is not a directive; see ?format.kalo for the directives ("%%%%" writes a percent sign).',
              f, d),
      sprintf('`format` "%s" ends in an incomplete directive "%s"; write "%%%%" for a percent sign.', f, d),
      sprintf('`format` "%s" asks for %s fraction digits of seconds with "%s"; kalo keeps microseconds, so use "%%OS0" to "%%OS6".',
              f, substring(d, 4L), d),
      {
        fields <- .carry_names[bitwAnd(r[4L], 2L^(0:7)) != 0]
        fix <- switch(kind,
          time = 'a time of day has no date: combine it with a date first (`from_local(date, time, tz)`)',
          date = 'convert first with `kalo(x, "datetime")`, in the zone you want (`tz =`)',
          week = if (fields[1L] == "year") 'use "%G" for the ISO year, or convert first with `kalo(x, "date")`'
                 else 'convert first with `kalo(x, "date")` (the Monday of each week)',
          sprintf('convert first with `kalo(x, "date")` (the first day of each %s)', kind))
        sprintf('A kalo %s carries no %s, so `format` cannot write "%s" (in "%s"); %s.',
                .kind_facts$word[[kind]], fields[1L], d, f, fix)
      })
    kalo_stop(msg, call)
  }
  invisible(format)
}

#' @rdname format.kalo
#' @export
as.character.kalo <- function(x, ...) {
  kind_of(x)
  out <- format(x, ...)
  names(out) <- NULL
  out
}

#' @export
print.kalo <- function(x, ..., max = NULL) {
  cat(kalo_header(x), "\n", sep = "")
  if (length(x)) {
    out <- format(x)
    out[is.na(out)] <- "NA"
    print(out, quote = FALSE, max = max, ...)
  }
  invisible(x)
}

kalo_header <- function(x, call = sys.call(sys.parent())) {
  kind <- kind_of(x, call)
  h <- sprintf("<kalo %s[%d]>", kind, length(x))
  if (kind == "datetime") {
    z <- zone_attr(x)
    h <- paste(h, if (nzchar(z)) z else sprintf("%s (session zone)", resolve_tz(z)))
  }
  h
}

# ---- locale names --------------------------------------------------------------

.locale_cache <- new.env(parent = emptyenv())

#' Month, weekday and AM/PM names for reading and writing texts
#'
#' The 40 names that [kalo()] reads and [format()][format.kalo] writes:
#' 12 abbreviated and 12 full month names, 7 abbreviated and 7 full weekday
#' names (Monday first), and the markers for hours before and after noon.
#' By default they come from the session's `LC_TIME` locale (or from
#' `lc_time`, a locale name such as "de_DE.UTF-8" that the system must
#' have); any of them can be given instead.
#'
#' @param months,months_abb Full and abbreviated month names, 12 each. When
#'   only full names are given, the abbreviations are their first three
#'   characters.
#' @param weekdays,weekdays_abb Full and abbreviated weekday names, 7 each,
#'   Monday first; abbreviations as for months.
#' @param ampm The two markers, such as `c("AM", "PM")`.
#' @param lc_time A locale to take the names from, NULL for the session's,
#'   or "" for the one the environment sets (as for [Sys.setlocale()]).
#' @return A character vector of 40 names of class `kalo_locale`, in UTF-8.
#' @examples
#' kalo_locale()
#' fr <- kalo_locale(months = c("janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet",
#'                              "ao\u00fbt", "septembre", "octobre", "novembre", "d\u00e9cembre"),
#'                   weekdays = c("lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi",
#'                                "dimanche"))
#' format(kalo("2024-08-15"), "%A %e %B %Y", locale = fr)
#' kalo("15 ao\u00fbt 2024", format = "%d %B %Y", locale = fr)
#' @export
kalo_locale <- function(months = NULL, months_abb = NULL, weekdays = NULL, weekdays_abb = NULL,
                        ampm = NULL, lc_time = NULL) {
  cl <- sys.call()
  base <- system_names(lc_time, cl)
  take <- function(v, n, arg, abb_of = NULL) {
    if (is.null(v)) {
      if (!is.null(abb_of)) return(substr(abb_of, 1L, 3L))
      return(NULL)
    }
    if (!is.character(v) || length(v) != n || anyNA(v) || any(!nzchar(v))) {
      kalo_stop(sprintf("`%s` must be %d non-empty names, not %s.", arg, n,
                        if (is.character(v)) sprintf("%d names", length(v)) else describe(v)), cl)
    }
    enc2utf8(v)
  }
  mf <- take(months, 12L, "months")
  ma <- take(months_abb, 12L, "months_abb", mf)
  wf <- take(weekdays, 7L, "weekdays")
  wa <- take(weekdays_abb, 7L, "weekdays_abb", wf)
  ap <- take(ampm, 2L, "ampm")
  out <- base
  if (!is.null(ma)) out[1:12] <- ma
  if (!is.null(mf)) out[13:24] <- mf
  if (!is.null(wa)) out[25:31] <- wa
  if (!is.null(wf)) out[32:38] <- wf
  if (!is.null(ap)) out[39:40] <- ap
  structure(out, class = "kalo_locale")
}

# The names of a locale (the session's by default), kept per locale.
system_names <- function(lc_time = NULL, call = NULL) {
  cur <- Sys.getlocale("LC_TIME")
  want <- if (is.null(lc_time)) cur else check_string(lc_time, "lc_time", call)
  # "" is the locale the environment sets (LANG, LC_ALL), as for
  # Sys.setlocale(); the cache keys are prefixed so that it is a key too.
  key <- paste0("lc:", want)
  hit <- .locale_cache[[key]]
  if (!is.null(hit)) return(hit)
  if (!identical(want, cur)) {
    ok <- suppressWarnings(Sys.setlocale("LC_TIME", want))
    if (!nzchar(ok)) {
      kalo_stop(sprintf("`lc_time` must be a locale this system has (see `locale -a` in a shell); %s is not one.",
                        show_value(want)), call)
    }
    on.exit(Sys.setlocale("LC_TIME", cur), add = TRUE)
  }
  m <- .Date(c(19723, 19754, 19783, 19814, 19844, 19875, 19905, 19936, 19967, 19997, 20028, 20058))
  d <- .Date(19723 + 0:6)  # 2024-01-01 is a Monday
  ap <- format(.POSIXct(c(3600, 46800), tz = "UTC"), "%p")
  if (any(!nzchar(ap))) ap <- c("AM", "PM")
  out <- enc2utf8(c(format(m, "%b"), format(m, "%B"), format(d, "%a"), format(d, "%A"), ap))
  assign(key, out, envir = .locale_cache)
  out
}

# A locale argument as the routines take it: 40 names.
locale_names <- function(locale, call = sys.call(sys.parent())) {
  if (is.null(locale)) return(system_names())
  if (is.character(locale) && length(locale) == 40L && !anyNA(locale)) return(enc2utf8(as.vector(locale)))
  kalo_stop(sprintf("`locale` must be 40 month, weekday and AM/PM names from `kalo_locale()`, not %s.",
                    if (is.character(locale)) sprintf("%d names", length(locale)) else describe(locale)), call)
}

#' @export
print.kalo_locale <- function(x, ...) {
  cat("<kalo_locale>\n")
  cat("months:   ", paste(x[13:24], collapse = " "), "\n")
  cat("          ", paste(x[1:12], collapse = " "), "\n")
  cat("weekdays: ", paste(x[32:38], collapse = " "), "\n")
  cat("          ", paste(x[25:31], collapse = " "), "\n")
  cat("am/pm:    ", paste(x[39:40], collapse = " "), "\n")
  invisible(x)
}
