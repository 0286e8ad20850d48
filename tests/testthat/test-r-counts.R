# Whole units between dates and date-times: a table of the month-end and
# leap-day cases, the defining property of a count, and clock and lubridate
# on random pairs.

test_that("month ends and leap days by both clamping rules", {
  cases <- data.frame(
    from = c("2024-01-31", "2024-01-31", "2024-01-31", "2024-01-31", "2024-02-29", "2024-02-29", "2024-02-29",
             "2024-03-31", "2024-03-31", "2023-05-15", "2024-05-15", "2024-01-01"),
    to = c("2024-02-29", "2024-03-01", "2024-03-30", "2024-03-31", "2025-02-28", "2025-03-01", "2028-02-29",
           "2024-02-29", "2024-01-31", "2024-05-14", "2023-05-16", "2024-12-31"),
    unit = c("month", "month", "month", "month", "year", "year", "year",
             "month", "month", "year", "year", "quarter"),
    plain = c(0L, 1L, 1L, 2L, 0L, 1L, 4L, -1L, -2L, 0L, 0L, 3L),
    clamped = c(1L, 1L, 1L, 2L, 1L, 1L, 4L, -1L, -2L, 0L, 0L, 3L),
    stringsAsFactors = FALSE
  )
  got <- t(vapply(seq_len(nrow(cases)), function(i) {
    c(count_between(kalo(cases$from[i]), kalo(cases$to[i]), cases$unit[i]),
      count_between(kalo(cases$from[i]), kalo(cases$to[i]), cases$unit[i], clamp = TRUE))
  }, integer(2)))
  expect_identical(got, unname(as.matrix(cases[c("plain", "clamped")])))
})

test_that("counts run toward zero and never pass `to`", {
  set.seed(11)
  from <- kalo("1900-01-01") + sample(0:70000, 3000, TRUE)
  to <- from + sample(-2000:2000, 3000, TRUE)
  for (u in c("year", "quarter", "month")) {
    per <- c(year = 12L, quarter = 3L, month = 1L)[[u]]
    k <- count_between(from, to, u, clamp = TRUE)
    fwd <- to >= from
    # Clamped arithmetic: from + k units is at or before `to`, from + (k + 1)
    # units after it (mirrored backward).
    at <- from + tdiff(k * per, "month")
    beyond <- from + tdiff((k + ifelse(fwd, 1L, -1L)) * per, "month")
    expect_true(all(ifelse(fwd, at <= to & beyond > to, at >= to & beyond < to)), info = u)
  }
  expect_identical(count_between(from, to, "day"), as.integer(to - from))
  expect_identical(count_between(from, to, "week"), as.integer(trunc(as.integer(to - from) / 7)))
  expect_identical(count_between(from, to, "2 weeks"), as.integer(trunc(as.integer(to - from) / 14)))
})

test_that("counts agree with clock on random pairs of dates and date-times", {
  skip_if_not(has_pkg("clock"), "clock not installed")
  set.seed(3)
  n <- 5000
  a <- as.Date("1990-01-01") + sample(0:15000, n, TRUE)
  b <- a + sample(-3000:3000, n, TRUE)
  # Many month ends, where the rules differ.
  e <- sample(n, 1500)
  a[e] <- as.Date(format(a[e], "%Y-%m-01")) - 1
  e <- sample(n, 1500)
  b[e] <- as.Date(format(b[e], "%Y-%m-01")) - 1
  for (u in c("year", "month", "week", "day")) {
    expect_identical(count_between(kalo(a), kalo(b), u), clock::date_count_between(a, b, u), info = u)
  }
  # clock floors negative quarters; the months it counts are the same.
  expect_identical(count_between(kalo(a), kalo(b), "quarter"),
                   as.integer(trunc(clock::date_count_between(a, b, "month") / 3)))
  for (tz in c("UTC", "America/New_York", "Australia/Lord_Howe")) {
    s <- as.POSIXct("1990-01-01", tz = tz) + round(runif(n, 0, 1e9))
    t <- s + round(runif(n, -3e8, 3e8))
    e <- sample(n, 1500)
    t[e] <- s[e] + round(runif(1500, -400, 400)) * 86400
    for (u in c("year", "month", "week", "day", "hour", "minute", "second")) {
      got <- count_between(kalo(s), kalo(t), u)
      want <- clock::date_count_between(s, t, u)
      expect_true(all(got == want), info = paste(tz, u))
    }
  }
})

