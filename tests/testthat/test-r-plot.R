# Plots: calendar axes in base graphics, histograms, and ggplot2 scales.

# Draws into a PNG file under tempdir() for the rest of the calling test.
local_png <- function(env = parent.frame()) {
  f <- tempfile("kalo-plot-", fileext = ".png")
  png(f, width = 800, height = 500)
  dev <- dev.cur()
  do.call(on.exit, list(bquote({ dev.off(.(dev)); unlink(.(f)) }), add = TRUE), envir = env)
  invisible(f)
}

raw_num <- function(x) as.double(unclass_all(x))

# Plots x against its positions and returns the ticks the axis method gives.
ticks_of <- function(x) {
  plot(x, seq_along(x))
  Axis(x, side = 1)
}

test_that("axes tick at each kind's boundaries with calendar labels", {
  local_png()
  berlin <- function(s) kalo(s, tz = "Europe/Berlin")
  t0 <- berlin("2024-07-15 13:05:09")
  cases <- list(
    list(x = seq(kalo("2024-01"), by = 1, length.out = 30),
         at = kalo(c("2024-01", "2024-07", "2025-01", "2025-07", "2026-01", "2026-07")),
         lab = c("Jan 2024", "Jul 2024", "Jan 2025", "Jul 2025", "Jan 2026", "Jul 2026")),
    list(x = seq(kalo("2024-03"), by = 1, length.out = 4),
         at = kalo(c("2024-03", "2024-04", "2024-05", "2024-06")),
         lab = c("Mar 2024", "Apr 2024", "May 2024", "Jun 2024")),
    list(x = seq(kalo("2020Q1"), by = 1, length.out = 9),
         at = kalo(c("2020Q1", "2020Q3", "2021Q1", "2021Q3", "2022Q1")),
         lab = c("2020Q1", "2020Q3", "2021Q1", "2021Q3", "2022Q1")),
    list(x = seq(kalo("2020Q1"), by = 1, length.out = 40),
         at = kalo(paste0(seq(2020, 2030, 2), "Q1")), lab = as.character(seq(2020, 2030, 2))),
    list(x = seq(kalo("2024-W01"), by = 1, length.out = 20),
         at = kalo(sprintf("2024-W%02d", c(1, 5, 9, 13, 17))),
         lab = sprintf("2024-W%02d", c(1, 5, 9, 13, 17))),
    list(x = seq(kalo("2024-W01"), by = 1, length.out = 200),
         at = kalo(paste0(2024:2027, "-W01")), lab = as.character(2024:2027)),
    list(x = kalo(1900:2024, "year"), at = kalo(seq(1900, 2020, 20), "year"),
         lab = as.character(seq(1900, 2020, 20))),
    list(x = seq(kalo("2024-07-01"), by = 1, length.out = 120),
         at = kalo(c("2024-07-01", "2024-08-01", "2024-09-01", "2024-10-01", "2024-11-01")),
         lab = c("Jul 2024", "Aug 2024", "Sep 2024", "Oct 2024", "Nov 2024")),
    list(x = seq(kalo("2024-07-01"), by = 1, length.out = 20),
         at = kalo(c("2024-07-01", "2024-07-08", "2024-07-15")), lab = c("Jul 01", "Jul 08", "Jul 15")),
    # Every other day: the odd days of the month.
    list(x = seq(kalo("2024-07-25"), by = 1, length.out = 12),
         at = kalo(c("2024-07-25", "2024-07-27", "2024-07-29", "2024-08-01", "2024-08-03", "2024-08-05")),
         lab = c("Jul 25", "Jul 27", "Jul 29", "Aug 01", "Aug 03", "Aug 05")),
    # Days across a new year carry the year.
    list(x = seq(kalo("2024-12-01"), by = 1, length.out = 60),
         at = kalo(c("2024-12-01", "2024-12-16", "2025-01-01", "2025-01-16")),
         lab = c("2024-12-01", "2024-12-16", "2025-01-01", "2025-01-16")),
    # Date-times: local clock times of their zone; midnight shows the day.
    list(x = t0 + c(0, 5 * 3600),
         at = berlin(sprintf("2024-07-15 %02d:00", 13:18)), lab = sprintf("%02d:00", 13:18)),
    list(x = t0 + c(0, 3 * 86400),
         at = berlin(c("2024-07-15 12:00", "2024-07-16 00:00", "2024-07-16 12:00", "2024-07-17 00:00",
                       "2024-07-17 12:00", "2024-07-18 00:00", "2024-07-18 12:00")),
         lab = c("12:00", "Jul 16", "12:00", "Jul 17", "12:00", "Jul 18", "12:00")),
    list(x = t0 + c(0, 0.7), at = t0 + (0:7) / 10, lab = sprintf("13:05:09.%d", 0:7)),
    list(x = t0 + c(0, 40 * 86400),
         at = berlin(paste(c("2024-07-15", "2024-07-22", "2024-07-29", "2024-08-05", "2024-08-12",
                             "2024-08-19", "2024-08-26"), "00:00")),
         lab = c("Jul 15", "Jul 22", "Jul 29", "Aug 05", "Aug 12", "Aug 19", "Aug 26")),
    # The repeated hour when clocks go back has two ticks an hour apart.
    list(x = berlin("2024-10-27 00:10") + c(0, 6 * 3600),
         at = berlin("2024-10-27 00:00") + (0:6) * 3600,
         lab = c("00:00", "01:00", "02:00", "02:00", "03:00", "04:00", "05:00")),
    list(x = kalo(c("10:00", "10:20")), at = kalo(sprintf("10:%02d", seq(0, 20, 5))),
         lab = sprintf("10:%02d", seq(0, 20, 5))),
    list(x = kalo(c("00:00", "23:59")), at = kalo(c("00:00", "06:00", "12:00", "18:00")),
         lab = c("00:00", "06:00", "12:00", "18:00"))
  )
  for (i in seq_along(cases)) {
    cs <- cases[[i]]
    tk <- ticks_of(cs$x)
    expect_equal(unname(tk), raw_num(cs$at), tolerance = 1e-12, info = i)
    expect_identical(names(tk), cs$lab, info = i)
  }
})

