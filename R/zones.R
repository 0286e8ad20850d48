# Time zones. A date-time holds UTC seconds; its local time comes from the
# offset of its zone at that instant, read from R's time-zone database.
#
# A zone is handed to the compiled routines as a table of its transitions:
# their instants `at` (sorted, whole seconds), the offset `off` of each
# segment between them (seconds east of UTC; off[1] before the first) and
# the zone abbreviation `abbr` of each segment. The table is built once per
# zone for the span of the data (with a few days' margin) and kept; a later
# call whose data reach beyond it rebuilds it for both spans together.
#
# Building it reads the zone at the start of every UTC day of the span
# through POSIXlt (every 364th day before 1800, where the database has no
# transitions but a zone's local mean time, and every 28th day after 2100,
# where it has those of a yearly rule, months apart) and finds each change to
# the second by halving the span between samples it lies in.
# After 2100 a zone follows its yearly rule (or none), which repeats with the
# Gregorian calendar every 400 years: beyond 2100-01-01 ... 2500-01-01 the
# transitions are those of that cycle shifted by whole cycles.

.tz_cache <- new.env(parent = emptyenv())

# Days 1800-01-01 and 2100-01-01: the span read day by day.
.tz_daily <- c(-62091, 47482)
# Days between the samples read before 1800.
.tz_early_step <- 364
# The days of the 400-year Gregorian cycle, a whole number of weeks.
.tz_cycle <- 146097
# Days read beyond the data on each side: more than any offset, and enough
# for the local dates next to the data's to have their day starts in the table.
.tz_margin <- 3

# Longer than any zone name R's database holds (the longest are about 30
# characters).
.tz_name_max <- 100L

# Doubles as they are (no copy), other numbers as doubles.
dbl <- function(t) if (is.double(t)) t else as.double(t)

# The table of a zone without transitions.
.utc_table <- list(at = double(), off = 0L, abbr = "UTC")

is_utc_name <- function(tz) tz %in% c("UTC", "GMT", "Etc/UTC", "Etc/GMT", "UCT", "Etc/UCT", "Zulu", "Etc/Zulu",
                                      "GMT0", "Etc/GMT0", "Etc/GMT+0", "Etc/GMT-0", "Universal", "Etc/Universal")

# The zone an empty tz stands for: the session's.
resolve_tz <- function(tz) {
  if (!nzchar(tz)) {
    tz <- Sys.getenv("TZ")
    if (!nzchar(tz)) tz <- system_tz()
  }
  tz
}

# The system's zone when TZ is not set, looked up once (the look-up may ask
# the system's time service, which can be slow or missing).
system_tz <- function() {
  z <- .tz_cache[[".system"]]
  if (is.null(z)) {
    link <- Sys.readlink("/etc/localtime")
    z <- if (!is.na(link) && grepl("zoneinfo/", link, fixed = TRUE)) sub(".*zoneinfo/", "", link) else
      suppressWarnings(Sys.timezone())
    if (length(z) != 1L || is.na(z) || !nzchar(z)) z <- "UTC"
    assign(".system", z, envir = .tz_cache)
  }
  z
}

known_zones <- function() {
  z <- .tz_cache[[".names"]]
  if (is.null(z)) {
    z <- OlsonNames()
    assign(".names", z, envir = .tz_cache)
  }
  z
}

# A zone argument: one string naming a zone of R's database ("" for the
# session's zone).
check_tz <- function(tz, arg = "tz", call = sys.call(sys.parent())) {
  if (is.character(tz) && length(tz) == 1L && !is.na(tz)) {
    check_utf8(tz, arg, call)
    if (!nzchar(tz) || is_utc_name(tz) || tz %in% known_zones()) return(tz)
    # No zone name is near this long; refused before the fuzzy match, whose
    # cost grows with the length of the text.
    if (nchar(tz, "bytes") > .tz_name_max) {
      kalo_stop(sprintf("`%s` must name a time zone, such as \"Europe/Berlin\" or \"UTC\"; got a text of %d characters, longer than any zone name (see `OlsonNames()`).",
                        arg, nchar(tz, "chars")), call)
    }
    dist <- drop(utils::adist(tz, known_zones(), ignore.case = TRUE))
    near <- known_zones()[order(dist)][seq_len(sum(dist <= max(2, nchar(tz) %/% 5)))]
    hint <- if (length(near)) sprintf("Did you mean %s?", paste(dQuote(head(near, 3L), FALSE), collapse = ", ")) else
      "See `OlsonNames()` for the zones R knows."
    kalo_stop(sprintf("`%s` must name a time zone, such as \"Europe/Berlin\" or \"UTC\"; %s is not one.\n%s",
                      arg, show_value(tz), hint), call)
  }
  kalo_stop(sprintf("`%s` must be a single string naming a time zone, not %s.", arg, describe(tz)), call)
}