test_that("long run: counts agree with clock on many pairs and zones", {
  skip_unless_full()
  skip_if_not(has_pkg("clock"), "clock not installed")
  set.seed(30)
  n <- 200000
  a <- as.Date("1700-01-01") + sample(0:180000, n, TRUE)
  b <- a + sample(-20000:20000, n, TRUE)
  e <- sample(n, n / 4)
  a[e] <- as.Date(format(a[e], "%Y-%m-01")) - 1
  for (u in c("year", "month", "week", "day")) {
    expect_identical(count_between(kalo(a), kalo(b), u), clock::date_count_between(a, b, u), info = u)
  }
  # Zones whose rules clock's own zone database and the system's agree on
  # (they differ for late changes, such as Chile's in September 2022).
  for (tz in c("Europe/London", "Australia/Adelaide", "Asia/Kolkata", "Pacific/Chatham")) {
    s <- as.POSIXct("1970-01-01", tz = tz) + round(runif(n / 4, 0, 2e9))
    t <- s + round(runif(n / 4, -1e9, 1e9))
    e <- sample(n / 4, n / 10)
    t[e] <- s[e] + round(runif(n / 10, -800, 800)) * 86400
    for (u in c("year", "month", "day", "hour", "second")) {
      expect_true(all(count_between(kalo(s), kalo(t), u) == clock::date_count_between(s, t, u)), info = paste(tz, u))
    }
  }
})

test_that("clamped counts agree with lubridate's period division", {
  skip_if_not(has_pkg("lubridate"), "lubridate not installed")
  set.seed(4)
  a <- as.Date("1990-01-01") + sample(0:15000, 4000, TRUE)
  b <- a + sample(-3000:3000, 4000, TRUE)
  e <- sample(4000, 1500)
  a[e] <- as.Date(format(a[e], "%Y-%m-01")) - 1
  iv <- lubridate::interval(a, b)
  expect_identical(count_between(kalo(a), kalo(b), "month", clamp = TRUE), as.integer(iv %/% lubridate::period(1, "months")))
  expect_identical(count_between(kalo(a), kalo(b), "year", clamp = TRUE), as.integer(iv %/% lubridate::period(1, "years")))
})

test_that("count arguments are checked and names kept", {
  d <- kalo(c(a = "2024-01-15", b = "2024-03-20"))
  expect_identical(count_between(d, kalo("2025-01-15"), "month"), c(a = 12L, b = 9L))
  expect_identical(count_between(as.Date("2024-01-15"), as.Date("2024-03-20"), "month"), 2L)
  expect_identical(count_between(d, NA_integer_ + kalo("2024-01-01"), "day"), c(a = NA_integer_, b = NA_integer_))
  t <- kalo("2024-07-15 09:00:00.5", tz = "UTC")
  expect_identical(count_between(t, t + c(1.4, 59.6), "second"), c(1, 59))
  expect_error(count_between(d, kalo("2024-01-15 10:00", tz = "UTC"), "day"), "must be of one kind")
  expect_identical(count_between(kalo("2023-11"), kalo(c("2024-10", "2024-11")), "year"), c(0L, 1L))
  expect_identical(count_between(kalo("2024Q1"), kalo("2025Q3"), "quarter"), 6L)
  expect_identical(count_between(kalo("2024-W01"), kalo("2024-W10"), "week"), 9L)
  expect_error(count_between(kalo("2024-07"), kalo("2024"), "month"), "must be of one kind")
  expect_error(count_between(d, d, "hour"), "A date has no hours")
  expect_error(count_between(d, d[c(1, 2, 1)], "day"), "`from` and `to` must have one length, or one of them length 1; they have lengths 2 and 3")
  expect_error(count_between(d, d, "fortnight"), "`unit` must be a unit")
  expect_error(count_between(d, d, "month", clamp = NA), "`clamp` must be TRUE or FALSE")
  expect_error(count_between(kalo("10:00"), kalo("11:00"), "hour"), "kalo year, quarter, month, week, date or datetime")
})

test_that("the count routine survives gctorture", {
  res <- under_gctorture(K("count_units", c(a = 19753L, b = 19753L), 0, 19782L, 0, "m", TRUE))
  expect_identical(res, c(a = 1L, b = 1L))
})
