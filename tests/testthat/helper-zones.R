# A model of time zones on base R's POSIXlt alone, for the property tests of
# the zone engine: wall-clock seconds and offsets of instants, a zone's
# transitions found by its own scan, and readings of local times.

# Zones with every kind of edge: half- and quarter-hour offsets and shifts
# (Lord Howe's 30-minute daylight saving, Chatham, Kathmandu, St. John's),
# midnight transitions (Havana, Santiago, Asuncion, Gaza), negative daylight
# saving (Dublin, Casablanca), a two-hour shift (Troll), a skipped day (Apia,
# Kiritimati), and many offsets over the century.
model_zones <- c("Australia/Lord_Howe", "Pacific/Chatham", "America/St_Johns", "America/Havana",
                 "America/Santiago", "Africa/Casablanca", "Asia/Gaza", "Antarctica/Troll", "Pacific/Apia",
                 "Asia/Kathmandu", "Europe/Dublin", "Europe/Berlin", "America/New_York", "Europe/London",
                 "Asia/Tehran", "Australia/Adelaide", "America/Sao_Paulo", "Asia/Kolkata", "Europe/Moscow",
                 "America/Caracas", "Pacific/Kiritimati", "Africa/Cairo", "Asia/Manila", "America/Godthab",
                 "Europe/Lisbon", "America/Asuncion", "Asia/Jerusalem", "America/Mexico_City", "Pacific/Norfolk",
                 "Asia/Pyongyang", "Europe/Kiev", "America/Juneau", "Asia/Dhaka", "Pacific/Fiji")

# Local wall-clock seconds (since 1970-01-01 local) of whole-second instants u.
lt_wall <- function(u, tz) {
  lt <- as.POSIXlt(.POSIXct(u, tz = tz))
  as.numeric(as.Date(lt)) * 86400 + lt$hour * 3600 + lt$min * 60 + floor(lt$sec)
}
lt_offset <- function(u, tz) lt_wall(floor(u), tz) - floor(u)

# Transitions of zone tz from year `from` to year `to`: instants and the
# offsets before and after, from a scan of offsets and abbreviations every
# two hours, each change halved down to the second.
lt_transitions <- function(tz, from, to) {
  a <- as.numeric(as.POSIXct(sprintf("%d-01-01", from), tz = "UTC"))
  b <- as.numeric(as.POSIXct(sprintf("%d-01-01", to), tz = "UTC"))
  s <- seq(a, b, by = 7200)
  lt <- as.POSIXlt(.POSIXct(s, tz = tz))
  o <- lt_wall(s, tz) - s
  k <- which(diff(o) != 0 | lt$zone[-1L] != lt$zone[-length(s)])
  lo <- s[k]
  hi <- s[k + 1L]
  key <- function(u) paste(lt_offset(u, tz), as.POSIXlt(.POSIXct(u, tz = tz))$zone)
  before <- key(lo)
  while (any(hi - lo > 1)) {
    mid <- floor((lo + hi) / 2)
    same <- key(mid) == before
    lo[same] <- mid[same]
    hi[!same] <- mid[!same]
  }
  data.frame(at = hi, before = lt_offset(lo, tz), after = lt_offset(hi, tz))
}

# Random whole-second instants dense around the transitions tr (most within
# three hours, some a day away) and m spread between them.
around <- function(tr, per, m = 0L) {
  at <- rep(tr$at, each = per)
  near <- at + round(ifelse(runif(length(at)) < 0.8, runif(length(at), -3, 3) * 3600,
                            runif(length(at), -30, 30) * 3600))
  c(near, if (m && nrow(tr)) round(runif(m, min(tr$at), max(tr$at))))
}

# The instant of local time L by the reading rule, from the model alone:
# the instants that show L (earliest, latest or NA when two), or for a time
# in a gap, L read with the offset before the gap (or NA).
model_read <- function(L, tz, tr, ambiguous = "earliest", nonexistent = "shift") {
  w <- which(abs(tr$at - L) < 2 * 86400)
  offs <- unique(c(lt_offset(L - 2 * 86400, tz), lt_offset(L + 2 * 86400, tz), tr$before[w], tr$after[w]))
  u <- sort(unique(L - offs))
  u <- u[lt_wall(u, tz) == L]
  if (length(u) == 1L) return(u)
  if (length(u) > 1L) return(switch(ambiguous, earliest = u[1L], latest = u[length(u)], NA_real_))
  if (nonexistent == "NA") return(NA_real_)
  g <- w[tr$after[w] > tr$before[w] & tr$at[w] + tr$before[w] <= L & L < tr$at[w] + tr$after[w]]
  L - tr$before[g[1L]]
}
