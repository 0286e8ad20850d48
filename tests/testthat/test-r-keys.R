# Series verbs by key (R/keys.R and the `by`, `sorted`, `from`, `to`,
# `maxgap`, `rollends` and `mult` arguments): against data.table's keyed
# joins, zoo's fill limit, and base-R models that apply the unkeyed verbs to
# each key in turn.

# Random rows sorted by key and then by time: integer keys from 1 to nk,
# date-times on a coarse grid of seconds so that equal times repeat.
keyed_rows <- function(n, nk, span = 600, seed) {
  set.seed(seed)
  key <- sample(nk, n, replace = TRUE)
  time <- round(runif(n, 0, span)) * 10
  o <- order(key, time)
  list(key = key[o], time = kalo(.POSIXct(1.7e9 + time[o], tz = "UTC")), raw = 1.7e9 + time[o])
}

# The unkeyed verb applied to each key: the reference for the keyed ones.
per_key_match <- function(a, b, ...) {
  out <- rep(NA_integer_, length(a$key))
  for (k in unique(a$key)) {  # over keys, in the model only
    i <- which(a$key == k)
    j <- which(b$key == k)
    if (length(j)) out[i] <- j[ord_match(a$time[i], b$time[j], ...)]
  }
  out
}

# data.table's own syntax works only in code it knows to be aware of it:
# these run with the global environment as their enclosure.
# Exact matches of repeated times: kalo's backward roll takes the last copy,
# its forward roll the first.
dt_roll <- eval(quote(function(X, Y, roll, rollends = NULL) {
  mult <- if (isTRUE(roll) || roll > 0) "last" else "first"
  if (is.null(rollends)) Y[X, on = c("id", "t"), roll = roll, mult = mult]$yi else
    Y[X, on = c("id", "t"), roll = roll, rollends = rollends, mult = mult]$yi
}), globalenv())
dt_grouped <- eval(quote(function(DT) {
  DT[, list(s = sum(v), m = max(v, na.rm = TRUE), c = .N, first = v[1L]), by = c("id", "f")]
}), globalenv())

test_that("as-of joins by key agree with data.table's keyed rolling joins", {
  skip_if_not(has_pkg("data.table"))
  # A finite roll is the tolerance, which also bounds the rolled ends.
  cases <- expand.grid(seed = 1:3, ends = c("none", "FF", "TT", "TF", "FT"), dir = c("backward", "forward"),
                       tol = c(Inf, 25), stringsAsFactors = FALSE)
  for (r in seq_len(nrow(cases))) {
    cs <- as.list(cases[r, ])
    a <- keyed_rows(300, 7, seed = cs$seed)
    b <- keyed_rows(200, 6, seed = cs$seed + 100)
    X <- data.table::data.table(id = a$key, t = a$raw)
    Y <- data.table::data.table(id = b$key, t = b$raw, yi = seq_along(b$raw))
    roll <- if (cs$dir == "backward") TRUE else -Inf
    if (is.finite(cs$tol)) roll <- if (cs$dir == "backward") cs$tol else -cs$tol
    ends <- switch(cs$ends, none = NULL, FF = c(FALSE, FALSE), TT = c(TRUE, TRUE), TF = c(TRUE, FALSE),
                   FT = c(FALSE, TRUE))
    want <- dt_roll(X, Y, roll, ends)
    got <- ord_match(a$time, b$time, roll = cs$dir, tolerance = if (is.finite(cs$tol)) cs$tol, by = list(a$key, b$key),
                     rollends = ends)
    expect_identical(got, want, info = paste(cs, collapse = " "))
  }
  # Texts and two key columns are keys too.
  a <- keyed_rows(400, 5, seed = 9)
  b <- keyed_rows(300, 5, seed = 10)
  X <- data.table::data.table(id = letters[a$key], g = a$key %% 2L, t = a$raw)
  Y <- data.table::data.table(id = letters[b$key], g = b$key %% 2L, t = b$raw, yi = seq_along(b$raw))
  expect_identical(ord_match(a$time, b$time, roll = "backward", tolerance = 25, by = list(letters[a$key], letters[b$key])),
                   dt_roll(X, Y, 25))
  expect_identical(ord_match(a$time, b$time, roll = "backward",
                             by = list(data.frame(id = letters[a$key], g = a$key %% 2L),
                                       list(letters[b$key], b$key %% 2L))),
                   per_key_match(list(key = paste(a$key %% 2L, a$key), time = a$time),
                                 list(key = paste(b$key %% 2L, b$key), time = b$time), roll = "backward"))
})

