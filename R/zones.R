# Time zones. A date-time holds UTC seconds; its local time comes from the
# offset of its zone at that instant, read from R's time-zone database.
#
# Offsets are found per UTC day, not per element: the offset at the start of
# each day of the data's range (and of the day after it) is read once and
# kept per zone; where a day starts and ends with the same offset, every
# instant of it has that offset. Only the elements of days that hold a
# transition are looked up one by one.

.tz_cache <- new.env(parent = emptyenv())

# Widest span of days held as one dense table (about 550 years); wider data
# is looked up by its distinct days instead.
.tz_dense_max <- 200000

# Longer than any zone name R's database holds (the longest are about 30
# characters).
.tz_name_max <- 100L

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

# Offsets (seconds east of UTC) at the instants v, one by one, through POSIXlt.
# Only used for small vectors: day starts and elements of transition days.
offsets_at <- function(v, tz) {
  if (!length(v)) return(integer())
  lt <- as.POSIXlt(.POSIXct(v, tz = tz))
  d <- kc("plt_ymd2d", lt$year, lt$mon, lt$mday, NULL)
  h <- kc("plt_hms2h", lt$hour, lt$min, as.double(lt$sec), NULL)
  as.integer(round(d * 86400 + h - v))
}

# Zone abbreviations at the instants v, one by one.
abbrevs_at <- function(v, tz) {
  if (!length(v)) return(character())
  format(.POSIXct(v, tz = tz), "%Z")
}

# Offsets (or, with what = "abbr", zone abbreviations) at the starts of the
# UTC days lo ... hi, from the cache of the zone where it covers them.
day_table <- function(tz, lo, hi, what = "off") {
  key <- paste0(tz, "\r", what)
  hit <- .tz_cache[[key]]
  if (!is.null(hit) && hit$lo <= lo && hit$hi >= hi) {
    return(hit$val[seq.int(lo - hit$lo + 1, length.out = hi - lo + 1)])
  }
  if (!is.null(hit) && max(hit$hi, hi) - min(hit$lo, lo) < .tz_dense_max) {
    lo2 <- min(hit$lo, lo)
    hi2 <- max(hit$hi, hi)
  } else {
    lo2 <- lo
    hi2 <- hi
  }
  at <- if (what == "abbr") abbrevs_at else offsets_at
  val <- at(seq(lo2, hi2) * 86400, tz)
  assign(key, list(lo = lo2, hi = hi2, val = val), envir = .tz_cache)
  val[seq.int(lo - lo2 + 1, length.out = hi - lo + 1)]
}

# Offsets (or abbreviations) at the starts of the UTC days days + s, for
# each shift s: a list with one vector per shift. One table of the zone
# serves all shifts when the days span at most .tz_dense_max (or twice their
# number); wider data is looked up by its distinct days instead.
day_offsets <- function(days, tz, what = "off", shifts = 0) {
  r <- kc("range", days, TRUE)
  if (is.na(r[1L])) return(rep(list(rep(if (what == "abbr") NA_character_ else NA_integer_, length(days))),
                               length(shifts)))
  lo <- r[1L] + min(shifts)
  hi <- r[2L] + max(shifts)
  if (hi - lo < max(.tz_dense_max, 2 * length(days))) {
    tab <- day_table(tz, lo, hi, what)
    i <- days - (lo - 1)
    return(lapply(shifts, function(s) tab[i + s]))
  }
  u <- unique(days)
  u <- u[!is.na(u)]
  m <- match(days, u)
  at <- if (what == "abbr") abbrevs_at else offsets_at
  lapply(shifts, function(s) at((u + s) * 86400, tz)[m])
}

# Offsets of the date-times t (UTC seconds) in zone tz: integer seconds east
# of UTC, NA where t is NA.
tz_offsets <- function(t, tz) {
  tz <- resolve_tz(tz)
  if (is_utc_name(tz)) return(`[<-`(integer(length(t)), is.na(t), NA_integer_))
  day <- floor(t / 86400)
  o <- day_offsets(day, tz, shifts = 0:1)
  start <- o[[1L]]
  odd <- which(start != o[[2L]])
  if (length(odd)) start[odd] <- offsets_at(t[odd], tz)
  start
}

