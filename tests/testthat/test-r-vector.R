# Time indices behave as R vectors; kind and zone survive every operation.

test_that("subsetting, assignment, combining and reordering keep kind, zone and names", {
  x <- kalo(c(a = "2024-07-15 13:00Z", b = "2024-01-01 00:00Z", c = NA), tz = "Asia/Tokyo")
  ops <- list(
    x[2:1], x[[1]], rep(x, 2), rev(x), sort(x), unique(c(x, x)), head(x, 1), tail(x, 1),
    `length<-`(x, 5), x[order(x)], split(x, c(1, 1, 2))[[1]], c(x, NULL), min(x, na.rm = TRUE),
    range(x, na.rm = TRUE)
  )
  for (i in seq_along(ops)) {
    expect_s3_class(ops[[i]], "kalo_datetime")
    expect_identical(attr(ops[[i]], "tz"), "Asia/Tokyo", info = i)
  }
  expect_identical(format(sort(x)), c(b = "2024-01-01 09:00+0900", a = "2024-07-15 22:00+0900"))
  expect_identical(format(sort(x, decreasing = TRUE, na.last = TRUE)),
                   c(a = "2024-07-15 22:00+0900", b = "2024-01-01 09:00+0900", c = NA))
  expect_identical(is.na(x), c(a = FALSE, b = FALSE, c = TRUE))
  expect_identical(duplicated(c(x, x[1])), c(FALSE, FALSE, FALSE, TRUE))
  expect_identical(order(kalo(c("2024Q3", "2023Q1", "2024Q1"))), c(2L, 3L, 1L))
  expect_identical(as.integer(kalo("2024-07-15")), 19919L)
  expect_identical(as.numeric(kalo("13:05:09.25")), 47109.25)
})

test_that("c() names its result as base R names plain vectors, for every kind, tdiffs and intervals", {
  one <- list(year = kalo("2024"), quarter = kalo("2024Q3"), month = kalo("2024-07"), week = kalo("2024-W29"),
              date = kalo("2024-07-15"), datetime = kalo("2024-07-15 13:05", tz = "Asia/Tokyo"),
              time = kalo("13:05"), tdiff = tdiff(3, "month"), secs = tdiff(90, "sec"),
              interval = tinterval(kalo("2024-01"), kalo("2024-03")))
  for (k in names(one)) {
    x <- one[[k]]
    two <- c(x, x)
    named <- two
    names(named) <- c("x", "y")
    # each shape of argument names and element names, against plain integers
    shapes <- list(list(a = x, b = x), list(a = x, x), list(x, b = x), list(a = two, x), list(a = named, b = x),
                   list(named, x), list(x, x))
    for (sh in shapes) {
      plain <- lapply(sh, function(v) `names<-`(seq_along(v), names(v)))
      expect_identical(names(do.call(c, sh)), names(do.call(c, plain)), info = paste(k, deparse(names(sh))))
    }
  }
})

test_that("assignment reads texts as the kind and refuses other kinds", {
  d <- kalo(c("2024-01-01", "2024-01-02", "2024-01-03"))
  d[2] <- "2025-12-31"
  d[[3]] <- kalo("2020-02-29")
  d[1] <- NA
  expect_identical(format(d), c(NA, "2025-12-31", "2020-02-29"))
  m <- kalo(c("2024-01", "2024-02"))
  m[2] <- "2024-07-15"        # a date text assigned to a month is its month
  expect_identical(format(m), c("2024-01", "2024-07"))
  tbl <- list(
    list(quote(d[1] <- kalo("2024Q1")), "Can't combine a kalo date with a kalo quarter"),
    list(quote(d[1] <- "not a date"), "`value` must be readable as a date; \"not a date\" \\(element 1\\) is not"),
    list(quote(d[1] <- 19000), "`value` must be a kalo date vector or texts that read as one, not a numeric"),
    list(quote(d[1] <- "13:05"), "`value` must be a date; \"13:05\" reads as a time"),
    list(quote(c(d, kalo("2024-W01"))), "Can't combine a kalo date with a kalo week"),
    list(quote(c(d, 1)), "must be a kalo date vector")
  )
  for (t in tbl) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
  expect_identical(format(c(d, "2030-01-01")), c(NA, "2025-12-31", "2020-02-29", "2030-01-01"))
})

test_that("comparisons within a kind, texts on either side read as that kind", {
  d <- kalo(c("2024-01-01", "2024-06-30", NA))
  expect_identical(d > "2024-03-01", c(FALSE, TRUE, NA))
  expect_identical("2024-03-01" >= d, c(TRUE, FALSE, NA))
  expect_identical(d == kalo("2024-06-30"), c(FALSE, TRUE, NA))
  expect_identical(d < kalo(as.Date("2024-02-01")), c(TRUE, FALSE, NA))
  t1 <- kalo("2024-07-15 13:00+0200", tz = "Europe/Berlin")
  expect_true(t1 == kalo("2024-07-15 11:00Z", tz = "UTC"))   # instants compare, whatever the zone
  expect_error(d > kalo("2024Q1"), "Can't combine a kalo date with a kalo quarter")
  expect_error(d * 2, "`\\*` is not defined for a kalo date")
  expect_error(sum(d), "`sum\\(\\)` is not defined for a kalo date")
})