test_that("keyed joins are the unkeyed joins of each key", {
  a <- keyed_rows(250, 9, seed = 21)
  b <- keyed_rows(250, 8, seed = 22)
  by <- list(a$key, b$key)
  for (roll in c("backward", "forward", "nearest")) {
    for (tol in list(NULL, 30)) {
      expect_identical(ord_match(a$time, b$time, roll = roll, tolerance = tol, by = by),
                       per_key_match(a, b, roll = roll, tolerance = tol), info = roll)
    }
  }
  expect_identical(ord_match(a$time, b$time, by = by), per_key_match(a, b))
  # The last copy of an exact match is the backward match within no distance.
  expect_identical(ord_match(a$time, b$time, by = by, mult = "last"),
                   per_key_match(a, b, roll = "backward", tolerance = 0))
  # Keys as factors (one set of levels: their order; else their labels) and doubles.
  fa <- factor(a$key, levels = 1:9)
  fb <- factor(b$key, levels = 1:9)
  expect_identical(ord_match(a$time, b$time, roll = "backward", by = list(fa, fb)),
                   per_key_match(a, b, roll = "backward"))
  expect_identical(ord_match(a$time, b$time, roll = "backward", by = list(as.double(a$key), b$key)),
                   per_key_match(a, b, roll = "backward"))
  # Dates as keys, a date index as times.
  d <- kalo("2024-01-01") + 0:5
  expect_identical(ord_match(d, d[c(1, 3, 5)], roll = "backward", by = list(kalo(rep(c("2024-01-01", "2024-02-01"), 3))[c(1, 3, 5, 2, 4, 6)], kalo(c("2024-01-01", "2024-01-01", "2024-02-01")))),
                   c(1L, 1L, 2L, NA, 3L, 3L))
})

test_that("a text is one key whatever its declared encoding", {
  x <- kalo(c("2024-01-01", "2024-01-02", "2024-01-03"))
  u <- c("caf\u00e9", "caf\u00e9", "zeta")
  l <- iconv(u, "UTF-8", "latin1")
  expect_identical(Encoding(l[1]), "latin1")
  expect_identical(ord_match(x, x, by = list(u, l)), 1:3)
  expect_identical(ord_match(x, x, roll = "backward", by = list(l[3:1], u), sorted = FALSE), c(NA, 2L, 2L))
  expect_identical(nrow(ord_gaps(x, "day", by = c(u[1], l[2], "zeta"))), 0L)
})