test_that("plot, lines, points and a kalo y axis draw with the calendar axis", {
  local_png()
  d <- seq(kalo("2024-07-01"), by = 1, length.out = 100)
  v <- sin(seq_along(d) / 10)
  expect_silent({
    plot(d, v, type = "l")
    lines(d, v / 2)
    points(d[1:10], v[1:10])
  })
  expect_identical(Axis(d, side = 1), axis_kalo(1, d))
  halves <- c("Jul 01", "Jul 16", "Aug 01", "Aug 16", "Sep 01", "Sep 16", "Oct 01")
  plot(v, d)
  expect_identical(names(axis_kalo(2, d)), halves)
  # plot(x) alone puts x on the y axis.
  expect_silent(plot(d))
  expect_identical(names(Axis(d, side = 2)), halves)
})

test_that("axis_kalo takes a step, a format, positions and labels", {
  local_png()
  d <- seq(kalo("2024-07-01"), by = 1, length.out = 100)
  plot(d, seq_along(d), xaxt = "n")
  tk <- axis_kalo(1, d, step = "2 weeks")
  expect_identical(format(new_kalo(unname(tk), "date"), "%u"), rep("1", 8))
  expect_identical(names(tk)[1:3], c("Jul 01", "Jul 15", "Jul 29"))
  tk <- axis_kalo(1, d, step = tdiff(1, "month"), format = "%B")
  expect_identical(names(tk), c("July", "August", "September", "October"))
  tk <- axis_kalo(1, d, at = d[c(1, 50)], format = "%d/%m")
  expect_identical(tk, c(`01/07` = 19905, `19/08` = 19954))
  expect_identical(names(axis_kalo(1, d, at = d[c(1, 32)])), c("Jul 2024", "Aug 2024"))
  expect_null(names(axis_kalo(1, d, labels = FALSE)))
  expect_identical(names(axis_kalo(1, d, at = d[1:2], labels = c("a", "b"))), c("a", "b"))
  loc <- kalo_locale(months = c("janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet",
                                "ao\u00fbt", "septembre", "octobre", "novembre", "d\u00e9cembre"))
  expect_identical(names(axis_kalo(1, d, step = "month", format = "%B", locale = loc))[1:2], c("juillet", "ao\u00fbt"))
})

