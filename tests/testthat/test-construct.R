# Calendar indices built from component vectors.

imax <- .Machine$integer.max

test_that("each constructor gives the index of valid components and NA otherwise", {
  cases <- list(
    list("validate_yq", list(c(2020L, 2020L, 2020L, -1L, 10000L, 0L, 9999L, NA, 2020L),
                             c(1L, 0L, 5L, 1L, 1L, 1L, 4L, 1L, NA)),
         c(8080L, NA, NA, NA, NA, 0L, 39999L, NA, NA)),
    list("validate_ym", list(c(2020L, 0L, 9999L, 2020L, 2020L, -1L, 10000L, NA),
                             c(12L, 1L, 12L, 0L, 13L, 1L, 1L, 1L)),
         c(24251L, 0L, 119999L, NA, NA, NA, NA, NA)),
    list("validate_yw", list(c(2020L, 2021L, 2020L, 0L, 0L, 0L, 9999L, 9999L, 2015L, 2020L, NA),
                             c(53L, 53L, 1L, 1L, 52L, 53L, 52L, 53L, 53L, 0L, 1L)),
         c(2661L, NA, 2609L, -102789L, -102738L, NA, 418985L, NA, 2400L, NA, NA)),
    list("validate_yj", list(c(2020L, 2021L, 2020L, 2021L, 0L, 0L, 9999L, 1900L, NA),
                             c(366L, 366L, 0L, 365L, 1L, 366L, 365L, 366L, 1L)),
         c(18627L, NA, NA, 18992L, -719528L, -719163L, 2932896L, NA, NA)),
    list("validate_ymd", list(c(2020L, 2021L, 1900L, 2000L, 0L, 9999L, 1970L, 2021L, 2021L, 2021L, NA),
                              c(2L, 2L, 2L, 2L, 1L, 12L, 1L, 4L, 0L, 13L, 1L),
                              c(29L, 29L, 29L, 29L, 1L, 31L, 1L, 31L, 1L, 1L, 1L)),
         c(18321L, NA, NA, 11016L, -719528L, 2932896L, 0L, NA, NA, NA, NA)),
    list("validate_ywu", list(c(2020L, 9999L, 9999L, 9999L, 0L, 0L, 0L, 2021L, 2020L, NA),
                              c(53L, 52L, 52L, 52L, 1L, 1L, 1L, 53L, 1L, 1L),
                              c(7L, 5L, 6L, 7L, 1L, 0L, 8L, 1L, 1L, 1L)),
         c(18630L, 2932896L, NA, NA, -719526L, NA, NA, NA, 18260L, NA))
  )
  got <- lapply(cases, function(cs) do.call(K, c(list(cs[[1]]), cs[[2]])))
  expect_identical(got, lapply(cases, `[[`, 3))
})

test_that("validate_ymd inverts the date's year, month and day over every valid date", {
  y <- K("d2y", ALL_DATES)
  m <- K("d2m", ALL_DATES) %% 12L + 1L
  d <- K("d2day", ALL_DATES)
  expect_identical(K("validate_ymd", y, m, d), ALL_DATES)
})

test_that("validate_ymd agrees with clock's civil dates over every valid date", {
  skip_if_not_installed("clock")
  ymd <- clock::as_year_month_day(Date(ALL_DATES))
  expect_identical(K("validate_ymd", clock::get_year(ymd), clock::get_month(ymd), clock::get_day(ymd)), ALL_DATES)
})

test_that("validate_ymd rejects every day 29 to 31 that its month lacks", {
  g <- expand.grid(d = 29:31, m = 1:12, y = 0:9999)
  leap <- (g$y %% 4L == 0L & g$y %% 100L != 0L) | g$y %% 400L == 0L
  mlen <- c(31L, 28L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L, 31L)[g$m] + (g$m == 2L & leap)
  r <- K("validate_ymd", g$y, g$m, g$d)
  expect_identical(is.na(r), g$d > mlen)
})

test_that("the other constructors invert their parts over the whole valid range", {
  q <- 0:39999
  expect_identical(K("validate_yq", q %/% 4L, q %% 4L + 1L), q)
  m <- 0:119999
  expect_identical(K("validate_ym", m %/% 12L, m %% 12L + 1L), m)
  w <- WEEK_MIN:WEEK_MAX
  expect_identical(K("validate_yw", K("w2y", w), K("w2week", w)), w)
  expect_identical(K("validate_yj", K("d2y", ALL_DATES), K("day_of_year", ALL_DATES)), ALL_DATES)
  dw <- ALL_DATES[ALL_DATES >= -719526L]
  wk <- K("d2w", dw)
  expect_identical(K("validate_ywu", K("w2y", wk), K("w2week", wk), K("day_of_week", dw)), dw)
  # week counts per year, and week 53 only where the year has it
  y <- 0:9999
  expect_identical(!is.na(K("validate_yw", y, 53L)), K("weeks_in_year", y) == 53L)
  expect_identical(!is.na(K("validate_yj", y, 366L)), K("is_leap_year", y))
})

