# Period summaries on 1e6 sorted date-times: open, high, low, close and count
# of 15-minute bars by ord_summary() (one compiled pass) against five
# ord_aggregate() calls and xts' to.period(); whole months between 1e6 pairs
# of dates by count_between() against clock's date_count_between(); the
# financial business-day count against bizdays where it is installed.
# Results are checked equal before timing. Run by hand:
#   R_LIBS=.lib Rscript bench/periods.R
# Each timing is the minimum elapsed time of several runs; ratios are kalo's
# time over the peer's.
suppressPackageStartupMessages({
  library(kalo)
  library(xts)
  library(clock)
})

source("bench/helpers.R")

set.seed(1)
n <- 1e6
t <- sort(as.POSIXct("2024-01-01", tz = "UTC") + runif(n, 0, 3e7))
kt <- kalo(t)
p <- 100 + cumsum(rnorm(n))
ohlc <- c(open = "first", high = "max", low = "min", close = "last")
one <- ord_summary(p, kt, "15 min", ohlc)
five <- lapply(unname(ohlc), function(s) ord_aggregate(p, kt, "15 min", s)$value)
stopifnot(identical(unname(as.list(one[-1])), five))
xp <- xts(p, t)
bars <- to.period(xp, "minutes", k = 15, OHLC = TRUE)
stopifnot(isTRUE(all.equal(unname(as.matrix(one[-1])), unname(coredata(bars)))))
ours <- best_of(ord_summary(p, kt, "15 min", ohlc))
report("OHLC of 15-minute bars", ours,
       list("4 x ord_aggregate()" = best_of(lapply(unname(ohlc), function(s) ord_aggregate(p, kt, "15 min", s))),
            "xts::to.period()" = best_of(to.period(xp, "minutes", k = 15, OHLC = TRUE))))

a <- as.Date("1950-01-01") + sample(0:30000, n, TRUE)
b <- a + sample(-20000:20000, n, TRUE)
ka <- kalo(a)
kb <- kalo(b)
stopifnot(identical(count_between(ka, kb, "month"), date_count_between(a, b, "month")))
report("whole months between dates", best_of(count_between(ka, kb, "month")),
       list("clock::date_count_between()" = best_of(date_count_between(a, b, "month"))))

if (requireNamespace("bizdays", quietly = TRUE)) {
  suppressMessages(bizdays::load_builtin_calendars())
  cal <- bizdays::calendars()[["Brazil/ANBIMA"]]
  hol <- kalo(cal$holidays)
  f <- as.Date("2001-02-01") + sample(0:27000, n, TRUE)
  e <- pmin(pmax(f + sample(-400:400, n, TRUE), as.Date("2001-02-01")), as.Date("2078-11-30"))
  f <- pmin(f, as.Date("2078-11-30"))
  kf <- kalo(f)
  ke <- kalo(e)
  stopifnot(identical(bizdays_count(kf, ke, "financial", holidays = hol), as.integer(bizdays::bizdays(f, e, cal))))
  report("financial business-day count", best_of(bizdays_count(kf, ke, "financial", holidays = hol)),
         list("bizdays::bizdays()" = best_of(bizdays::bizdays(f, e, cal))))
}
