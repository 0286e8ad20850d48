# Arrow columns through nanoarrow: types out, types in, IPC round trips and
# aggregation batch by batch.
skip_if_not_installed("nanoarrow")
na <- asNamespace("nanoarrow")

# An int64-based array of `type` from doubles (exact below 2^53).
int64_as <- function(v, type) {
  a <- nanoarrow::as_nanoarrow_array(v, schema = nanoarrow::na_int64())
  nanoarrow::nanoarrow_array_set_schema(a, type)
  a
}
# An int32-based array of `type`.
int32_as <- function(v, type) {
  a <- nanoarrow::as_nanoarrow_array(v, schema = nanoarrow::na_int32())
  nanoarrow::nanoarrow_array_set_schema(a, type)
  a
}
data_bytes <- function(a) as.raw(a$buffers[[2L]])

# One vector of every kind and difference, with NA, limits and fractions.
every_kind <- function() {
  lim <- function(k) unclass_all(kalo_limits(k))
  list(
    year = new_kalo(c(2024L, NA, lim("year")), "year"),
    quarter = new_kalo(c(8099L, NA, lim("quarter")), "quarter"),
    month = new_kalo(c(24294L, NA, lim("month")), "month"),
    week = new_kalo(c(2900L, NA, lim("week")), "week"),
    date = new_kalo(c(19919L, NA, lim("date")), "date"),
    datetime = new_kalo(c(1721048709.123456, NA, -0.000001, lim("datetime")), "datetime", tz = "Europe/Berlin"),
    time = new_kalo(c(47109.25, NA, 0, 86399.999999), "time"),
    secs = tdiff(c(1.5, NA, -86400.000001, 3e11), "sec"),
    months = tdiff(c(3L, NA, -2L), "month"),
    days = tdiff(c(45L, NA, -400L), "day"),
    tint_month = tinterval(kalo(c("2024-01", "2024-04", NA)), kalo(c("2024-03", NA, "2025-01"))),
    tint_dttm = tinterval(kalo(c("2024-07-15 13:05:09.25", NA), tz = "Asia/Tokyo"),
                          kalo(c("2024-07-15 14:00", "2024-08-01 00:00:00.000001"), tz = "Asia/Tokyo"))
  )
}

test_that("every kind and difference goes out and comes back identical, names dropped", {
  for (nm in names(every_kind())) {
    x <- every_kind()[[nm]]
    names(x) <- paste0("e", seq_along(x))
    a <- nanoarrow::as_nanoarrow_array(x)
    expect_identical(a$length, length(x), info = nm)
    back <- kalo(a)
    names(x) <- NULL
    expect_identical(back, x, info = nm)
    # nanoarrow's own conversion, with a kalo prototype, agrees
    expect_identical(nanoarrow::convert_array(a, to = x[0L]), x, info = nm)
  }
})

test_that("the types are Arrow's own where Arrow has one, else kalo extensions", {
  x <- every_kind()
  types <- vapply(x, function(v) {
    p <- nanoarrow::nanoarrow_schema_parse(nanoarrow::infer_nanoarrow_schema(v))
    paste0(if (is.null(p$extension_name)) "" else paste0(p$extension_name, "/"),
           nanoarrow::infer_nanoarrow_schema(v)$format)
  }, "")
  expect_identical(types, c(year = "kalo.year/i", quarter = "kalo.quarter/i", month = "kalo.month/i",
                            week = "kalo.week/i", date = "tdD", datetime = "tsu:Europe/Berlin",
                            time = "ttu", secs = "tDu", months = "kalo.tdiff/i", days = "kalo.tdiff/i",
                            tint_month = "kalo.tinterval/+s", tint_dttm = "kalo.tinterval/+s"))
  meta <- function(v) nanoarrow::infer_nanoarrow_schema(v)$metadata[["ARROW:extension:metadata"]]
  expect_identical(meta(x$month), "{\"kind\":\"month\",\"storage\":\"12 * year + month - 1\"}")
  expect_identical(meta(x$days), "{\"unit\":\"day\",\"storage\":\"count of days\"}")
  expect_identical(meta(x$tint_dttm), "{\"kind\":\"datetime\",\"tz\":\"Asia/Tokyo\"}")
  # interval storage: a struct of two plain columns engines can read
  s <- nanoarrow::infer_nanoarrow_schema(x$tint_dttm)
  expect_identical(names(s$children), c("start", "end"))
  expect_identical(s$children$start$format, "tsu:Asia/Tokyo")
  expect_identical(nanoarrow::infer_nanoarrow_schema(x$tint_month)$children$end$format, "i")
  # the month's storage is its raw value
  m <- x$month[c(1L, 3L, 4L)]
  expect_identical(nanoarrow::convert_buffer(nanoarrow::as_nanoarrow_array(m)$buffers[[2L]]), unclass_all(m))
})