# UTC seconds of local wall-clock seconds l in zone tz. Around a transition a
# local time may exist twice (the clocks were set back) or not at all (set
# forward). `ambiguous`: "earliest" or "latest" instant, or "NA".
# `nonexistent`: "shift" reads the time with the offset in force before the
# gap, which moves it forward by the gap's length (02:30 in a one-hour spring
# gap is 03:30 after it); "NA" gives NA.
#
# Offsets are less than a day, so a local time lies within a day of its
# instant: where the offset is the same from the start of the day before to
# the start of the day after next, that offset is the one.
local_to_utc <- function(l, tz, ambiguous = "earliest", nonexistent = "shift") {
  tz <- resolve_tz(tz)
  if (is_utc_name(tz)) return(l)
  day <- floor(l / 86400)
  o <- day_offsets(day, tz, shifts = c(-1, 2))
  o1 <- o[[1L]]
  o2 <- o[[2L]]
  u <- l - o1
  near <- which(o1 != o2)
  if (length(near)) {
    ln <- l[near]
    a <- tz_offsets(ln - 86400, tz)
    b <- tz_offsets(ln + 86400, tz)
    u1 <- ln - a
    u2 <- ln - b
    ok1 <- tz_offsets(u1, tz) == a
    ok2 <- tz_offsets(u2, tz) == b
    both <- ok1 & ok2 & u1 != u2
    res <- u2
    res[ok1] <- u1[ok1]
    if (any(both)) {
      res[both] <- switch(ambiguous, earliest = pmin(u1[both], u2[both]),
                          latest = pmax(u1[both], u2[both]), NA_real_)
    }
    none <- !ok1 & !ok2
    if (any(none)) res[none] <- if (nonexistent == "shift") u1[none] else NA_real_
    u[near] <- res
  }
  u
}

# Zone abbreviations of the date-times t, by the same per-day scheme.
tz_abbrevs <- function(t, tz) {
  tz <- resolve_tz(tz)
  if (is_utc_name(tz)) return(`[<-`(rep("UTC", length(t)), is.na(t), ""))
  day <- floor(t / 86400)
  # A day whose start and end differ in offset or in abbreviation holds a
  # transition (some change only the abbreviation: EWT to EPT in 1945).
  a <- day_offsets(day, tz, "abbr", shifts = 0:1)
  out <- a[[1L]]
  o <- day_offsets(day, tz, shifts = 0:1)
  odd <- which(o[[1L]] != o[[2L]] | a[[1L]] != a[[2L]])
  if (length(odd)) out[odd] <- abbrevs_at(t[odd], tz)
  out[is.na(out)] <- ""
  out
}

# Local date (days) and time of day (seconds) of date-times t in zone tz.
# Near the limits of date-times a zone far from UTC shows a local date
# outside the date limits: that date, and its time of day, are NA.
local_parts <- function(t, tz) {
  off <- tz_offsets(t, tz)
  l <- t + off
  d <- kc("validate_d", as.integer(floor(l / 86400)))
  list(date = d, time = kc("validate_h", l - d * 86400), offset = off)
}

#' Time zones of date-times
#'
#' A kalo date-time holds UTC seconds and shows them in the local time of
#' its zone (attribute `tz`; `""` is the session's zone, as for POSIXct).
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
#' Offsets come from R's time-zone database, found once per day of the
#' data's range and reused, so large vectors are fast.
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
`zone_of<-` <- function(x, value) in_zone(x, value)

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
  as_index(kc("validate_t", local_to_utc(l, tz, ambiguous, nonexistent)), "datetime", tz)
}

# The transitions of zone tz within three days of the instants t: their
# instants `at` (sorted, whole seconds) and the offsets `before` and `after`
# them. A UTC day whose start and end offsets differ holds one; its instant is
# found by halving the day on the whole seconds.
zone_transitions <- function(t, tz) {
  days <- unique(floor(t[!is.na(t)] / 86400))
  days <- sort(unique(c(outer(days, -3:3, `+`))))
  a <- offsets_at(days * 86400, tz)
  b <- offsets_at((days + 1) * 86400, tz)
  k <- which(a != b)
  lo <- days[k] * 86400
  hi <- lo + 86400
  before <- a[k]
  while (any(hi - lo > 1)) {
    mid <- floor((lo + hi) / 2)
    same <- offsets_at(mid, tz) == before
    lo[same] <- mid[same]
    hi[!same] <- mid[!same]
  }
  list(at = hi, before = before, after = b[k])
}
