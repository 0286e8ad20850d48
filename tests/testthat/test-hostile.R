# Every registered routine, with each argument in turn replaced by each hostile
# value, returns a value or raises an ordinary R error: nothing crashes, and
# (in the sanitizer build) nothing reads or writes outside a vector.

locale <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
            c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")

# A typical, valid call of every routine. Functions, so that every call gets
# fresh objects (fi2match rewrites its first argument in place).
typical <- list(
  validate_y = function() list(c(2020L, NA)), is_leap_year = function() list(c(2020L, NA)),
  validate_q = function() list(8080L), q2y = function() list(8080L), y2q = function() list(2020L),
  q2qrtr = function() list(8080L), validate_m = function() list(24240L), m2y = function() list(24240L),
  y2m = function() list(2020L), m2q = function() list(24240L), q2m = function() list(8080L),
  m2mnth = function() list(24240L),
  weeks_in_year = function() list(2020L), validate_w = function() list(2661L), w2week = function() list(2661L),
  w2y = function() list(2661L), y2w = function() list(2020L), w2d = function() list(2661L),
  d2w = function() list(19919L),
  days_in_quarter = function() list(8080L), days_in_month = function() list(24240L),
  validate_d = function() list(19919L), day_of_year = function() list(19919L),
  day_of_week = function() list(19919L), d2day = function() list(19919L), d2y = function() list(19919L),
  y2d = function() list(2020L), d2q = function() list(19919L), q2d = function() list(8080L),
  d2m = function() list(19919L), m2d = function() list(24240L), last_day_in_month = function() list(24240L),
  d2jdn = function() list(19919L), jdn2d = function() list(2460507L), easter = function() list(2024L),
  yqm2yf = function() list(c(8080L, 8081L), "q"), w2yf = function() list(2661L), d2yf = function() list(19919L),
  floor_yqm = function() list(c(1969L, 1975L), 10L), ceiling_y = function() list(1975L, 10L),
  ceiling_q = function() list(8081L, 2L), ceiling_m = function() list(24241L, 3L),
  floor_w = function() list(2661L, 2L), ceiling_w = function() list(2661L, 2L),
  ceiling_w_ext = function() list(2661L, 2L),
  floor_d = function() list(19919L, 15L), ceiling_d = function() list(19919L, 7L),
  validate_yq = function() list(2020L, 1:4), validate_ym = function() list(2020L, 1:12),
  validate_yw = function() list(2020L, c(1L, 53L)), validate_yj = function() list(2020L, c(1L, 366L)),
  validate_ymd = function() list(2020L, 2L, 28:30), validate_ywu = function() list(2020L, 53L, 1:7),
  inc_w_by_y = function() list(2661L, 1L), inc_d_by_m = function() list(30L, 1:3),
  lastdwinmonth = function() list(5L, 24292L), nthdwinmonth = function() list(1L, 1L, 24294L),
  nthdwafter = function() list(1L, 4L, 0L), nthdwbefore = function() list(1L, 4L, 0L),
  validate_t = function() list(c(0, 1.5)), validate_h = function() list(c(0, 86400)),
  validate_hms = function() list(12L, 30L, 15.5), plt_ymd2d = function() list(70L, 0L, 1L, NULL),
  plt_hms2h = function() list(1L, 2L, 3.5, NULL),
  plt_midnightdiff = function() list(0L, 69L, 11L, 31L, 23L, 0L, 0),
  dh2t_aux = function() list(0, 86400, 3600), h2hour = function() list(3725.5),
  h2min = function() list(3725.5), h2sec = function() list(3725.5),
  floor_h = function() list(3725.5, 60), ceiling_h = function() list(3725.5, 60),
  utc_blocks = function() list(c(3725.5, NA), 3600, TRUE),
  parse = function() list(c("2020-01-01", "01/02/2020"), c("ymd", "dmy"), "d", 1L, locale, "UTC", 69L),
  strpkalo = function() list(c("2020-01-01 10:00 UTC", "x"), c("%Y-%m-%d %H:%M %Z"), "t", 1L, locale, "UTC", 69L),
  parse_ext = function() list(c("2020-01-01 05:33+10", "x"), c("ymdHMz", "dmy"), "t", 1L, locale, "UTC", 69L),
  strpkalo_ext = function() list(c("2020-01-01 10:00:05.25+054116", "x"), c("%F %H:%M:%OS3%z", "%c"), "t", 1L, locale,
                                 "UTC", 69L),
  pattern_kind = function() list(c("%Y-%m-%d %H:%M", "%V", NA), 0L),
  strpkalo_user = function() list(c("8/1/2012  3:4:5", "x"), c("%m/%d/%Y %H:%M:%S", "%B %e %Y"), "t", 1L, locale,
                                  "UTC", 69L),
  parse_tdiff_yqmwd = function() list(c("3 months", NA)), parse_tdiff_t = function() list("1 day 2 hours"),
  parse_tinterval = function() list("2020 -- 2021 (1y)", " -- "),
  yqmwd2char = function() list(c(19919L, NA), "d"), t2char = function() list(19919L, 3600.5, 7200L, NULL),
  t2char_ext = function() list(19919L, 3600.5, 20476L, NULL),
  h2char = function() list(c(3600.25, NA)),
  format = function() list(c(19919L, NA), c(3600.5, 0), c(7200L, NA), c("CET", "UTC"), "t",
                           "%Y-%m-%d %H:%M:%OS3 %z %Z %b %A %p %%", locale),
  format_ext = function() list(c(19919L, NA), c(3600.5, 0), c(7200L, NA), c("CET", "UTC"), "t",
                               "%F %T %c %U %W %w %k %l %s %C %z %Z %%", locale),
  tdiff_yqmwd2char = function() list(c(5L, NA), "d"), tdiff_t2char = function() list(c(93784.5, NA)),
  aux_tdiff = function() list(c(45L, NA), "d"), format_tdiff = function() list(c("5d", NA), c("~1m", "")),
  tinterval2char = function() list(c("2020", NA, "2021", "2022")),
  format_tinterval = function() list(c("2020", NA, "2021", "2022"), c("1y", ""), " to ", "open"),
  autoparse_num = function() list(c(20201L, NA)), num2q = function() list(20201L), num2m = function() list(202012L),
  num2w = function() list(202053L), num2d = function() list(20200229L), q2num = function() list(8080L),
  m2num = function() list(24251L), w2num = function() list(2661L), d2num = function() list(19919L),
  tlimits = function() list("d"), engine_facts = function() list(), res_y = function() list(c(2000L, 2010L)), res_q = function() list(c(8080L, 8082L)),
  res_m = function() list(c(24240L, 24246L)), res_w = function() list(c(2609L, 2635L)),
  res_d = function() list(c(18262L, 18293L)), res_s = function() list(c(0, 30)), res_subs = function() list(c(1, 1.2)),
  res_min = function() list(c(0, 900)), res_h = function() list(c(0, 21600)), tunit = function() list(c(3600, 60)),
  res_i = function() list(c(6L, 9L)), range = function() list(c(3L, 1L, NA), TRUE),
  fi2match = function() list(c(0L, 1L, 2L), c(0.5, 1, 2), c(1, 2), 0L, NA_integer_),
  is_ordered = function() list(c(1L, 2L, 2L), TRUE), is_regular_t = function() list(c(0, 60, 120), 60),
  is_regular_th = function() list(c(82800, 0, 3600), 3600), unique_ord = function() list(c(1L, 1L, 2L)),
  intersect_ord = function() list(c(1L, 2L, 5L), 2:4), union_ord = function() list(c(1L, 3L), 2:4),
  setdiff_ord = function() list(c(1L, 2L, 3L), c(1L, 3L)), match_ord = function() list(c(1L, 2L, 5L), 2:3, 0L),
  merge_in_ord = function() list(c(1, 2, 2, 4), c(2, 2, 3, 4)), merge_out_ord = function() list(c(1L, 3L), 2:4),
  validate_tdiff_y = function() list(c(5L, NA)), validate_tdiff_q = function() list(5L),
  validate_tdiff_m = function() list(5L), validate_tdiff_w = function() list(5L),
  validate_tdiff_d = function() list(5L), validate_tdiff_t = function() list(c(5, NA)),
  intersect_tint = function() list(c(1L, 10L), c(5L, NA), c(NA, 3L), c(4L, 20L)),
  match_tint = function() list(c(5L, NA), c(6L, 0L), c(9L, 5L), 0L),
  in_tint_ord = function() list(c(1L, 5L, 10L), c(2L, 8L), c(5L, NA)),
  format_check = function() list("%F %T %OS9", "d"),
  asof_ord = function() list(c(1L, 3L, 5L), c(2L, 4L), -1L, 1, NA_integer_),
  run_starts = function() list(c(1, 1, 2)), agg_runs = function() list(c(1, 2, 3), c(1L, 3L), 1L, FALSE),
  block_starts = function() list(c(0, 600, 900, 1800), 900, 1000, c(0L, 3600L)),
  zone_periods = function() list(c(0, 600, 900, 1800), 900, 1000, c(0L, 3600L)),
  zone_utc_dh = function() list(c(0L, NA), c(3600, 0), 1000, c(0L, 3600L), 1L, 1L),
  bizday_is = function() list(c(19919L, NA), c(6L, 7L), c(19920L, 19925L)),
  bizday_add = function() list(19919L, c(-3L, 0L, 5L), c(6L, 7L), 19920L),
  bizday_diff = function() list(19919L, 19950L, c(6L, 7L), 19920L),
  bizday_nth = function() list(19906L, 19937L, c(1L, -1L), c(6L, 7L), 19920L),
  bizday_adjust = function() list(c(19918L, 19919L, NA), 3L, c(6L, 7L), 19920L),
  bizday_count = function() list(19919L, c(19950L, 19900L), 2L, c(6L, 7L), 19920L),
  agg_spans = function() list(c(1, NA, 3), c(1L, 2L, 4L), c(1L, 3L, 3L), 1:7, FALSE),
  count_units = function() list(19753L, 0, c(19782L, 19783L), 3600, "m", FALSE),
  yf2d = function() list(c(2024.5, NA, 2024)),
  res_step = function() list(c(0, 0.5, NA, 2)),
  seq_add = function() list(19919L, 1L, 3L, "d"), seq_d_by_m = function() list(19753L, 1L, 3L),
  key_groups = function() list(list(c(1L, 1L, 2L), c("a", "b", "b")), c(5, 7, 1)),
  asof_key = function() list(c(1L, 3L), list(c(1L, 1L, 2L)), c(5L, 9L, 4L), c(1L, 3L), list(c(1L, 1L, 2L)),
                             c(4L, 8L, 6L), -1L, Inf, NA_integer_, c(0L, 1L)),
  merge_key = function() list(1L, list(c("a", "a")), c(5, 9), 1L, list("a"), 5, 7L),
  tint_pairs = function() list(c(2, 7), c(2, 7), c(0, 5, 1), c(3, 9, 8), c(1L, 3L, 2L), 0L, TRUE),
  tint_reduce = function() list(c(1, 4, 10), c(3, 6, 12), TRUE),
  tint_diff = function() list(c(1, 20), c(10, 30), c(3, 25), c(4, 40), FALSE),
  zone_local = function() list(c(1711846800, NA), 1711846800, c(3600L, 7200L), "a"),
  zone_abbr = function() list(c(1711846800, NA), 1711846800, c("CET", "CEST")),
  zone_utc = function() list(c(1711852200, NA), 1711846800, c(3600L, 7200L), 1L, 1L, NULL),
  zone_round = function() list(c(1711846800, NA), 1711846800, c(3600L, 7200L), "t", 900, FALSE, 1L, 1L),
  round_dates = function() list(c(19919L, NA), "w", 2L, TRUE, 7L, 1L),
  date_weeks = function() list(c(19919L, NA), 7L, "w")
)