test_that("the session's zone is written by name, never empty", {
  old <- Sys.getenv("TZ", unset = NA)
  on.exit(if (is.na(old)) Sys.unsetenv("TZ") else Sys.setenv(TZ = old))
  Sys.setenv(TZ = "America/Chicago")
  x <- new_kalo(0, "datetime", tz = "")
  expect_identical(nanoarrow::infer_nanoarrow_schema(x)$format, "tsu:America/Chicago")
  expect_identical(attr(kalo(nanoarrow::as_nanoarrow_array(x)), "tz"), "America/Chicago")
})

test_that("64-bit counts are exact beyond 2^53, at both limits", {
  lim <- kalo_limits("datetime")
  a <- nanoarrow::as_nanoarrow_array(lim)
  # 253402246800000000 and -62167165200000000 microseconds, little-endian
  expect_identical(data_bytes(a), c(as.raw(c(0x00, 0x9c, 0x8f, 0xe9, 0x4a, 0x23, 0x23, 0xff)),
                                    as.raw(c(0x00, 0xc4, 0xcc, 0x39, 0x00, 0x44, 0x84, 0x03))))
  # 7258118400000001000 ns: beyond 2^53, and one microsecond past a whole second
  x <- kalo("2200-01-01 00:00:00.000001Z", tz = "UTC")
  ns <- nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_timestamp("ns", "UTC"))
  expect_identical(data_bytes(ns), as.raw(c(0xe8, 0x03, 0xba, 0xc9, 0x3a, 0x04, 0xba, 0x64)))
  expect_identical(kalo(ns), x)
  expect_identical(kalo(a), lim)
  # the direct division of values below 2^53 agrees with the long division
  set.seed(3)
  v <- c(round(runif(300, -2^52, 2^52)), -1, 0, 1, -1e9, 1e9 - 1, NA)
  big <- int64_as(v, nanoarrow::na_int64())
  for (d in c(1, 1e3, 1e6, 1e9, 86400000)) {
    expect_identical(kalo:::int64_div(big, d), kalo:::int64_div_exact(big, d), info = d)
  }
})