# Offsets (seconds east of UTC) and abbreviations of zone tz at the instants
# v, one by one, through POSIXlt.
zone_state <- function(v, tz) {
  if (!length(v)) return(list(off = integer(), abbr = character()))
  lt <- as.POSIXlt(.POSIXct(v, tz = tz))
  d <- .Call(C_plt_ymd2d, lt$year, lt$mon, lt$mday, NULL)
  h <- .Call(C_plt_hms2h, lt$hour, lt$min, as.double(lt$sec), NULL)
  abbr <- lt$zone
  if (is.null(abbr)) abbr <- format(.POSIXct(v, tz = tz), "%Z")
  list(off = as.integer(round(d * 86400 + h - v)), abbr = as.character(abbr))
}

# The days at whose starts a zone is read to find its transitions within
# days lo ... hi.
zone_sample_days <- function(lo, hi) {
  a <- max(lo, .tz_daily[1L])
  b <- min(hi, .tz_daily[2L])
  s <- if (a <= b) seq(a, b) else NULL
  if (lo < .tz_daily[1L]) {
    e <- min(hi, .tz_daily[1L] - 1)
    s <- c(seq(lo, e, by = .tz_early_step), e, s)
  }
  if (hi > .tz_daily[2L]) {
    f <- max(lo, .tz_daily[2L] + 1)
    s <- c(s, seq(f, hi, by = 28), hi)
  }
  unique(s)
}

# The table of zone tz over days lo ... hi: read from the database up to the
# end of the first 400-year cycle after 2100, and beyond it the cycle's
# transitions shifted by whole cycles.
zone_build <- function(tz, lo, hi) {
  p0 <- .tz_daily[2L] + 1
  p1 <- p0 + .tz_cycle
  if (hi <= p1) return(zone_read(tz, lo, hi))
  tab <- zone_read(tz, min(lo, p0), p1)
  keep <- tab$at < p1 * 86400
  cyc <- tab$at >= p0 * 86400 & keep
  k <- seq_len(ceiling((hi + 1 - p1) / .tz_cycle))
  at <- c(tab$at[keep], rep(tab$at[cyc], length(k)) + rep(k * (.tz_cycle * 86400), each = sum(cyc)))
  off <- c(tab$off[c(TRUE, keep)], rep(tab$off[-1L][cyc], length(k)))
  abbr <- c(tab$abbr[c(TRUE, keep)], rep(tab$abbr[-1L][cyc], length(k)))
  n <- sum(at <= (hi + 1) * 86400)
  list(lo = tab$lo, hi = hi, at = at[seq_len(n)], off = off[seq_len(n + 1L)], abbr = abbr[seq_len(n + 1L)])
}

# The table of zone tz over days lo ... hi, read from the database: between
# consecutive sampled instants that differ in offset or abbreviation, the
# change is found to the second by halving; where the state found there is
# not yet the state at the later sample, a further change lies between them
# and is found the same way.
zone_read <- function(tz, lo, hi) {
  s <- zone_sample_days(lo, hi) * 86400
  st <- zone_state(s, tz)
  n <- length(s)
  k <- which(st$off[-1L] != st$off[-n] | st$abbr[-1L] != st$abbr[-n])
  a <- s[k]
  b <- s[k + 1L]
  e <- b
  bo <- st$off[k]
  ba <- st$abbr[k]
  eo <- st$off[k + 1L]
  ea <- st$abbr[k + 1L]
  at <- double()
  ao <- integer()
  aa <- character()
  while (length(a)) {
    repeat {
      w <- which(b - a > 1)
      if (!length(w)) break
      mid <- floor((a[w] + b[w]) / 2)
      m <- zone_state(mid, tz)
      same <- m$off == bo[w] & m$abbr == ba[w]
      a[w[same]] <- mid[same]
      b[w[!same]] <- mid[!same]
    }
    t <- zone_state(b, tz)
    at <- c(at, b)
    ao <- c(ao, t$off)
    aa <- c(aa, t$abbr)
    more <- which(t$off != eo | t$abbr != ea)
    a <- b[more]
    b <- e[more]
    e <- e[more]
    bo <- t$off[more]
    ba <- t$abbr[more]
    eo <- eo[more]
    ea <- ea[more]
  }
  o <- order(at)
  list(lo = lo, hi = hi, at = at[o], off = c(st$off[1L], ao[o]), abbr = c(st$abbr[1L], aa[o]))
}