hostile <- list(
  null = function() NULL,
  int0 = function() integer(0), dbl0 = function() double(0), chr0 = function() character(0),
  lgl0 = function() logical(0), list0 = function() list(),
  na_int = function() NA_integer_, na_dbl = function() NA_real_, na_chr = function() NA_character_,
  na_lgl = function() NA, wrong_list = function() list(1L, "a"), wrong_cplx = function() 1i,
  wrong_env = function() globalenv(),
  long_string = function() strrep("9%Y-", 25000), long_names = function() rep(strrep("a", 1e5), 3),
  high_bytes = function() c(rawToChar(as.raw(128:255)), "\xe9t\xe9", "2020-01-01\xff"),
  int_max = function() .Machine$integer.max, int_min = function() -.Machine$integer.max,
  big = function() 1e300, neg_big = function() -1e300, inf = function() Inf, neg_inf = function() -Inf,
  nan = function() NaN, many_na = function() rep(NA_integer_, 7)
)

# Arguments are deep copies: fi2match rewrites its first argument in place, and
# must not rewrite a shared object such as .Machine$integer.max.
call_safely <- function(name, args) {
  args <- lapply(args, function(a) if (is.null(a) || is.environment(a)) a else unserialize(serialize(a, NULL)))
  tryCatch(suppressWarnings(do.call(K, c(list(name), args))), error = function(e) e)
}

test_that("the typical calls work as a baseline", {
  reg <- registered()
  expect_setequal(names(typical), registry$name)
  for (r in intersect(names(typical), names(reg))) {
    args <- typical[[r]]()
    expect_length(args, reg[[r]])
    expect_false(inherits(call_safely(r, args), "error"), info = r)
  }
})

test_that("every routine survives every hostile argument", {
  skip_unless_full()
  reg <- registered()
  for (r in intersect(names(typical), names(reg))) {
    n <- length(typical[[r]]())
    for (i in seq_len(n)) {
      for (h in names(hostile)) {
        args <- typical[[r]]()
        args[i] <- list(hostile[[h]]())
        res <- call_safely(r, args)
        expect_true(is.null(res) || is.atomic(res) || is.list(res) || inherits(res, "error"),
                    info = paste(r, i, h))
      }
      # A vector shorter and one longer than the others.
      for (len in c(1L, 9L)) {
        args <- typical[[r]]()
        if (is.atomic(args[[i]]) && length(args[[i]]) > 0) {
          args[[i]] <- rep_len(args[[i]], len)
          res <- call_safely(r, args)
          expect_true(!is.function(res), info = paste(r, i, len))
        }
      }
    }
  }
})
