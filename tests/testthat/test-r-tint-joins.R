# Joins with intervals and interval algebra (R/tint_joins.R): against a
# brute-force model over every pair, data.table's foverlaps() and, for the
# algebra of date intervals, the sets of days they hold.

# Random intervals of dates (some with open bounds) or of date-times.
rand_tint <- function(n, kind = "date", open = TRUE) {
  s <- sample(0:80, n, replace = TRUE)
  e <- s + sample(0:15, n, replace = TRUE)
  if (open) {
    s[sample(n, n %/% 10)] <- NA
    e[sample(n, n %/% 10)] <- NA
  }
  if (kind == "date") {
    d0 <- kalo("2024-01-01")
    return(tinterval(d0 + s, d0 + e))
  }
  t0 <- kalo("2024-01-01 00:00", tz = "UTC")
  tinterval(t0 + 3600 * s, t0 + 3600 * e)
}

# Every pair by the rule written out on the bounds.
model_pairs <- function(xs, xe, ts, te, rule) {
  g <- expand.grid(ti = seq_along(ts), xi = seq_along(xs))
  keep <- rule(xs[g$xi], xe[g$xi], ts[g$ti], te[g$ti])
  data.frame(xi = g$xi[keep], ti = g$ti[keep])
}

bounds <- function(x) {
  s <- as.double(unclass(tint_start(x)))
  e <- as.double(unclass(tint_end(x)))
  list(s = ifelse(is.na(s), -Inf, s), e = ifelse(is.na(e), Inf, e))
}

test_that("tint_join() finds every pair, as the brute-force model", {
  set.seed(81)
  closed_rules <- list(
    any = function(a, b, s, e) s <= b & a <= e, within = function(a, b, s, e) s <= a & b <= e,
    start = function(a, b, s, e) s == a, end = function(a, b, s, e) e == b,
    equal = function(a, b, s, e) s == a & e == b)
  open_rules <- closed_rules
  open_rules$any <- function(a, b, s, e) s < b & a < e
  for (kind in c("date", "datetime")) {
    rules <- if (kind == "date") closed_rules else open_rules
    for (rep in 1:3) {
      tb <- rand_tint(60, kind)
      x <- rand_tint(40, kind)
      tbb <- bounds(tb)
      xb <- bounds(x)
      for (type in names(rules)) {
        want <- model_pairs(xb$s, xb$e, tbb$s, tbb$e, rules[[type]])
        got <- tint_join(x, tb, type = type)
        expect_identical(got$xi, want$xi, info = paste(kind, type))
        expect_identical(got$ti, want$ti, info = paste(kind, type))
      }
      p <- tint_start(rand_tint(50, kind, open = FALSE))
      p[3] <- NA
      pv <- as.double(unclass(p))
      hold <- if (kind == "date") function(a, b, s, e) s <= a & a <= e else function(a, b, s, e) s <= a & a < e
      want <- model_pairs(pv, pv, tbb$s, tbb$e, function(a, b, s, e) !is.na(a) & hold(a, b, s, e))
      got <- tint_join(p, tb)
      expect_identical(got$xi, want$xi, info = kind)
      expect_identical(got$ti, want$ti, info = kind)
      # The first interval of each point is tint_match()'s.
      first <- got$ti[!duplicated(got$xi)]
      expect_identical(first, unname(tint_match(p, tb)[unique(got$xi)]))
    }
  }
})

test_that("tint_join() agrees with data.table's foverlaps() on closed intervals", {
  skip_if_not(has_pkg("data.table"))
  set.seed(82)
  tb <- rand_tint(80, open = FALSE)
  x <- rand_tint(60, open = FALSE)
  Y <- data.table::data.table(s = as.integer(unclass(tint_start(tb))), e = as.integer(unclass(tint_end(tb))))
  X <- data.table::data.table(s = as.integer(unclass(tint_start(x))), e = as.integer(unclass(tint_end(x))))
  data.table::setkeyv(Y, c("s", "e"))
  for (type in c("any", "within", "start", "end", "equal")) {
    w <- data.table::foverlaps(X, Y, type = type, which = TRUE, nomatch = NULL)
    # foverlaps() names rows of the keyed (sorted) copy of Y.
    o <- order(as.integer(unclass(tint_start(tb))), as.integer(unclass(tint_end(tb))))
    want <- data.frame(xi = w$xid, ti = o[w$yid])
    want <- want[order(want$xi, want$ti), ]
    got <- tint_join(x, tb, type = type)
    expect_identical(got$xi, want$xi, info = type)
    expect_identical(got$ti, want$ti, info = type)
  }
})

# The days an interval vector of dates holds (open bounds cut to a window).
days_of <- function(x, lo = 19700L, hi = 19900L) {
  b <- bounds(x)
  s <- pmax(b$s, lo)
  e <- pmin(b$e, hi)
  sort(unique(unlist(Map(function(a, z) if (a <= z) seq(a, z) else NULL, s, e))))
}

