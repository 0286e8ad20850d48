# The R interface of arithmetic, rounding, rules and resolution on 1e6
# elements: each exported function against the bare .Call chain it wraps
# (the layer may add at most 15%), and the headline cases against lubridate.
# Prints the best time of several runs and the ratios, all from one run.
# Run by hand: make install && R_LIBS=.lib Rscript bench/r_interface.R
suppressPackageStartupMessages(library(kalo))
source("bench/helpers.R")
# Best time of `reps` calls (bench's timer when installed, else system.time
# after a collection, to the millisecond).
best <- function(f, reps = 15) {
  if (requireNamespace("bench", quietly = TRUE)) {
    return(as.numeric(bench::mark(f(), iterations = reps, check = FALSE, filter_gc = TRUE)$min))
  }
  min(vapply(seq_len(reps), function(i) { gc(FALSE); system.time(f())[["elapsed"]] }, 0))
}

set.seed(1)
n <- 1e6
raw <- sample.int(30000L, n, replace = TRUE)
d <- new_kalo(raw, "date")
tsec <- runif(n, 0, 2e9)
t <- new_kalo(tsec, "datetime", tz = "UTC")
m <- new_kalo(K("d2m", raw), "month")
tb <- in_zone(t, "Europe/Berlin")
one_month <- tdiff(1, "month")

pairs <- list(
  "floor_to(d, \"quarter\")" = list(function() floor_to(d, "quarter"),
                                    function() K("q2d", K("floor_yqm", K("d2q", raw), 1L))),
  "ceiling_to(d, \"month\")" = list(function() ceiling_to(d, "month"), function() {
    u <- K("d2m", raw); s <- K("m2d", u) == raw; K("m2d", K("ceiling_m", u + !s, 1L))
  }),
  "floor_to(d, \"week\")" = list(function() floor_to(d, "week"), function() K("w2d", K("floor_w", K("d2w", raw), 1L))),
  "floor_to(t, \"15 min\") UTC" = list(function() floor_to(t, "15 min"), function() K("floor_h", tsec, 900)),
  "floor_to(tb, \"15 min\") Berlin (bare: floor_h only, no zone offsets)" = list(function() floor_to(tb, "15 min"), function() K("floor_h", tsec, 900)),
  "d + tdiff(1, \"month\")" = list(function() d + one_month, function() K("inc_d_by_m", raw, 1L)),
  "d + 7" = list(function() d + 7, function() K("validate_d", raw + 7L)),
  "m - m" = list(function() m - m, function() { v <- unclass(m); attributes(v) <- NULL; K("validate_tdiff_m", v - v) }),
  "month_days(m)" = list(function() month_days(m), function() K("days_in_month", K("d2m", raw))),
  "resolution(d)" = list(function() resolution(d), function() K("res_d", raw))
)
tab <- do.call(rbind, lapply(names(pairs), function(nm) {
  a <- best(pairs[[nm]][[1]])
  b <- best(pairs[[nm]][[2]])
  data.frame(call = nm, kalo_s = a, bare_s = b, ratio_to_bare = round(a / b, 2))
}))
print(tab, row.names = FALSE)

if (requireNamespace("lubridate", quietly = TRUE)) {
  x <- as.Date(raw, origin = "1970-01-01")
  lf <- best(function() lubridate::floor_date(x, "quarter"), reps = 3)
  lm <- best(function() lubridate::`%m+%`(x, months(1)), reps = 3)
  kf <- tab$kalo_s[tab$call == "floor_to(d, \"quarter\")"]
  km <- tab$kalo_s[tab$call == "d + tdiff(1, \"month\")"]
  print(data.frame(call = c("floor_to(d, \"quarter\") vs floor_date(x, \"quarter\")",
                            "d + tdiff(1, \"month\") vs x %m+% months(1)"),
                   kalo_s = c(kf, km), lubridate_s = c(lf, lm), ratio = round(c(kf / lf, km / lm), 3)),
        row.names = FALSE)
}