test_that("Arrow date and time types of every unit come in as their kinds", {
  tz <- "America/New_York"
  p <- as.POSIXct("2024-07-15 13:05:09", tz = "UTC") + c(0.123456, NA, -2e9)
  want <- kalo(p, tz = tz)
  cases <- list(
    list(nanoarrow::as_nanoarrow_array(p, schema = nanoarrow::na_timestamp("us", tz)), want),
    list(nanoarrow::as_nanoarrow_array(p, schema = nanoarrow::na_timestamp("ns", tz)), want),
    list(nanoarrow::as_nanoarrow_array(p, schema = nanoarrow::na_timestamp("ms", tz)), new_kalo(c(1721048709.123, NA, -278951291), "datetime", tz = tz)),
    list(nanoarrow::as_nanoarrow_array(.POSIXct(floor(as.numeric(p)), tz = "UTC"), schema = nanoarrow::na_timestamp("s", tz)), new_kalo(c(1721048709, NA, -278951291), "datetime", tz = tz)),
    # no zone: wall-clock values, read as UTC
    list(int64_as(c(1.5e15, NA), nanoarrow::na_timestamp("us")), new_kalo(c(1.5e9, NA), "datetime", tz = "UTC")),
    # fixed offsets of whole hours
    list(int64_as(c(0, -1000), nanoarrow::na_timestamp("ms", "+05:00")),
         new_kalo(c(0, -1), "datetime", tz = "Etc/GMT-5")),
    list(int64_as(0, nanoarrow::na_timestamp("s", "+00:00")), new_kalo(0, "datetime", tz = "UTC")),
    list(nanoarrow::as_nanoarrow_array(as.Date(c("2024-07-15", NA, "1900-03-01"))),
         kalo(c("2024-07-15", NA, "1900-03-01"))),
    list(int64_as(c(19919 * 86400000, NA, -86400000), nanoarrow::na_date64()),
         new_kalo(c(19919L, NA, -1L), "date")),
    list(int32_as(c(47109L, NA, 0L), nanoarrow::na_time32("s")), new_kalo(c(47109, NA, 0), "time")),
    list(int32_as(c(47109250L, 86399999L), nanoarrow::na_time32("ms")), new_kalo(c(47109.25, 86399.999), "time")),
    list(int64_as(c(47109250001000, NA), nanoarrow::na_time64("ns")), new_kalo(c(47109.250001, NA), "time")),
    list(int64_as(c(1500, NA, -2), nanoarrow::na_duration("ms")), tdiff(c(1.5, NA, -0.002), "sec")),
    list(int64_as(c(-3, 7), nanoarrow::na_duration("s")), tdiff(c(-3, 7), "sec")),
    list(int64_as(c(-1000, 86400000001000), nanoarrow::na_duration("ns")), tdiff(c(-0.000001, 86400.000001), "sec"))
  )
  for (i in seq_along(cases)) expect_identical(kalo(cases[[i]][[1L]]), cases[[i]][[2L]], info = i)
  # a kind asked for converts after reading
  expect_identical(kalo(cases[[8L]][[1L]], "month"), kalo(c("2024-07", NA, "1900-03")))
  expect_identical(nanoarrow::convert_array(cases[[8L]][[1L]], to = kalo("2024Q1")),
                   kalo(c("2024Q3", NA, "1900Q1")))
  expect_identical(nanoarrow::convert_array(cases[[1L]][[1L]], to = new_kalo(double(), "datetime", tz = "UTC")),
                   kalo(p, tz = "UTC"))
})

test_that("sliced arrays read from their offset", {
  x <- kalo(c("2024-07-15 13:05:09.25", "2025-01-01 00:00:00.000001", NA, "1969-12-31 23:59:59.999999"), tz = "UTC")
  for (v in list(x, kalo(c("2024-07", NA, "2024-09", "2024-10")))) {
    a <- nanoarrow::nanoarrow_array_modify(nanoarrow::as_nanoarrow_array(v), list(offset = 1L, length = 3L))
    expect_identical(kalo(a), v[2:4])
  }
  # a sliced record batch: its columns keep their own offsets
  df <- data.frame(d = kalo(c("2024-07-01", "2024-07-31", "2024-08-01", "2024-09-01")), v = c(1, 2, 4, 8))
  b <- nanoarrow::nanoarrow_array_modify(nanoarrow::as_nanoarrow_array(df), list(offset = 1L, length = 2L))
  expect_identical(kalo(b), `row.names<-`(df[2:3, ], NULL))
  expect_identical(batch_aggregate(nanoarrow::basic_array_stream(list(b), validate = FALSE), "month")$value, c(2, 4))
})

