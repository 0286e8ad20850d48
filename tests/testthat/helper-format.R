# Helpers of the text-formatting suites.

# Civil calendar by table lookup, independent of the library: the starts of
# the years from the leap rule, then the month starts within the year.
civil <- function(d) {
  yrs <- -1:10000
  leap <- (yrs %% 4L == 0L & yrs %% 100L != 0L) | yrs %% 400L == 0L
  len <- 365L + leap
  jan1 <- DATE_MIN - len[1] + c(0L, cumsum(len)[-length(len)])
  i <- findInterval(d, jan1)
  yday <- d - jan1[i] + 1L
  lp <- leap[i]
  feb29 <- lp & yday == 60L
  cy <- yday - (lp & yday > 60L)  # day of a common year
  starts <- c(0L, 31L, 59L, 90L, 120L, 151L, 181L, 212L, 243L, 273L, 304L, 334L)
  m <- findInterval(cy - 1L, starts)
  dd <- cy - starts[m]
  m[feb29] <- 2L
  dd[feb29] <- 29L
  list(y = yrs[i], m = m, d = dd, yday = yday, wday = (d + 3L) %% 7L + 1L)
}

# Dates that exercise the writers: every date of 1900 ... 2100, the days
# around every turn of the year and the end of every February of 0 ... 9999,
# and a random sample of the whole range.
sample_dates <- function() {
  set.seed(40)
  yrs <- 0:9998
  jan1 <- DATE_MIN + c(0L, cumsum(365L + ((yrs %% 4L == 0L & yrs %% 100L != 0L) | yrs %% 400L == 0L)))
  turns <- as.vector(outer(jan1, c(-1L, 0L, 1L, 58L, 59L, 60L), `+`))
  d <- c(seq.int(-25567L, 47482L), turns, sample(ALL_DATES, 3e4), DATE_MIN, DATE_MAX)
  sort(unique(d[d >= DATE_MIN & d <= DATE_MAX]))
}