test_that("sorted = FALSE sorts once and answers in the caller's order", {
  a <- keyed_rows(300, 6, seed = 31)
  b <- keyed_rows(300, 6, seed = 32)
  p <- sample(300)
  q <- sample(300)
  want <- ord_match(a$time, b$time, roll = "backward", by = list(a$key, b$key))
  got <- ord_match(a$time[p], b$time[q], roll = "backward", by = list(a$key[p], b$key[q]), sorted = FALSE)
  # The same table times (of the same keys) as the sorted join names; among
  # equal rows the copy may differ, as the sort may order them otherwise.
  expect_identical(is.na(got), is.na(want[p]))
  expect_identical(b$raw[q][got], b$raw[want[p]])
  expect_identical(b$key[q][got], b$key[want[p]])
  # Without keys, and with NA in x (no match).
  x <- kalo(c("2024-01-05", NA, "2024-01-01", "2024-01-03"))
  tb <- kalo(c("2024-01-04", "2024-01-02"))
  expect_identical(ord_match(x, tb, roll = "backward", sorted = FALSE), c(1L, NA, NA, 2L))
  expect_identical(ord_match(x, tb, roll = "forward", sorted = FALSE, nomatch = 0L), c(0L, 0L, 2L, 1L))
  xn <- x[c(1, 3)]
  names(xn) <- c("a", "b")
  expect_identical(ord_match(xn, tb, roll = "backward", sorted = FALSE), c(a = 1L, b = NA))
  # Periods and gaps of shuffled rows are those of the sorted rows.
  v <- round(runif(300) * 100)
  expect_identical(ord_aggregate(v[p], a$time[p], "10 min", "sum", by = a$key[p], sorted = FALSE),
                   ord_aggregate(v, a$time, "10 min", "sum", by = a$key))
  expect_identical(ord_gaps(a$time[p], "10 s", by = a$key[p], sorted = FALSE), ord_gaps(a$time, "10 s", by = a$key))
  expect_identical(ord_gaps(a$time[p], "10 s", sorted = FALSE), ord_gaps(sort(a$time), "10 s"))
  # Merges name positions in the rows as given.
  m <- ord_merge(a$time, b$time, all = TRUE, by = list(a$key, b$key))
  mu <- ord_merge(a$time[p], b$time[q], all = TRUE, by = list(a$key[p], b$key[q]), sorted = FALSE)
  expect_identical(mu$index, m$index)
  expect_identical(mu$key, m$key)
  expect_identical(a$raw[p][mu$xi], a$raw[m$xi])
  expect_identical(b$raw[q][mu$yi], b$raw[m$yi])
  r <- ord_merge(a$time[p], b$time, roll = "backward", by = list(a$key[p], b$key), sorted = FALSE)
  expect_identical(r$xi[order(r$xi)], seq_len(300))
  expect_identical(r$yi[order(r$xi)], ord_match(a$time[p], b$time, roll = "backward", by = list(a$key[p], b$key),
                                                sorted = FALSE))
  # Completion names positions in the rows as given.
  done <- ord_complete(a$time, "10 s", by = a$key)
  shuffled <- ord_complete(a$time[p], "10 s", by = a$key[p], sorted = FALSE)
  expect_identical(shuffled$index, done$index)
  expect_identical(a$raw[p][shuffled$pos], a$raw[done$pos])
})

test_that("mult = \"all\" gives every pair of repeated values, as merge() does", {
  set.seed(41)
  for (i in 1:4) {
    xa <- sort(sample(20, 40, replace = TRUE))
    ya <- sort(sample(20, 30, replace = TRUE))
    x <- kalo("2024-01-01") + xa
    y <- kalo("2024-01-01") + ya
    m <- merge(data.frame(v = xa, xi = seq_along(xa)), data.frame(v = ya, yi = seq_along(ya)), all.x = TRUE)
    m <- m[order(m$xi, m$yi), ]
    got <- ord_match(x, y, mult = "all")
    expect_identical(got$xi, m$xi)
    expect_identical(got$ti, m$yi)
    for (all in c(FALSE, TRUE)) {
      mm <- merge(data.frame(v = xa, xi = seq_along(xa)), data.frame(v = ya, yi = seq_along(ya)), all = all)
      mm <- mm[order(mm$v, mm$xi, mm$yi, na.last = TRUE), ]
      r <- ord_merge(x, y, all = all, mult = "all")
      expect_identical(as.integer(r$index - kalo("2024-01-01")), mm$v)
      expect_identical(r$xi, mm$xi)
      expect_identical(r$yi, mm$yi)
    }
  }
  expect_identical(ord_match(kalo("2024-01-01") + 1:2, kalo("2024-01-01") + 2, mult = "all", nomatch = 0L)$ti,
                   c(0L, 1L))
})