test_that("constructors against clock's calendars", {
  skip_if_not_installed("clock")
  y <- rep(0:9999, each = 7L)
  u <- rep(1:7, 10000L)
  iso <- clock::iso_year_week_day(y, 1L, u)
  expect_identical(K("validate_ywu", y, 1L, u), as.integer(as.Date(iso)))
  last <- clock::iso_year_week_day(y, "last", u)
  k <- clock::get_week(last)
  expect_identical(K("validate_ywu", y, k, u),
                   ifelse(y == 9999L & u > 5L, NA_integer_, as.integer(as.Date(last))))
})

test_that("constructors recycle their components and take names from the first full-length argument", {
  y <- c(2020L, 2021L, NA, 1900L, 0L, 9999L)
  expect_recycles("validate_yq", list(y, c(1L, 4L, 2L, 5L, 3L, 1L)))
  expect_recycles("validate_ym", list(y, c(12L, 1L, 2L, 0L, 3L, 12L)))
  expect_recycles("validate_yw", list(y, c(53L, 53L, 1L, 52L, 1L, 52L)))
  expect_recycles("validate_yj", list(y, c(366L, 365L, 1L, 60L, 366L, 365L)))
  expect_recycles("validate_ymd", list(y, c(2L, 2L, 12L, 2L, 1L, 12L), c(29L, 28L, 31L, 29L, 1L, 31L)))
  expect_recycles("validate_ywu", list(y, c(53L, 52L, 1L, 1L, 1L, 52L), c(7L, 1L, 3L, 5L, 1L, 6L)))
})

test_that("the names examples: longer argument named, shorter named, second named", {
  expect_identical(K("validate_yq", c(a = 2020L, b = 2021L, c = 2022L), 1L),
                   c(a = 8080L, b = 8084L, c = 8088L))
  expect_identical(K("validate_yq", 2020L, c(a = 1L, b = 2L, c = 3L)), c(a = 8080L, b = 8081L, c = 8082L))
  expect_identical(K("validate_yq", 2020:2021, c(a = 1L, b = 2L)), c(a = 8080L, b = 8085L))
  # a shorter named argument never lends its names
  expect_identical(K("validate_ym", c(x = 2020L), 1:3), c(24240L, 24241L, 24242L))
  expect_null(names(K("validate_ymd", c(a = 2020L, b = 2021L), 1:4, 1L)))
})

test_that("a missing argument of length one makes every element NA, names kept", {
  expect_identical(K("validate_ymd", NA_integer_, 1:3, 1L), rep(NA_integer_, 3))
  expect_identical(K("validate_ymd", c(a = 2020L, b = 2021L), NA, 1L), c(a = NA_integer_, b = NA_integer_))
  expect_identical(K("validate_yq", c(p = 2020L), NA_integer_), c(p = NA_integer_))
})

test_that("empty arguments give an empty result", {
  e <- integer(0)
  expect_identical(K("validate_yq", e, e), e)
  expect_identical(K("validate_yq", e, 1:3), e)
  expect_identical(K("validate_ymd", 2020L, e, 1:5), e)
  expect_identical(K("validate_ywu", 1:4, 1L, e), e)
  named <- stats::setNames(integer(0), character(0))
  expect_identical(K("validate_ym", named, 1:2), named)
})

test_that("constructors take extreme components without overflow", {
  ext <- c(imax, -imax, NA, 0L, -1L, 1L, 9999L, 10000L)
  g <- expand.grid(a = ext, b = ext, c = ext)
  for (f in c("validate_yq", "validate_ym", "validate_yw", "validate_yj")) {
    r <- K(f, g$a, g$b)
    expect_true(all(is.na(r[!(g$a %in% 0:9999)])), info = f)
  }
  for (f in c("validate_ymd", "validate_ywu")) {
    r <- K(f, g$a, g$b, g$c)
    expect_true(all(is.na(r[!(g$a %in% 0:9999) | !(g$b %in% 1:53)])), info = f)
  }
  expect_identical(K("validate_ymd", c(2020L, 2020L), c(1L, 1L), c(imax, -imax)), c(NA_integer_, NA))
  # logical data is integer storage
  expect_identical(K("validate_yq", 2020L, TRUE), 8080L)
})

test_that("wrong argument types are a clean error", {
  expect_error(K("validate_yq", 2020, 1L), "integer")
  expect_error(K("validate_ym", 2020L, "1"), "integer")
  expect_error(K("validate_ymd", 2020L, 1L, 1), "integer")
  expect_error(K("validate_ywu", NULL, 1L, 1L), "integer")
  expect_error(K("validate_yw", list(2020L), 1L), "integer")
})

test_that("constructors survive garbage collection at every allocation", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("validate_ymd", c(a = 2020L, b = 2021L), 2L, 29L)
  b <- K("validate_yq", 2020L, c(x = 1L, y = 5L))
  gctorture(FALSE)
  expect_identical(a, c(a = 18321L, b = NA))
  expect_identical(b, c(x = 8080L, y = NA))
})
