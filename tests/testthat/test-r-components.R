# Building indices from components.

test_that("components build every kind, recycle, and give NA for invalid combinations", {
  tbl <- list(
    list(from_ymd(2024, 2, 28:30), c("2024-02-28", "2024-02-29", NA)),
    list(from_ymd(c(a = 2023, b = 2024), 2, 29), c(a = NA, b = "2024-02-29")),
    list(from_yq(2024, c(1, 4, 5)), c("2024Q1", "2024Q4", NA)),
    list(from_ym(c(2024, 10000), 7), c("2024-07", NA)),
    list(from_yw(c(2020, 2021), 53), c("2020-W53", NA)),
    list(from_yw(2020, 53, weekday = 5:8), c("2021-01-01", "2021-01-02", "2021-01-03", NA)),
    list(from_yj(c(2020, 2021), 366), c("2020-12-31", NA)),
    list(from_hms(c(13, 24, 24), c(5, 0, 1), c(9.25, 0, 0)), c("13:05:09.25", "24:00:00.00", NA)),
    list(from_ymd(integer(), 1, 1), character())
  )
  for (i in seq_along(tbl)) expect_identical(format(tbl[[i]][[1]]), tbl[[i]][[2]], info = i)
  expect_s3_class(from_ymd(2024L, 7L, 15L), "kalo_date")
  expect_s3_class(from_yw(2024, 1), "kalo_week")
})

test_that("from_local reads wall-clock times in a zone with the documented rule", {
  d <- kalo(c("2024-07-15", "2024-03-31", "2024-10-27", "2024-10-27"))
  h <- from_hms(c(13, 2, 2, 1), c(5, 30, 30, 59))
  x <- from_local(d, h, tz = "Europe/Berlin")
  expect_identical(format(x), c("2024-07-15 13:05+0200", "2024-03-31 03:30+0200", "2024-10-27 02:30+0200",
                                "2024-10-27 01:59+0200"))
  expect_identical(format(from_local(d[3], h[3], tz = "Europe/Berlin", ambiguous = "latest")),
                   "2024-10-27 02:30+0100")
  expect_identical(unclass_all(from_local(d[2], h[2], tz = "Europe/Berlin", nonexistent = "NA")), NA_real_)
  # Agrees with base R away from transitions.
  set.seed(2)
  dd <- new_kalo(sample(0L:20000L, 500), "date")
  hh <- new_kalo(round(runif(500, 0, 86399)), "time")
  got <- from_local(dd, hh, tz = "America/New_York")
  want <- as.POSIXct(paste(format(dd), format(hh)), tz = "America/New_York")
  expect_identical(unclass_all(got), as.double(want))
})

test_that("components take whole numbers only", {
  expect_error(from_ymd(2024.5, 1, 1), "`year` must hold whole numbers; element 1 is 2024.5")
  expect_error(from_ym("2024", 1), "`year` must be an integer vector, not a character")
  expect_error(from_hms(1, 2, "3"), "`second` must be a numeric vector")
  expect_error(from_local("2024-01-01", 0, tz = "Nowhere"), "must name a time zone")
})