test_that("merges by key pair rows within each key and name the keys", {
  a <- keyed_rows(120, 4, seed = 51)
  b <- keyed_rows(100, 5, seed = 52)
  for (all in c(FALSE, TRUE)) {
    r <- ord_merge(a$time, b$time, all = all, by = list(store = a$key, store = b$key))
    # The model: the unkeyed merge of each key, in key order.
    want <- do.call(rbind, lapply(sort(unique(c(a$key, b$key))), function(k) {
      i <- which(a$key == k)
      j <- which(b$key == k)
      if (!length(i) || !length(j)) {
        if (!all) return(NULL)
        return(data.frame(store = k, xi = if (length(i)) i else NA_integer_, yi = if (length(j)) j else NA_integer_))
      }
      m <- ord_merge(a$time[i], b$time[j], all = all)
      data.frame(store = rep(k, nrow(m)), xi = i[m$xi], yi = j[m$yi])
    }))
    expect_identical(names(r), c("store", "index", "xi", "yi"))
    expect_identical(r$store, want$store)
    expect_identical(r$xi, want$xi)
    expect_identical(r$yi, want$yi)
    idx <- a$time[r$xi]
    idx[is.na(r$xi)] <- b$time[r$yi[is.na(r$xi)]]
    expect_identical(raw_of(r$index), raw_of(unname(idx)))
  }
  r <- ord_merge(a$time, b$time, roll = "backward", by = list(a$key, b$key))
  expect_identical(r$yi, per_key_match(a, b, roll = "backward"))
  expect_identical(r$key, a$key)
})

test_that("rows out of order, bad keys and bad arguments are clear errors", {
  d <- kalo(c("2024-01-01", "2024-01-03", "2024-01-02", "2024-01-04"))
  cases <- list(
    list(by = c("a", "b", "a", "b"), msg = "the key of row 3 \\(a\\) comes before the key of row 2 \\(b\\)"),
    list(by = c("a", "a", "a", "b"), msg = "within key a, element 3 \\(2024-01-02\\) is before element 2"),
    list(by = list(c(1, 1, 2, 2), c("x", "y", "x", "x")), msg = "fine"),
    list(by = 1:3, msg = "one element per element of `x` \\(4\\)")
  )
  for (cs in cases) {
    f <- function() ord_match(d, d[1], roll = "backward", by = list(cs$by, "a"))
    if (cs$msg == "fine") expect_error(f(), "same number of key columns") else expect_error(f(), cs$msg)
  }
  expect_error(ord_gaps(kalo(c("2024-01-01", NA)), by = 1:2), "element 2 of `x` is NA")
  expect_error(ord_gaps(d, by = c(2, 2, 1, 1)), "row 3")
  expect_error(ord_gaps(d, by = data.frame(n = 1:4)), "key column named \"n\"")
  expect_error(ord_gaps(d, by = complex(4)), "complex key column")
  expect_identical(ord_gaps(d[c(1, 2, 4)], "day", by = as.raw(c(1, 1, 2)))$n, 1L)
  expect_error(ord_match(d, d, by = c("a", "a", "b", "b")), "list of two")
  expect_error(ord_match(d, d, by = list(1:4, letters[1:4])), "text in `by\\[\\[2\\]\\]`|numbers in `by\\[\\[1\\]\\]`")
  expect_error(ord_match(d, d, roll = "backward", mult = "all"), "`mult` applies to exact")
  expect_error(ord_match(d, d, rollends = TRUE), "as-of matches only")
  expect_error(ord_match(d, d, roll = "forward", rollends = NA), "`rollends` must be")
  expect_error(ord_match(d, d, mult = "every"), "`mult` must be one of")
  expect_error(ord_match(d, d, sorted = NA), "`sorted` must be TRUE or FALSE")
  expect_error(ord_merge(d, d, roll = "forward", mult = "all"), "exact merges")
  expect_error(ord_complete(d[c(1, 2, 4)], "day", maxgap = -1), "`maxgap` must be")
  expect_error(ord_gaps(d[c(1, 2, 4)], "day", from = "2024-01-02"), "element 1 \\(2024-01-01\\) is earlier")
  expect_error(ord_gaps(d[c(1, 2, 4)], "day", to = "2024-01-03"), "element 3 \\(2024-01-04\\) is later")
  expect_error(ord_gaps(d[c(1, 2, 4)], "2 days", from = "2023-12-31"), "not on the regular index from `from`")
})