test_that("axis_kalo refuses what it can't draw", {
  local_png()
  m <- seq(kalo("2024-01"), by = 1, length.out = 12)
  plot(m, seq_along(m))
  expect_error(axis_kalo(1, 1:3), "must be a kalo time index")
  expect_error(axis_kalo(5, m), "`side` must be 1, 2, 3 or 4, not 5")
  expect_error(axis_kalo("x", m), "`side` must be 1, 2, 3 or 4")
  expect_error(axis_kalo(1, m, step = "6 hours"), "month axis can't have ticks in steps of seconds, minutes or hours; use steps of years, quarters or months")
  expect_error(axis_kalo(1, m, step = "fortnight"), "`step` must be a unit")
  expect_error(axis_kalo(1, m, step = "1 sec"), "month axis can't have ticks in steps of seconds")
  d <- seq(kalo("1900-01-01"), by = 365 * 100, length.out = 2)
  plot(d, 1:2)
  expect_error(axis_kalo(1, d, step = "day"), "A step of 1 day is too fine for this range: it gives about 3")
  expect_error(axis_kalo(1, m, at = kalo("2024-01-01")), "`at` must be a kalo month vector")
  expect_error(axis_kalo(1, m, at = "2024-01"), "`at` must be a kalo month vector or raw positions")
  expect_error(axis_kalo(1, m, format = 3), "`format` must be a single string")
  expect_error(axis_kalo(1, m, labels = NA), "`labels` must be TRUE or FALSE")
})

test_that("ticks lie on block boundaries, at most a few, over ranges of every size", {
  steps <- list(year = 1, quarter = 1, month = 1, week = 1, date = 1, datetime = 0.001, time = 0.001)
  spans <- list(year = c(1, 9000), quarter = c(1, 2000), month = c(1, 5000), week = c(1, 20000),
                date = c(1, 2e6), datetime = c(0.004, 3e10), time = c(0.004, 86000))
  set.seed(19)
  for (kind in names(spans)) {
    w <- exp(seq(log(spans[[kind]][1]), log(spans[[kind]][2]), length.out = 60)) + steps[[kind]] * 3
    lo <- switch(kind, year = 1000, quarter = 8000, month = 24000, week = 2800, date = 19000,
                 datetime = 1.7e9, time = 0) + runif(60, 0, 1) * (if (kind == "time") 0 else 5)
    if (kind == "time") w <- pmin(w, 86399)
    tz <- if (kind == "datetime") "America/New_York" else ""
    bad <- character()
    for (j in seq_along(w)) {
      tk <- kalo:::kalo_ticks(kind, tz, lo[j], lo[j] + w[j])
      x <- new_kalo(tk$at, kind, tz = tz)
      on_grid <- if (isTRUE(tk$step$odd_days)) {
        isTRUE(all.equal(raw_num(floor_to(x, "day")), tk$at)) && all(day_of(x) %% 2L == 1L & day_of(x) <= 29L)
      } else {
        u <- kalo:::as_tdiff(if (tk$step$l == "t") tk$step$n else as.integer(tk$step$n), tk$step$l)
        isTRUE(all.equal(raw_num(floor_to(x, u)), tk$at, tolerance = 1e-12))
      }
      n <- length(tk$at)
      ok <- n >= 1L && n <= 10L && all(diff(tk$at) > 0) && on_grid && !anyNA(tk$labels) &&
        length(tk$labels) == n
      if (!ok) bad <- c(bad, sprintf("over %g from %g: %d ticks", w[j], lo[j], n))
    }
    expect_identical(bad, character(), info = kind)
  }
})