# The table of zone tz (resolved) covering days lo ... hi, from the cache
# when it does.
transition_table <- function(tz, lo, hi) {
  if (is_utc_name(tz)) return(.utc_table)
  hit <- .tz_cache[[tz]]
  if (!is.null(hit)) {
    if (hit$lo <= lo && hit$hi >= hi) return(hit)
    lo <- min(lo, hit$lo)
    hi <- max(hi, hit$hi)
  }
  tab <- zone_build(tz, lo, hi)
  assign(tz, tab, envir = .tz_cache)
  tab
}

# The table of zone tz covering the instants (or local times) t, a margin of
# days on each side.
zone_for <- function(t, tz) {
  if (is_utc_name(tz)) return(.utc_table)
  r <- .Call(C_range, t, TRUE)
  # Only the finite values are read in the zone (NaN makes the range NaN).
  if (anyNA(r) || any(is.infinite(r))) {
    f <- t[is.finite(t)]
    r <- if (length(f)) range(f) else c(0, 0)
  }
  # Local times far outside the date-time limits (which no routine reads
  # into an instant) need no table.
  lim <- kind_limits("date")
  r <- pmin(pmax(floor(r / 86400), lim[1L] - 2), lim[2L] + 2)
  transition_table(tz, r[1L] - .tz_margin, r[2L] + .tz_margin)
}

# Offsets of the date-times t (UTC seconds) in zone tz: integer seconds east
# of UTC, NA where t is NA.
tz_offsets <- function(t, tz) {
  tz <- resolve_tz(tz)
  z <- zone_for(t, tz)
  .Call(C_zone_local, dbl(t), z$at, z$off, "o")
}

# UTC seconds of local wall-clock seconds l in zone tz. Around a transition a
# local time may exist twice (the clocks were set back) or not at all (set
# forward). `ambiguous`: "earliest" or "latest" instant, or "NA".
# `nonexistent`: "shift" reads the time with the offset in force before the
# gap, which moves it forward by the gap's length (02:30 in a one-hour spring
# gap is 03:30 after it); "NA" gives NA. `keep`: offsets (recycled) that a
# time keeps where it is shown with them, whatever the rule (NULL for none).
local_to_utc <- function(l, tz, ambiguous = "earliest", nonexistent = "shift", keep = NULL) {
  tz <- resolve_tz(tz)
  if (is_utc_name(tz)) return(l)
  z <- zone_for(l, tz)
  .Call(C_zone_utc, dbl(l), z$at, z$off, match(ambiguous, c("earliest", "latest", "NA")),
     match(nonexistent, c("shift", "NA")), keep)
}

# Date-times of local dates d (days) and times of day h (seconds) read in
# zone tz by the rules of local_to_utc() (no kept offsets), validated:
# validate_t(local_to_utc(d * 86400 + h, ...)) in one routine, without the
# vector of local seconds. The zone's table covers the dates of d and the day
# after the last (a time of 24:00), a superset of the local seconds' span.
local_dh_to_utc <- function(d, h, tz, ambiguous = "earliest", nonexistent = "shift") {
  tz <- resolve_tz(tz)
  if (is_utc_name(tz)) return(.Call(C_validate_t, d * 86400 + h))
  r <- .Call(C_range, d, TRUE)
  if (anyNA(r)) r <- c(0L, 0L)
  lim <- kind_limits("date")
  r <- pmin(pmax(r + c(0, 1), lim[1L] - 2), lim[2L] + 2)
  z <- transition_table(tz, r[1L] - .tz_margin, r[2L] + .tz_margin)
  .Call(C_zone_utc_dh, d, h, z$at, z$off, match(ambiguous, c("earliest", "latest", "NA")),
        match(nonexistent, c("shift", "NA")))
}

# Zone abbreviations of the date-times t ("" where t is NA).
tz_abbrevs <- function(t, tz) {
  tz <- resolve_tz(tz)
  z <- zone_for(t, tz)
  .Call(C_zone_abbr, dbl(t), z$at, z$abbr)
}

