# Aggregation of Arrow streams batch by batch: periods joined across batches
# and slices, the same answers as ord_aggregate() on the whole vector, the
# arguments checked.
skip_if_not_installed("nanoarrow")

# An int64-based array of `type` from doubles (exact below 2^53).
int64_as <- function(v, type) {
  a <- nanoarrow::as_nanoarrow_array(v, schema = nanoarrow::na_int64())
  nanoarrow::nanoarrow_array_set_schema(a, type)
  a
}

# Whole-vector answers per period, for the batch results to match.
whole <- function(t, v, unit, fun, na.rm = FALSE) {
  keep <- !is.na(t) & (!na.rm | !is.na(v))
  g <- floor_to(t[keep], unit)
  v <- v[keep]
  key <- unclass_all(g)
  f <- switch(fun, sum = sum, mean = mean, min = min, max = max, count = length)
  val <- tapply(v, key, f)
  data.frame(period = sort(unique(g)), n = as.vector(tapply(v, key, length)), value = as.vector(val))
}

test_that("batch_aggregate() joins periods across batches and matches the whole vector", {
  set.seed(7)
  n <- 3000
  t <- kalo("2023-11-20 00:00", tz = "Europe/Berlin") + sort(runif(n, 0, 200 * 86400))
  v <- round(rnorm(n) * 100)  # whole numbers: sums exact in any order
  df <- data.frame(time = t, value = v)
  cuts <- list(1:700, 701:1900, 1901:2500, 2501:n)
  stream <- function(d) nanoarrow::basic_array_stream(lapply(cuts, function(i) d[i, ]))
  for (fun in c("sum", "mean", "min", "max", "count")) {
    for (unit in c("month", "week", "quarter")) {
      expect_equal(batch_aggregate(stream(df), unit, fun = fun), whole(t, v, unit, fun), info = paste(fun, unit))
    }
  }
  # a month split between batches is one row
  r <- batch_aggregate(stream(df), "month", "time", "value")
  expect_false(anyDuplicated(unclass_all(r$period)) > 0)
  # unsorted batches, NA index and NA values
  d2 <- df[sample(n), ]
  d2$time[c(5, 50)] <- NA
  d2$value[c(7, 2000)] <- NA
  for (na.rm in c(FALSE, TRUE)) {
    for (fun in c("sum", "min", "max", "count")) {
      expect_equal(batch_aggregate(stream(d2), "month", fun = fun, na.rm = na.rm),
                   whole(d2$time, d2$value, "month", fun, na.rm), info = paste(fun, na.rm))
    }
  }
})

test_that("batch_aggregate() reads IPC files by path and checks its arguments", {
  df <- data.frame(v = c(1, 2, 4), d = kalo(c("2024-07-01", "2024-07-31", "2024-08-01")))
  f <- tempfile(fileext = ".arrows")
  on.exit(unlink(f))
  nanoarrow::write_nanoarrow(df, f)
  expect_identical(batch_aggregate(f, "month", index = "d", value = "v"),
                   data.frame(period = kalo(c("2024-07-01", "2024-08-01")), n = c(2, 1), value = c(3, 4)))
  expect_error(batch_aggregate(f, "month", index = "when", value = "v"), "`index` must name a column.*\"v\", \"d\"")
  expect_error(batch_aggregate(f, "month", index = "v", value = "d"), "An Arrow double array has no kalo kind")
  expect_error(batch_aggregate(f, "fortnight", index = "d", value = "v"), "`unit` must be a unit")
  expect_error(batch_aggregate(f, "month", index = c("d", "v")), "`index` must be one column name or position")
  expect_error(batch_aggregate(f, "month", "d", "v", fun = "median"),
               "`fun` must be one of \"sum\", \"mean\", \"min\", \"max\", \"count\"; got \"median\"")
  # files that are no Arrow stream, cut short, or a directory; positions
  # that are not whole; a unit checked before any batch is read
  r <- readBin(f, "raw", file.size(f))
  short <- tempfile(fileext = ".arrows")
  text <- tempfile()
  on.exit(unlink(c(short, text)), add = TRUE)
  writeBin(r[seq_len(length(r) - 30L)], short)
  writeLines("not an Arrow file", text)
  no_batch <- nanoarrow::basic_array_stream(list(), schema = nanoarrow::infer_nanoarrow_schema(df))
  bad <- list(
    list(quote(batch_aggregate(text, "month")), "`x` must be an Arrow IPC stream; \".*\" is not one, or is cut short"),
    list(quote(batch_aggregate(short, "month", "d", "v")), "could not be read to its end; the file may be cut short"),
    list(quote(batch_aggregate(tempdir(), "month")), "`x` must be an Arrow IPC file; \".*\" is a directory"),
    list(quote(batch_aggregate(df, "month", index = 1.5)), "`index` must be a column position, a whole number from 1, not 1.5"),
    list(quote(batch_aggregate(df, "month", value = 0)), "`value` must be a column position.*not 0"),
    list(quote(batch_aggregate(no_batch, tdiff(-1, "month"))), "`unit` must be a unit with a positive count"),
    list(quote(batch_aggregate(df, tdiff(0, "month"), "d", "v")), "`unit` must be a unit with a positive count"))
  for (b in bad) {
    e <- tryCatch(eval(b[[1L]]), error = identity)
    expect_match(conditionMessage(e), b[[2L]], info = deparse(b[[1L]]))
    expect_identical(conditionCall(e)[[1L]], quote(batch_aggregate), info = deparse(b[[1L]]))
  }
  expect_error(batch_aggregate(42, "month"), "`x` must be an Arrow stream.*not a numeric vector")
  expect_error(batch_aggregate(paste0(f, "-none"), "month"), "`x` names no file")
  # a data frame is one batch
  expect_identical(batch_aggregate(df, "month", "d", "v", fun = "max")$value, c(2, 4))
})

