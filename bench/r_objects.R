# Cost of the R interface's reading, writing, fields and zones over the bare
# routines they call, and against base R, on 1e6 elements. Prints the best of
# several runs of each and the ratios, all from one run.
# Run by hand: make install && R_LIBS=.lib Rscript bench/r_objects.R
suppressPackageStartupMessages(library(kalo))
source("bench/helpers.R")
best <- function(f, reps = 5L) min(replicate(reps, system.time(f())[["elapsed"]]))

set.seed(1)
n <- 1e6
d <- sample(-25567L:47482L, n, replace = TRUE)          # 1900 ... 2099
kd <- new_kalo(d, "date")
txt <- K("yqmwd2char", d, "d")
loc <- kalo_locale()
t <- as.double(d) * 86400 + round(runif(n, 0, 86400))
zone <- "Europe/Berlin"
kt <- new_kalo(t, "datetime", tz = zone)
pt <- .POSIXct(t, tz = zone)
p <- kalo:::local_parts(t, zone)
ttxt <- format(kt, "%Y-%m-%d %H:%M:%S")

rows <- list(
  # what, interface, bare routines (the floor of the interface), base R
  list("kalo(<dates as text>), detected", function() kalo(txt),
       function() K("strpkalo", txt, "%Y-%m-%d", "d", 0L, loc, NULL, 69L),
       function() as.Date(txt)),
  list("kalo(<text>, format = '%Y-%m-%d')", function() kalo(txt, format = "%Y-%m-%d"),
       function() K("strpkalo", txt, "%Y-%m-%d", "d", 1L, loc, NULL, 69L),
       function() as.Date(txt, "%Y-%m-%d")),
  list("format(<date>)", function() format(kd), function() K("yqmwd2char", d, "d"),
       function() format(.Date(d))),
  list("year_of(<date>)", function() year_of(kd), function() K("d2y", d),
       function() as.POSIXlt(.Date(d))$year + 1900L),
  list("month_of(<date>)", function() month_of(kd), function() K("m2mnth", K("d2m", d)),
       function() as.POSIXlt(.Date(d))$mon + 1L),
  list("hour_of(<datetime in a zone>)", function() hour_of(kt),
       function() K("h2hour", (t + p$offset) %% 86400), function() as.POSIXlt(pt)$hour),
  list("format(<datetime in a zone>)", function() format(kt),
       function() K("t2char", p$date, p$time, p$offset, NULL), function() format(pt, "%Y-%m-%d %H:%M:%S%z")),
  list("kalo(<local date-time text>, tz = zone)", function() kalo(ttxt, tz = zone),
       function() K("strpkalo", ttxt, "%Y-%m-%d %H:%M:%OS", "t", 0L, loc, NULL, 69L),
       function() as.POSIXct(ttxt, tz = zone)),
  list("kalo(<Date>, 'month')", function() kalo(.Date(d), "month"), function() K("d2m", d),
       function() format(.Date(d), "%Y-%m")),
  list("sort(<date>)", function() sort(kd), function() sort(d), function() sort(.Date(d))),
  list("c(<date>, <date>)", function() c(kd, kd), function() c(d, d), function() c(.Date(d), .Date(d)))
)

out <- do.call(rbind, lapply(rows, function(r) {
  ti <- best(r[[2]]); tb <- best(r[[3]]); tr <- best(r[[4]], 3L)
  data.frame(task = r[[1]], interface_s = ti, routines_s = tb, base_s = tr,
             over_routines = round(ti / tb, 2), vs_base = round(ti / tr, 3))
}))
cat(sprintf("R interface on 1e6 elements (%s, %s)\n", R.version.string, format(Sys.Date())))
print(out, row.names = FALSE, digits = 3)
cat("over_routines: interface time / bare routine calls (the layer's cost; the",
    "datetime rows' routines exclude the zone look-up); vs_base: interface time / base R\n")