# Local date (days) and time of day (seconds) of date-times t in zone tz,
# and their offsets. Near the limits of date-times a zone far from UTC shows
# a local date outside the date limits: that date, and its time of day, are
# NA.
local_parts <- function(t, tz) {
  tz <- resolve_tz(tz)
  z <- zone_for(t, tz)
  p <- .Call(C_zone_local, dbl(t), z$at, z$off, "a")
  names(p) <- c("date", "time", "offset")
  nm <- names(t)
  if (!is.null(nm)) {
    names(p$date) <- nm
    names(p$time) <- nm
  }
  p
}

# One of the local parts: "d" the date, "h" the time of day, "o" the offset
# (with the names of t).
local_part <- function(t, tz, what) {
  tz <- resolve_tz(tz)
  z <- zone_for(t, tz)
  .Call(C_zone_local, dbl(t), z$at, z$off, what)
}

#' Time zones of date-times
#'
#' A kalo date-time holds UTC seconds and shows them in the local time of
#' its zone (attribute `tzone`; `""` is the session's zone, as for POSIXct).
#' `zone_of()` gives the zone; `in_zone()` (or `zone_of(x) <- tz`) shows the
#' same instants in another zone; `rezone()` keeps the local wall-clock
#' times and reads them in another zone, which changes the instants.
#'
#' Wall-clock times are read in a zone by this rule: a time that exists
#' once is that instant; one that exists twice (the hour after the clocks
#' are set back) is the earlier instant by default (`ambiguous = "latest"`
#' for the later one, `"NA"` for NA); one that does not exist (inside the
#' gap when the clocks are set forward) is read with the offset in force
#' before the gap, which moves it forward by the gap's length (02:30 in a
#' one-hour gap is 03:30), or is NA with `nonexistent = "NA"`.
#'
#' Offsets come from R's time-zone database: each zone's transitions over
#' the span of the data are found once and kept for the session, and every
#' zone-aware operation (fields, printing, reading, shifts, rounding) reads
#' them in compiled code, so large vectors are fast.
#'
#' Date-times reach from 0000-01-01 15:00 UTC to 9999-12-31 09:00 UTC, so
#' that in any offset within 15 hours of UTC their local dates are dates
#' kalo holds. Manila's local mean time before 1845, 15:56 behind UTC, is the
#' one offset in the database beyond that: in "Asia/Manila" the first 56
#' minutes of date-times fall on a local date before 0000-01-01, and their
#' local fields and texts are NA.
#'
#' @param x A kalo date-time vector.
#' @param tz A time zone name, such as "Europe/Berlin" or "UTC"; see
#'   [OlsonNames()]. `""` is the session's zone.
#' @param ambiguous,nonexistent The rule for wall-clock times that exist
#'   twice or not at all (see Details).
#' @param value The new zone.
#' @return `zone_of()` a string; the others a kalo date-time vector.
#' @examples
#' x <- kalo("2024-07-15 13:05:09+0200", tz = "Europe/Berlin")
#' x
#' zone_of(x)
#' in_zone(x, "America/New_York")   # the same instant
#' rezone(x, "UTC")                 # the same wall-clock time
#' # 02:30 does not exist in Berlin on 2024-03-31
#' rezone(kalo("2024-03-31 02:30", tz = "UTC"), "Europe/Berlin")
#' @export
zone_of <- function(x) {
  x <- need_kind(x, "datetime")
  zone_attr(x)
}

#' @rdname zone_of
#' @export
`zone_of<-` <- function(x, value) {
  # A malformed x is an error of this call, not of in_zone()'s.
  if (is_kalo(x)) kind_of(x)
  in_zone(x, value)
}

#' @rdname zone_of
#' @export
in_zone <- function(x, tz = "") {
  x <- need_kind(x, "datetime")
  zone_attr(x) <- check_tz(tz)
  x
}

#' @rdname zone_of
#' @export
rezone <- function(x, tz = "", ambiguous = c("earliest", "latest", "NA"),
                     nonexistent = c("shift", "NA")) {
  x <- need_kind(x, "datetime")
  tz <- check_tz(tz)
  ambiguous <- match_choice(ambiguous)
  nonexistent <- match_choice(nonexistent)
  v <- raw_of(x)
  l <- v + tz_offsets(v, zone_attr(x))
  as_index(.Call(C_validate_t, local_to_utc(l, tz, ambiguous, nonexistent)), "datetime", tz)
}