test_that("batch_aggregate() gives one answer for sorted and unsorted batches larger than a slice", {
  set.seed(11)
  n <- 150000
  # Seven weeks over the change to summer time, with repeated instants.
  t <- kalo("2024-03-10 00:00", tz = "Europe/Berlin") + sort(round(runif(n, 0, 50 * 86400)))
  v <- round(rnorm(n) * 100)  # whole numbers: sums exact in any order
  v[c(3, 70000, 140001)] <- NA
  df <- data.frame(time = t, value = v)
  cuts <- list(1:140000, 140001:n)  # the first batch is read in two slices
  s <- function(d) nanoarrow::basic_array_stream(lapply(cuts, function(i) d[i, ]))
  shuffled <- df[unlist(lapply(cuts, sample)), ]
  # Sorted slices find their periods from a few floors (month: few periods,
  # found by halving; day: many; 15 min: denser than the grid, every row
  # floored); unsorted ones floor every row.
  for (unit in c("month", "day", "15 min")) {
    a <- batch_aggregate(s(df), unit, fun = "sum", na.rm = TRUE)
    expect_identical(batch_aggregate(s(shuffled), unit, fun = "sum", na.rm = TRUE), a, info = unit)
  }
  expect_equal(a, whole(t, v, "15 min", "sum", TRUE))
  expect_equal(batch_aggregate(s(df), "month", fun = "min"), whole(t, v, "month", "min"))
  # an NA index in a sorted batch takes the general way
  df$time[c(10, 145000)] <- NA
  expect_equal(batch_aggregate(s(df), "day", fun = "max", na.rm = TRUE), whole(df$time, v, "day", "max", TRUE))
})

test_that("batch_aggregate() gives positions in the batch for values of later slices", {
  n <- 150000
  secs <- c(rep(0, n - 1), 1e15)
  b <- nanoarrow::nanoarrow_array_init(nanoarrow::na_struct(list(time = nanoarrow::na_timestamp("s", "UTC"),
                                                                 value = nanoarrow::na_double())))
  b <- nanoarrow::nanoarrow_array_modify(b, list(length = n, children = list(
    time = int64_as(secs, nanoarrow::na_timestamp("s", "UTC")), value = nanoarrow::as_nanoarrow_array(double(n)))))
  expect_error(batch_aggregate(b, "month"), "Arrow element 150000 \\(1e\\+15\\) is outside the range of kalo date-times")
})

test_that("batch_aggregate() keeps ord_aggregate()'s rule for periods without a value", {
  # January's values are all NA and split over two batches; February has one
  # NA among values; March is whole.
  d <- kalo(c("2024-01-05", "2024-01-20", "2024-01-30", "2024-02-01", "2024-02-10", "2024-03-01"))
  v <- c(NA, NA, NA, 4, NA, 6)
  df <- data.frame(d = d, v = v)
  for (cuts in list(list(1:6), list(1:2, 3:6), list(1, 2:4, 5:6))) {
    s <- function() nanoarrow::basic_array_stream(lapply(cuts, function(i) df[i, , drop = FALSE]))
    for (na.rm in c(FALSE, TRUE)) for (fun in c("sum", "mean", "min", "max", "count")) {
      want <- ord_aggregate(v, d, "month", fun, na.rm = na.rm)
      got <- batch_aggregate(s(), "month", "d", "v", fun = fun, na.rm = na.rm)
      expect_identical(list(got$period, got$value), list(want$period, as.double(want$value)),
                       info = paste(fun, na.rm, length(cuts)))
      expect_identical(got$n, if (na.rm) c(0, 1, 1) else c(3, 2, 1))
    }
  }
})