test_that("gaps and completion by key are those of each key alone", {
  kinds <- list(
    list(x = kalo("2024-01-01") + c(0, 1, 4, 0, 3, 9, 10, 2, 5), key = c(1, 1, 1, 2, 2, 2, 2, 3, 3), step = "day"),
    list(x = kalo("2024-01-31") + tdiff(c(0, 2, 5, 0, 3, 6), "month"), key = c("a", "a", "a", "b", "b", "b"),
         step = "month"),
    list(x = kalo(c("2023-11", "2024-02", "2024-03", "2024-01", "2024-05")), key = c(1, 1, 1, 2, 2), step = NULL),
    list(x = kalo("2024-03-31 01:00", tz = "Europe/Berlin") + 900 * c(0, 3, 4, 0, 1, 7),
         key = c(1, 1, 1, 2, 2, 2), step = "15 min"),
    list(x = kalo("2024-03-30 12:00", tz = "Europe/Berlin") + tdiff(c(0, 3, 1, 2), "day"), key = c(1, 1, 2, 2),
         step = "day"),
    list(x = kalo(2000L, "year") + c(0, 3, 4, 1, 9), key = c(1, 1, 1, 2, 2), step = "year"),
    list(x = kalo("2020Q1") + c(0, 2, 8, 4, 6, 14), key = c(1, 1, 1, 2, 2, 2), step = "2 quarters"),
    list(x = kalo("2020-W51") + c(0, 1, 5, 2, 3), key = c(1, 1, 1, 2, 2), step = "week"),
    list(x = kalo("08:00:00") + 60 * c(0, 5, 6, 1, 2, 9), key = c("p", "p", "p", "q", "q", "q"), step = "min"),
    list(x = kalo("2024-10-27 00:30", tz = "Europe/Berlin") + 3600 * c(0, 4, 1, 2, 5), key = c(1, 1, 2, 2, 2),
         step = "hour")
  )
  for (cs in kinds) {
    ks <- unique(cs$key)
    # Without a step, keys share the step of all their times together.
    if (is.null(cs$step)) cs$step <- step_of(ord_unique(sort(cs$x)))
    gap_parts <- lapply(ks, function(k) ord_gaps(cs$x[cs$key == k], cs$step))
    got <- ord_gaps(cs$x, cs$step, by = cs$key)
    expect_identical(got$key, rep(ks, vapply(gap_parts, nrow, 1L)))
    expect_identical(got$gap, do.call(c, lapply(gap_parts, `[[`, "gap")))
    expect_identical(got$n, unlist(lapply(gap_parts, `[[`, "n")))
    done <- ord_complete(cs$x, cs$step, by = cs$key)
    parts <- lapply(ks, function(k) ord_complete(cs$x[cs$key == k], cs$step))
    expect_identical(done$index, do.call(c, lapply(parts, `[[`, "index")))
    off <- c(0L, cumsum(table(factor(cs$key, ks)))[-length(ks)])
    expect_identical(done$pos, unlist(Map(function(p, o) p$pos + o, parts, off), use.names = FALSE))
    # Keyless, the range of the data gives the unkeyed verbs themselves.
    one <- cs$x[cs$key == ks[1]]
    expect_identical(ord_gaps(one, cs$step, from = one[1], to = one[length(one)]), ord_gaps(one, cs$step))
    expect_identical(ord_complete(one, cs$step, from = one[1]), ord_complete(one, cs$step))
  }
})