test_that("values finer than a kind, out of range or of other types are clear errors", {
  t1 <- kalo("2024-07-15 13:05:09.25", tz = "UTC")
  expect_error(kalo(int64_as(c(0, 1500), nanoarrow::na_timestamp("ns"))),
               "timestamp\\[ns\\] element 2 is finer than a microsecond")
  expect_error(kalo(int64_as(c(86400000, 1), nanoarrow::na_date64())), "date64 element 2 is finer than a whole day")
  expect_error(kalo(int64_as(1e15, nanoarrow::na_timestamp("s"))), "outside the range of kalo date-times")
  expect_error(kalo(int32_as(2932897L, nanoarrow::na_date32())), "element 1 \\(2932897\\) is outside the range of kalo dates")
  expect_error(kalo(int32_as(86400001L, nanoarrow::na_time32("ms"))), "outside the range of kalo times of day")
  expect_error(kalo(int64_as(0, nanoarrow::na_timestamp("s", "+05:30"))), "not a whole number of hours")
  # whole-hour offsets map to R's Etc zones where it has one, and are refused beyond them
  offsets <- c("+14:00", "+15:00", "-12:00", "-13:00", "+00:00", "-0300")
  read <- vapply(offsets, function(o) tryCatch(attr(kalo(int64_as(0, nanoarrow::na_timestamp("s", o))), "tz"),
                                               error = function(e) conditionMessage(e)), "")
  expect_identical(unname(read[c(1, 3, 5, 6)]), c("Etc/GMT-14", "Etc/GMT+12", "UTC", "Etc/GMT+3"))
  expect_match(read[c(2, 4)], "is an offset beyond those of R's zone database \\(-12:00 to \\+14:00\\)")
  expect_identical(hour_of(kalo(int64_as(0, nanoarrow::na_timestamp("s", "+14:00")))), 14L)
  expect_error(kalo(int64_as(0, nanoarrow::na_timestamp("s", "Mars/Olympus"))), "must name a time zone")
  expect_error(kalo(nanoarrow::as_nanoarrow_array(1:3)), "An Arrow int32 array has no kalo kind")
  expect_error(nanoarrow::as_nanoarrow_array(t1, schema = nanoarrow::na_timestamp("s")),
               "element 1 has a fraction of a second finer than the Arrow unit \\(s\\)")
  expect_error(nanoarrow::as_nanoarrow_array(kalo("1000-01-01 00:00Z", tz = "UTC"), schema = nanoarrow::na_timestamp("ns")),
               "outside the range of 64-bit counts")
  expect_error(nanoarrow::as_nanoarrow_array(kalo("2024-07"), schema = nanoarrow::na_date32()),
               "can't be written as the Arrow type date32.*kalo.month")
  expect_error(nanoarrow::convert_array(nanoarrow::as_nanoarrow_array(tdiff(1, "sec")), to = kalo("2024-07")),
               "Can't convert an Arrow duration\\[us\\] array to a kalo month")
  bad <- nanoarrow::nanoarrow_extension_array(nanoarrow::as_nanoarrow_array(1L), "kalo.tdiff", "{\"unit\":\"fortnight\"}")
  expect_error(kalo(bad), "kalo.tdiff has metadata without a valid unit")
  # a month that does not exist in the extension's storage
  expect_error(kalo(nanoarrow::nanoarrow_extension_array(nanoarrow::as_nanoarrow_array(120000L), "kalo.month")),
               "outside the range of kalo months")
})

test_that("a data frame of every kind round-trips through an IPC file", {
  x <- every_kind()
  df <- data.frame(v = c(1.5, NA, 3), s = c("a", NA, "c"))
  for (nm in names(x)) df[[nm]] <- x[[nm]][1:3]
  f <- tempfile(fileext = ".arrows")
  on.exit(unlink(f))
  nanoarrow::write_nanoarrow(df, f)
  expect_identical(kalo(nanoarrow::read_nanoarrow(f)), df)
  # nanoarrow's own conversion to a prototype with kalo columns
  expect_identical(nanoarrow::convert_array_stream(nanoarrow::read_nanoarrow(f), to = df[0L, ]), df)
  # and without one: kalo columns for the extension types
  keep <- c("v", "year", "month", "week", "months", "tint_month", "tint_dttm")
  back <- nanoarrow::convert_array(nanoarrow::as_nanoarrow_array(df[keep]))
  expect_identical(back, df[keep])
  # several batches come back as one data frame
  s <- nanoarrow::basic_array_stream(list(df[1:2, ], df[3, ]))
  r <- kalo(s)
  expect_identical(r, `row.names<-`(df, NULL))
})
