# The shared argument checks and kalo's classed errors.

test_that("errors are kalo_error conditions of one family each, with the user's call", {
  d <- kalo(c("2024-01-02", "2024-01-01"))
  fam <- list(
    list(quote(year_of(1:3)), "kind", "year_of"),
    list(quote(c(kalo("2024-01-01"), kalo("2024Q1"))), "kind", "c"),
    list(quote(ord_unique(d)), "unsorted", "ord_unique"),
    list(quote(floor_to(d, "fortnight")), "unit", "floor_to"),
    list(quote(floor_to(d, tdiff(-1, "day"))), "unit", "floor_to"),
    list(quote(add_bizdays(d, 1:3)), "length", "add_bizdays"),
    list(quote(kalo("2024-01-01") * 2), "operator", "Ops"),
    list(quote(tinterval(d[2], d[1] + 1L) * 2), "operator", "Ops"),
    list(quote(format(structure(1.5, class = c("kalo_date", "kalo")))), "invalid", "format"),
    list(quote(kalo(1:3, kind = "mnth")), "argument", "kalo"),
    list(quote(ord_match(sort(d), sort(d), roll = "back")), "argument", "ord_match"),
    list(quote(week_of(d, "mmwr")), "argument", "week_of"))
  if (has_pkg("nanoarrow")) {
    fam <- c(fam, list(list(quote(kalo(nanoarrow::as_nanoarrow_array(1:3))), "arrow", "kalo")))
  }
  for (f in fam) {
    e <- tryCatch(eval(f[[1L]]), error = identity)
    info <- deparse(f[[1L]])
    expect_s3_class(e, c(paste0("kalo_error_", f[[2L]]), "kalo_error", "simpleError", "error", "condition"),
                    exact = TRUE)
    expect_true(startsWith(deparse(conditionCall(e))[1L], f[[3L]]), info = info)
  }
})

test_that("weekday numbers meet one check, as vectors and as a week start", {
  m <- kalo("2024-11")
  d <- kalo("2024-11-15")
  for (bad in list(0, 8, 2.5, "1")) {
    for (f in list(function(w) nth_weekday_in(m, w), function(w) last_weekday_in(m, w),
                   function(w) weekday_after(d, w), function(w) is_bizday(d, weekend = w))) {
      e <- tryCatch(f(bad), error = identity)
      expect_s3_class(e, "kalo_error_argument")
      expect_match(conditionMessage(e), if (is.numeric(bad) && bad == trunc(bad))
        "must hold weekday numbers from 1 to 7; element 1 is" else "whole numbers|integer vector|weekday numbers",
        info = deparse(body(f)))
    }
    expect_error(floor_to(d, "week", week_start = bad), "`week_start` must be the weekday weeks start on, 1 \\(Monday\\) to 7")
  }
  expect_identical(is_bizday(d, weekend = c(a = 5, b = 6)), FALSE)
})

test_that("choices are matched by one rule, naming the argument and every choice", {
  d <- kalo(c("2024-01-01", "2024-01-02"))
  ch <- list(
    list(quote(week_of(d, "mmwr")), "`system` must be one of \"iso\", \"us\", \"epi\"; got \"mmwr\""),
    list(quote(ord_match(d, d, roll = "back")), "`roll` must be one of \"none\", \"backward\", \"forward\", \"nearest\"; got \"back\""),
    list(quote(ord_match(d, d, roll = 1)), "`roll` must be one of .*; got 1"),
    list(quote(kalo("2024-01-01 10:00", ambiguous = "first")), "`ambiguous` must be one of \"earliest\", \"latest\", \"NA\"; got \"first\""))
  for (c in ch) expect_error(eval(c[[1L]]), c[[2L]], info = deparse(c[[1L]]))
  expect_identical(week_of(d), week_of(d, "iso"))
})