test_that("from and to give the regular index over the range, as seq() does", {
  x <- kalo(c("2024-01-03", "2024-01-05", "2024-01-06"))
  done <- ord_complete(x, "day", from = "2024-01-01", to = "2024-01-08")
  expect_identical(done$index, seq(kalo("2024-01-01"), kalo("2024-01-08"), by = "day"))
  expect_identical(done$pos, c(NA, NA, 1L, NA, 2L, 3L, NA, NA))
  g <- ord_gaps(x, "day", from = "2024-01-01", to = "2024-01-08")
  expect_identical(format(g$gap), c("2024-01-01 -- 2024-01-02", "2024-01-04 -- 2024-01-04", "2024-01-07 -- 2024-01-08"))
  expect_identical(g$n, c(2L, 1L, 2L))
  # Per key the range is every key's; a key's missing end runs to `to`.
  by <- ord_complete(x, "day", by = c("a", "b", "b"), from = "2024-01-02", to = "2024-01-06")
  expect_identical(by$key, rep(c("a", "b"), each = 5))
  expect_identical(by$pos, c(NA, 1L, NA, NA, NA, NA, NA, NA, 2L, 3L))
  # Date-time runs end at the next period, also past the last element.
  t <- kalo("2024-07-15 09:00", tz = "UTC") + c(0, 900)
  g <- ord_gaps(t, "15 min", to = t[1] + 3600)
  expect_identical(format(g$gap), "2024-07-15 09:30Z -- 2024-07-15 10:15Z")
  expect_identical(g$n, 3L)
  # No rows: the whole range is missing.
  e <- ord_gaps(kalo(character(), "date"), "day", from = "2024-01-01", to = "2024-01-03")
  expect_identical(e$n, 3L)
})

test_that("maxgap fills only short runs, as zoo's na.approx(maxgap =) does", {
  skip_if_not(has_pkg("zoo"))
  set.seed(61)
  for (i in 1:5) {
    x <- kalo("2024-01-01") + sort(sample(60, 30))
    key <- rep(1:2, c(12, 18))
    x <- c(sort(x[1:12]), sort(x[13:30]))
    full <- ord_complete(x, "day", by = key)
    for (k in 0:4) {
      got <- ord_complete(x, "day", by = key, maxgap = k)
      # The rows zoo fills (or that were there) in each key's completed series.
      keep <- unlist(lapply(1:2, function(g) {
        v <- seq_along(x)[full$pos[full$key == g]]
        !is.na(zoo::na.approx(v, maxgap = k, na.rm = FALSE))
      }))
      expect_identical(got$index, full$index[keep], info = k)
      expect_identical(got$pos, full$pos[keep], info = k)
    }
  }
})

test_that("periods and aggregation by key agree with data.table's grouped sums", {
  skip_if_not(has_pkg("data.table"))
  a <- keyed_rows(500, 7, span = 3000, seed = 71)
  set.seed(72)
  v <- round(rnorm(500), 2)
  v[sample(500, 20)] <- NA
  for (unit in c("5 min", "hour")) {
    f <- as.numeric(floor_to(a$time, unit))
    DT <- data.table::data.table(id = a$key, f = f, v = v)
    want <- suppressWarnings(dt_grouped(DT))
    got <- ord_aggregate(v, a$time, unit, "sum", by = a$key)
    expect_identical(got$key, want$id)
    expect_identical(as.numeric(got$period), want$f)
    expect_equal(got$value, want$s)
    expect_identical(ord_aggregate(v, a$time, unit, "max", by = a$key, na.rm = TRUE)$value,
                     ifelse(is.infinite(want$m), NA, want$m))
    expect_identical(ord_aggregate(v, a$time, unit, "count", by = a$key)$value, want$c)
    expect_identical(ord_aggregate(v, a$time, unit, function(z) z[1], by = a$key)$value, want$first)
    p <- ord_periods(a$time, unit, by = list(shop = a$key))
    expect_identical(names(p), c("shop", "period", "start", "end"))
    expect_identical(p$end - p$start + 1L, want$c)
  }
})

test_that("periods by key end where xts' endpoints() of each key end", {
  skip_if_not(has_pkg("xts"))
  a <- keyed_rows(400, 5, span = 5000, seed = 91)
  for (unit in c("minutes", "hours")) {
    p <- ord_periods(a$time, if (unit == "hours") "hour" else "min", by = a$key)
    want <- unlist(lapply(unique(a$key), function(k) {
      i <- which(a$key == k)
      ep <- xts::endpoints(xts::xts(seq_along(i), as.POSIXct(a$time[i])), unit)
      i[ep[-1L]]
    }))
    expect_identical(p$end, want, info = unit)
  }
})
