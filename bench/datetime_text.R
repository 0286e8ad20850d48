# Date-time texts: kalo() on 1e6 texts "2024-07-15 13:05:09" in UTC and in a
# local zone, and the bare strpkalo read, against lubridate's ymd_hms and
# fast_strptime in the same run; then the cost of unreadable texts against
# readable ones. Prints each timing and the ratio kalo / peer (below 1 is
# faster) with its target. Run by hand after `make install`:
#   R_LIBS=.lib Rscript bench/datetime_text.R
#
# Times are processor seconds (user + system) of the fastest of several
# rounds; every round runs every expression once, so that load from other
# work on a shared machine falls on all of them alike.
suppressPackageStartupMessages(library(kalo))
Sys.setenv(TZ = "UTC")
source("bench/helpers.R")
cpu <- function(e) {
  t <- system.time(eval(e, globalenv()))
  t[["user.self"]] + t[["sys.self"]]
}

LN <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
        c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
n <- 1e6
set.seed(1)
secs <- sample(0:(60 * 365 * 86400), n, replace = TRUE) + 0  # 1970 ... 2029
dtxt <- format(.POSIXct(secs, tz = "UTC"), "%Y-%m-%d %H:%M:%S")
good <- rep("2024-07-15", n)
bad <- rep(c("2024-07-15", "x"), n / 2)

has_lub <- requireNamespace("lubridate", quietly = TRUE)
# Results agree before anything is timed.
stopifnot(identical(as.numeric(kalo(dtxt, tz = "UTC")), secs))
if (has_lub) {
  # ymd_hms gives NA for the local times that do not exist (spring gaps).
  lb <- suppressWarnings(as.numeric(lubridate::ymd_hms(dtxt, tz = "Europe/Berlin")))
  # At the autumn change it takes the later of the two instants.
  kb <- as.numeric(kalo(dtxt, tz = "Europe/Berlin", ambiguous = "latest"))
  stopifnot(identical(kb[!is.na(lb)], lb[!is.na(lb)]))
}

exprs <- list(
  kalo_utc = quote(kalo(dtxt, tz = "UTC")),
  kalo_berlin = quote(kalo(dtxt, tz = "Europe/Berlin")),
  strpkalo = quote(K("strpkalo", dtxt, "%Y-%m-%d %H:%M:%S", "t", 1L, LN, character(), 69L)),
  readable = quote(kalo(good)),
  unreadable = quote(suppressWarnings(kalo(bad)))
)
if (has_lub) {
  exprs$ymd_hms <- quote(lubridate::ymd_hms(dtxt))
  exprs$ymd_hms_berlin <- quote(suppressWarnings(lubridate::ymd_hms(dtxt, tz = "Europe/Berlin")))
  exprs$fast_strptime <- quote(lubridate::fast_strptime(dtxt, "%Y-%m-%d %H:%M:%S", lt = FALSE))
}
rounds <- 7
times <- matrix(NA_real_, rounds, length(exprs), dimnames = list(NULL, names(exprs)))
for (r in seq_len(rounds)) for (k in names(exprs)) times[r, k] <- cpu(exprs[[k]])
tm <- apply(times, 2, min)

cat(sprintf("%-16s %.3f s\n", names(tm), tm), sep = "")
report <- function(what, a, b, target) {
  if (!all(c(a, b) %in% names(tm))) return(invisible())
  cat(sprintf("%-58s %5.2f  (target <= %s)\n", what, tm[[a]] / tm[[b]], target))
}
cat("\nratios\n")
report("kalo(dtxt, tz = \"UTC\") / ymd_hms(dtxt)", "kalo_utc", "ymd_hms", "0.33")
report("kalo(dtxt, tz = \"UTC\") / fast_strptime(dtxt, fmt)", "kalo_utc", "fast_strptime", "0.5")
report("kalo(dtxt, tz = \"Europe/Berlin\") / ymd_hms(dtxt, tz = ...)", "kalo_berlin", "ymd_hms_berlin", "0.4")
report("strpkalo(dtxt, fmt) / fast_strptime(dtxt, fmt)", "strpkalo", "fast_strptime", "0.45")
report("kalo(): half unreadable / all readable dates", "unreadable", "readable", "3")