test_that("hist counts in calendar bins and draws a calendar axis", {
  local_png()
  d <- kalo("2024-01-01") + c(0, 3, 40, 41, 45, 80, 82, 85, 88, 91)
  h <- hist(d, "month", plot = FALSE)
  expect_identical(h$breaks, raw_num(kalo(c("2024-01-01", "2024-02-01", "2024-03-01", "2024-04-01",
                                              "2024-05-01"))))
  # Each day counts in the month that holds it: 2024-04-01 starts the last bin.
  expect_identical(h$counts, c(2L, 3L, 4L, 1L))
  h <- hist(d, kalo(c("2024-01-01", "2024-03-01", "2024-06-01")), plot = FALSE)
  expect_identical(h$counts, c(5L, 5L))
  expect_silent(h <- hist(d))
  expect_identical(sum(h$counts), 10L)
  expect_silent(hist(d, "2 weeks", col = "grey"))
  expect_identical(sum(hist(d, 4, plot = FALSE)$counts), 10L)
  m <- kalo(c("2024-01", "2024-01", "2024-12", NA))
  expect_identical(hist(m, "quarter", plot = FALSE)$counts, c(2L, 0L, 0L, 1L))
  t <- kalo("2024-07-15 00:00", tz = "UTC") + c(0, 1, 3599, 3600, 7199, 7200)
  expect_identical(hist(t, "hour", plot = FALSE)$counts, c(3L, 2L, 1L))
  # The last bin, and bins at a kind's limits, exist: each value counts once.
  lim_t <- kalo_limits("datetime")
  edge <- list(
    list(kalo(c("01:00", "06:00", "18:00")), NULL, c(0, 21600, 43200, 64800, 86400), c(1L, 1L, 0L, 1L)),
    list(kalo(c("00:00", "24:00")), "12 hours", c(0, 43200, 86400, 86401), c(1L, 0L, 1L)),
    list(kalo(c("9999-01-01", "9999-12-31")), "year", c(2932532, 2932897), 2L),
    list(kalo(c("0000-01-01", "0000-01-02")), "year", c(-719528, -719162), 2L),
    list(kalo(c("9999-07", "9999-12")), "quarter", c(119994, 119997, 120000), c(1L, 1L)),
    list(lim_t, "5000 years", c(raw_num(lim_t)[1], 95617584000, raw_num(lim_t)[2] + 1), c(1L, 1L)),
    list(kalo("2024-05-05"), "month", raw_num(kalo(c("2024-05-01", "2024-06-01"))), 1L))
  for (e in edge) {
    h <- hist(e[[1]], e[[2]], plot = FALSE)
    expect_identical(list(h$breaks, h$counts), list(as.double(e[[3]]), e[[4]]), info = format(e[[1]])[1])
  }
  expect_lt(length(hist(lim_t, plot = FALSE)$breaks), 10L)
  expect_error(hist(kalo(NA, "date")), "at least one value")
  expect_error(hist(m, "day"), "month axis can't have ticks in steps of days")
  expect_error(hist(kalo(c("2000-01-01 00:00", "2024-01-01 00:00"), tz = "UTC"), "1 sec"),
               "A step of 1 second is too fine")
})

# ---- ggplot2 ------------------------------------------------------------------

panel_x <- function(p) ggplot2::ggplot_build(p)$layout$panel_params[[1]]