test_that("summaries, ranges and base R conversions", {
  d <- kalo(c("2024-03-01", "2024-01-01", NA, "2024-12-31"))
  expect_identical(format(range(d, na.rm = TRUE)), c("2024-01-01", "2024-12-31"))
  expect_identical(format(range(d)), c(NA_character_, NA_character_))
  expect_identical(format(max(d, kalo("2025-01-01"), na.rm = TRUE)), "2025-01-01")
  s <- summary(d)
  expect_identical(as.vector(s[c("Min.", "Max.", "NA's")]), c("2024-01-01", "2024-12-31", "1"))
  expect_identical(as.Date(d), as.Date(c("2024-03-01", "2024-01-01", NA, "2024-12-31")))
  expect_identical(as.Date(kalo("2024Q3")), as.Date("2024-07-01"))
  t <- kalo("2024-07-15 13:05:09+0200", tz = "Europe/Berlin")
  expect_identical(as.POSIXct(t), as.POSIXct("2024-07-15 13:05:09", tz = "Europe/Berlin"))
  expect_identical(format(as.POSIXlt(t)), "2024-07-15 13:05:09")
  expect_identical(as.POSIXct(kalo("2024-07-15"), tz = "UTC"), as.POSIXct("2024-07-15", tz = "UTC"))
  df <- as.data.frame(kalo(c(a = "2024-07", b = "2024-08")))
  expect_identical(rownames(df), c("a", "b"))
  expect_s3_class(df[[1]], "kalo_month")
})

test_that("vctrs and tibble keep the class and zone", {
  skip_if_not(has_pkg("vctrs") && has_pkg("tibble"))
  x <- kalo(c("2024-07-15 13:00Z", "2024-01-01 00:00Z"), tz = "Asia/Tokyo")
  tb <- tibble::tibble(x = x, q = kalo(c("2024Q1", "2024Q2")))
  expect_identical(tb$x[2:1], x[2:1])
  expect_identical(vctrs::vec_c(x, x), c(x, x))
  expect_identical(vctrs::vec_slice(tb, 2)$q, kalo("2024Q2"))
  expect_output(print(tb), "2024Q1")
  expect_identical(vctrs::vec_ptype_abbr(x), "kdttm")
})

test_that("each kind has its own type label in tibbles", {
  skip_if_not(has_pkg("vctrs") && has_pkg("tibble"))
  cols <- list(kyear = kalo("2024"), qtr = kalo("2024Q3"), mth = kalo("2024-07"), isowk = kalo("2024-W05"),
               kdate = kalo("2024-07-15"), kdttm = kalo("2024-07-15 10:00", tz = "UTC"), ktime = kalo("13:05"),
               tdiff = tdiff(1, "day"), tint = tinterval(kalo("2024-01"), kalo("2024-02")))
  expect_identical(vapply(cols, vctrs::vec_ptype_abbr, ""), setNames(names(cols), names(cols)))
  # None is the label of a base class.
  expect_false(any(names(cols) %in% c(vctrs::vec_ptype_abbr(as.Date("2024-01-01")),
                                      vctrs::vec_ptype_abbr(.POSIXct(0, tz = "UTC")))))
  # The tibble header shows them (through pillar, which asks vctrs).
  tb <- tibble::as_tibble(cols[c("kyear", "qtr", "mth", "isowk", "kdate")])
  expect_output(print(tb), "<kyear> +<qtr> +<mth> +<isowk> +<kdate>")
  expect_output(print(tibble::as_tibble(cols[c("kdttm", "tdiff")])), "<kdttm> +<tdiff>")
  # Narrow screens move columns out whole, as for Date and POSIXct; none is
  # cut to "2024-..." and no label is shortened.
  cols$kdttm <- kalo(c("2024-07-15 13:05:09.25", NA), tz = "Europe/Berlin")[1]
  tb <- tibble::as_tibble(c(cols, list(date = as.Date("2024-07-15"))))
  for (w in c(20, 30, 45, 60, 80, 120, 200)) {
    old <- options(width = w)
    out <- utils::capture.output(print(tb))
    options(old)
    body <- out[!startsWith(out, "#")]
    expect_false(any(grepl("\u2026|\\.\\.\\.$", body)), info = w)
    shown <- regmatches(body[2L], gregexpr("<[^>]*>", body[2L]))[[1L]]
    expect_true(all(substr(shown, 2L, nchar(shown) - 1L) %in% c(names(cols), "date")), info = w)
    for (k in names(cols)) {
      if (any(grepl(paste0("<", k, ">"), body[2L], fixed = TRUE))) {
        expect_true(any(grepl(format(cols[[k]])[1L], body[3L], fixed = TRUE)), info = paste(w, k))
      }
    }
  }
})

test_that("no exported name masks one of base R or the peer packages", {
  ours <- getNamespaceExports("kalo")
  for (p in c("base", "stats", "utils", "methods", "graphics", "grDevices", "lubridate", "clock", "data.table", "zoo")) {
    if (!suppressWarnings(has_pkg(p))) next
    # Loading some peers asks the system for its zone, which warns here.
    theirs <- if (p == "base") ls(baseenv(), all.names = TRUE) else suppressWarnings(getNamespaceExports(p))
    expect_identical(intersect(ours, theirs), character(), info = p)
  }
})

test_that("vector methods survive gctorture", {
  skip_unless_full()
  x <- kalo(c("2024-07-15", "2024-01-01"))
  y <- kalo("2024-03-01")
  r <- under_gctorture(list(format(sort(x)), x > y))
  expect_identical(r, list(c("2024-01-01", "2024-07-15"), c(TRUE, FALSE)))
})

test_that("intervals and time differences work as tibble columns", {
  skip_if_not(has_pkg("vctrs") && has_pkg("tibble"))
  iv <- tinterval(kalo(c("2024-01-01", "2024-04-01")), kalo(c("2024-03-31", NA)))
  tb <- tibble::tibble(iv = iv, n = 1:2)
  expect_identical(tb$iv, iv)
  expect_identical(vctrs::vec_slice(tb, 2)$iv, iv[2])
  expect_identical(vctrs::vec_c(iv, iv), c(iv, iv))
  expect_output(print(tb), "2024-01-01")
})