test_that("union and difference hold the days of the set operations, as sorted lists", {
  set.seed(83)
  for (rep in 1:10) {
    x <- rand_tint(12)
    y <- rand_tint(8)
    u <- tint_union(x, y)
    expect_identical(days_of(u), sort(union(days_of(x), days_of(y))))
    expect_identical(kalo:::tint_unsorted_at(u), 0L)
    # Joined to the end: no two intervals of the union follow each other.
    b <- bounds(u)
    if (length(u) > 1L) expect_true(all(b$s[-1L] > b$e[-length(u)] + 1))
    d <- tint_setdiff(x, y)
    expect_identical(days_of(d), setdiff(days_of(x), days_of(y)))
    expect_identical(kalo:::tint_unsorted_at(d), 0L)
  }
  # Date-times stop before their end: touching intervals join, and the
  # difference keeps the instant where the removed interval ends.
  t0 <- kalo("2024-01-01 00:00", tz = "UTC")
  a <- tinterval(t0 + c(0, 3600), t0 + c(3600, 7200))
  expect_identical(format(tint_union(a)), "2024-01-01 00:00Z -- 2024-01-01 02:00Z")
  expect_identical(format(tint_setdiff(tint_union(a), tinterval(t0 + 600, t0 + 1200))),
                   c("2024-01-01 00:00Z -- 2024-01-01 00:10Z", "2024-01-01 00:20Z -- 2024-01-01 02:00Z"))
  expect_identical(length(tint_setdiff(a, tinterval(t0, NA))), 0L)
  expect_identical(tint_setdiff(tinterval(NA, t0), tinterval(t0 - 60, NA)), tinterval(NA, t0 - 60))
})

test_that("element-wise overlaps, intersections and shifts follow the bounds", {
  set.seed(84)
  for (kind in c("date", "datetime")) {
    x <- rand_tint(50, kind)
    y <- rand_tint(50, kind)
    a <- bounds(x)
    b <- bounds(y)
    over <- if (kind == "date") a$s <= b$e & b$s <= a$e else a$s < b$e & b$s < a$e
    expect_identical(tint_overlaps(x, y), over)
    keep <- which(pmax(a$s, b$s) <= pmin(a$e, b$e))
    i <- tint_pintersect(x[keep], y[keep])
    ib <- bounds(i)
    expect_identical(ib$s, pmax(a$s, b$s)[keep])
    expect_identical(ib$e, pmin(a$e, b$e)[keep])
  }
  q <- tinterval(c(a = "2024-01-31 -- 2024-02-29", b = "2024-03-01 -- ..."))
  expect_identical(format(tint_shift(q, tdiff(1, "month"))), c(a = "2024-02-29 -- 2024-03-29", b = "2024-04-01 --    ...    "))
  expect_identical(tint_shift(q, 2), tinterval(tint_start(q) + 2, tint_end(q) + 2))
  expect_identical(tint_overlaps(q, tinterval("2024-02-29 -- 2024-02-29")), c(a = TRUE, b = FALSE))
  expect_error(tint_pintersect(q, tinterval("2024-01-01 -- 2024-01-02")), "Pair 1 .* shares no time")
  expect_error(tint_overlaps(q, rep(q, 3)[1:3]), "one length")
  expect_error(tint_join(kalo("2024-01"), q), "kalo date vector")
  expect_error(tint_join(kalo("2024-01-01"), q, type = "any"), "`type` applies to intervals")
  expect_error(tint_join(q, q, type = "inside"), "`type` must be one of")
  expect_error(tint_union(q, tinterval(kalo("2024-01"), NA)), "kalo date intervals like `x`")
  expect_error(tint_shift(tinterval(kalo("9999-12-01"), NA), tdiff(1, "month")), "out of the range")
})

test_that("element-wise algebra of date intervals agrees with lubridate's intervals", {
  skip_if_not(has_pkg("lubridate"))
  set.seed(85)
  x <- rand_tint(60, open = FALSE)
  y <- rand_tint(60, open = FALSE)
  # lubridate's intervals hold both ends, as date intervals do.
  li <- function(v) lubridate::interval(as.POSIXct(as.Date(tint_start(v))), as.POSIXct(as.Date(tint_end(v))))
  lx <- li(x)
  ly <- li(y)
  expect_identical(tint_overlaps(x, y), lubridate::int_overlaps(lx, ly))
  both <- lubridate::intersect(lx, ly)
  keep <- which(!is.na(lubridate::int_start(both)))
  i <- tint_pintersect(x[keep], y[keep])
  expect_identical(as.Date(tint_start(i)), as.Date(lubridate::int_start(both[keep])))
  expect_identical(as.Date(tint_end(i)), as.Date(lubridate::int_end(both[keep])))
  s <- lubridate::int_shift(lx, lubridate::days(10))
  expect_identical(as.Date(tint_start(tint_shift(x, 10))), as.Date(lubridate::int_start(s)))
  expect_identical(as.Date(tint_end(tint_shift(x, 10))), as.Date(lubridate::int_end(s)))
})