test_that("ggplot2 shows kalo columns with calendar breaks and labels", {
  skip_if_not(has_pkg("ggplot2"))
  local_png()
  df <- data.frame(month = seq(kalo("2022-01"), by = 1, length.out = 30), value = cumsum(sin(1:30 / 3)))
  p <- ggplot2::ggplot(df, ggplot2::aes(month, value)) + ggplot2::geom_line()
  pp <- panel_x(p)
  expect_identical(pp$x$breaks, raw_num(kalo(c("2022-01", "2022-07", "2023-01", "2023-07", "2024-01",
                                               "2024-07"))))
  expect_identical(pp$x$get_labels(), c("Jan 2022", "Jul 2022", "Jan 2023", "Jul 2023", "Jan 2024",
                                        "Jul 2024"))
  pp <- panel_x(p + scale_x_kalo(breaks = "3 months", format = "%b %y"))
  expect_identical(pp$x$get_labels()[1:3], c("Jan 22", "Apr 22", "Jul 22"))
  pp <- panel_x(p + scale_x_kalo(breaks = kalo(c("2022-06", "2023-06")), labels = c("a", "b")))
  expect_identical(pp$x$breaks, raw_num(kalo(c("2022-06", "2023-06"))))
  expect_identical(pp$x$get_labels(), c("a", "b"))
  pp <- suppressWarnings(panel_x(p + scale_x_kalo(limits = kalo(c("2022-06", "2023-06")))))
  expect_identical(pp$x$get_labels(), c("Jul 2022", "Sep 2022", "Nov 2022", "Jan 2023", "Mar 2023",
                                        "May 2023"))
  # Date-times on the y axis, in their zone.
  t <- kalo("2024-07-15 13:05:09", tz = "Europe/Berlin") + (0:47) * 3600
  pp <- panel_x(ggplot2::ggplot(data.frame(t = t, v = 1:48), ggplot2::aes(v, t)) + ggplot2::geom_point())
  expect_identical(pp$y$get_labels(), c("12:00", "Jul 16", "12:00", "Jul 17", "12:00"))
  expect_equal(pp$y$breaks, raw_num(kalo("2024-07-15 12:00", tz = "Europe/Berlin") + (0:4) * 43200))
  # A drawn plot.
  expect_silent(print(p + ggplot2::geom_vline(xintercept = kalo("2023-01"))))
})

test_that("kalo scales refuse bad arguments and mixed kinds", {
  skip_if_not(has_pkg("ggplot2"))
  expect_error(scale_x_kalo(breaks = "fortnight"), "`breaks` must be a unit")
  expect_error(scale_y_kalo(format = 1), "`format` must be a single string")
  expect_error(scale_x_kalo(limits = kalo("2024-01")), "`limits` must be two values")
  df <- data.frame(m = seq(kalo("2022-01"), by = 1, length.out = 3), v = 1:3)
  p <- ggplot2::ggplot(df, ggplot2::aes(m, v)) + ggplot2::geom_point() + scale_x_kalo(breaks = "1 hour")
  expect_error(ggplot2::ggplot_build(p), "ticks in steps of seconds")
  p <- ggplot2::ggplot(df, ggplot2::aes(m, v)) + ggplot2::geom_point() +
    ggplot2::geom_vline(xintercept = kalo("2022"))
  expect_error(ggplot2::ggplot_build(p), "A layer \\(kalo year values\\) can't be drawn on a kalo month axis")
})

test_that("layers and limits of another kind are drawn in the axis's kind or refused", {
  skip_if_not(has_pkg("ggplot2"))
  # On each axis, values of a finer kind are drawn at the axis value that
  # holds them (base Date and POSIXct as kalo dates and date-times); values
  # of a coarser kind, or weeks with months, are errors.
  axes <- list(month = seq(kalo("2022-01"), by = 1, length.out = 24),
               quarter = seq(kalo("2022Q1"), by = 1, length.out = 8),
               year = seq(kalo("2020"), by = 1, length.out = 5),
               week = seq(kalo("2022-W01"), by = 1, length.out = 30),
               date = kalo("2022-01-01") + 0:40)
  layer <- list(base_date = as.Date("2022-02-15"), kalo_date = kalo("2022-02-15"),
                base_dttm = as.POSIXct("2022-02-15 13:00", tz = "UTC"), month = kalo("2022-02"),
                year = kalo("2022"))
  xpos <- function(ax, v) {
    p <- ggplot2::ggplot(data.frame(x = ax, y = seq_along(ax)), ggplot2::aes(x, y)) + ggplot2::geom_point() +
      ggplot2::geom_vline(xintercept = v)
    tryCatch(ggplot2::ggplot_build(p)$data[[2]]$xintercept, error = function(e) "error")
  }
  in_kind <- function(v, k) as.double(unclass_all(kalo(kalo(v), k)))
  for (k in names(axes)) {
    for (l in names(layer)) {
      v <- layer[[l]]
      lk <- kind_of_r(kalo(v))
      ok <- lk == k || switch(k, year = lk %in% c("month", "date", "datetime"),
                              quarter = lk %in% c("month", "date", "datetime"),
                              month = , week = lk %in% c("date", "datetime"), date = lk == "datetime")
      expect_identical(xpos(axes[[k]], v), if (ok) in_kind(v, k) else "error", info = paste(k, l))
    }
  }
  # limits of another kind, kalo or base, are read in the axis's kind
  p <- ggplot2::ggplot(data.frame(m = axes$month, v = 1:24), ggplot2::aes(m, v)) + ggplot2::geom_point()
  for (lim in list(kalo(c("2022-06-10", "2023-06-01")), as.Date(c("2022-06-10", "2023-06-01")))) {
    pp <- suppressWarnings(panel_x(p + scale_x_kalo(limits = lim)))
    expect_identical(pp$x$get_limits(), raw_num(kalo(c("2022-06", "2023-06"))))
  }
  expect_error(ggplot2::ggplot_build(p + scale_x_kalo(limits = kalo(c("2022", "2023")))),
               "`limits` \\(kalo year values\\) can't be drawn on a kalo month axis.*kalo\\(x, \"month\"\\)")
})

test_that("without ggplot2 the scales say how to install it", {
  # A fresh R that sees kalo's library but not the site library.
  code <- paste0("library(kalo); if (requireNamespace('ggplot2', quietly = TRUE)) cat('HAS GGPLOT2') else ",
                 "cat(tryCatch(scale_y_kalo(), error = conditionMessage))")
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)),
                                  env = c(paste0("R_LIBS=", dirname(find.package("kalo"))),
                                          "R_LIBS_SITE=/nonexistent", "R_LIBS_USER=/nonexistent"),
                                  stdout = TRUE, stderr = TRUE))
  out <- paste(out, collapse = "\n")
  skip_if(grepl("HAS GGPLOT2", out, fixed = TRUE), "ggplot2 is in kalo's own library")
  expect_match(out, "The ggplot2 package is needed for kalo scales but is not installed", fixed = TRUE)
  expect_match(out, "install.packages(\"ggplot2\")", fixed = TRUE)
})

test_that("hist bins exist at both limits of every kind, for each step it takes", {
  units <- list(year = c("year", "10 years"), quarter = c("quarter", "year"), month = c("month", "quarter", "year"),
                week = c("week", "2 weeks", "year"), date = c("day", "week", "month", "quarter", "year", "15 days"),
                datetime = c("hour", "day", "month", "year", "15 min"), time = c("hour", "15 min", "6 hours", "sec"))
  bad <- character()
  for (k in names(units)) {
    lim <- kalo_limits(k)
    for (u in c(list(NULL), as.list(units[[k]]))) {
      for (x in list(lim, lim[1], lim[2])) {
        r <- tryCatch({
          h <- hist(x, u, plot = FALSE)
          if (sum(h$counts) == length(x) && !is.unsorted(h$breaks, strictly = TRUE)) "ok" else "wrong bins"
        }, error = function(e) conditionMessage(e))
        # a step too fine for the whole range is refused, as it should be
        if (r != "ok" && !grepl("too fine", r)) bad <- c(bad, paste(k, if (is.null(u)) "auto" else u, length(x), r))
      }
    }
  }
  expect_identical(bad, character())
})
