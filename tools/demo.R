# A tour of what kalo computes, printed readably. Run by `make demo`.
invisible(loadNamespace("kalo"))
K <- function(name, ...) .Call(name, ..., PACKAGE = "kalo")
section <- function(title) cat("\n==", title, "==\n")
as_date <- function(d) K("yqmwd2char", d, "d")
loc <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
         c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")

section("Dates split into their calendar fields")
d <- c(launch = 19919L, leap = 19782L, y2k = 10957L, epoch = 0L, first = -719526L)
w <- K("d2w", d)
print(data.frame(date = as_date(d), year = K("d2y", d), quarter = K("q2qrtr", K("d2q", d)),
                 month = K("m2mnth", K("d2m", d)), day = K("d2day", d),
                 iso_year = K("w2y", w), iso_week = K("w2week", w),
                 weekday = K("day_of_week", d), day_of_year = K("day_of_year", d),
                 year_fraction = round(K("d2yf", d), 4), row.names = names(d)))

section("Easter Sunday")
y <- c(1818L, 2024L, 2025L, 2038L)
print(data.frame(year = y, easter = as_date(K("easter", y))))

section("Floors and ceilings")
print(data.frame(date = as_date(d),
                 month_start = as_date(K("m2d", K("floor_yqm", K("d2m", d), 1L))),
                 quarter_start = as_date(K("q2d", K("floor_yqm", K("d2q", d), 1L))),
                 half_month_floor = as_date(K("floor_d", d, 15L)),
                 next_monday = as_date(K("ceiling_d", d, 7L)), row.names = names(d)))
m <- K("d2m", d)
cat("month blocks of 3 (floor):", K("floor_yqm", m, 3L) %% 12L + 1L, "\n")
cat("decade floors of 1969, 1970, 1979:", K("floor_yqm", c(1969L, 1970L, 1979L), 10L), "\n")
cat("weeks in 2020, 2021, 2026:", K("weeks_in_year", c(2020L, 2021L, 2026L)), "\n")

section("Indices from components (invalid combinations are NA)")
print(as_date(K("validate_ymd", 2024L, 2L, 28:30)))
cat("ISO week 53 of 2020 and of 2021:", K("validate_yw", c(2020L, 2021L), 53L), "\n")
print(as_date(K("validate_ywu", 2020L, 53L, 1:7)))

section("Calendar rules")
cat("2024-01-31 plus 1, 2, 3 months:", as_date(K("inc_d_by_m", K("validate_ymd", 2024L, 1L, 31L), 1:3)), "\n")
cat("last Fridays of 2024H1:", as_date(K("lastdwinmonth", 5L, K("validate_ym", 2024L, 1:6))), "\n")
cat("fourth Thursday of November 2024:", as_date(K("nthdwinmonth", 4L, 4L, K("validate_ym", 2024L, 11L))), "\n")

section("Times of day")
print(K("validate_hms", c(9L, 23L, 24L), c(30L, 59L, 0L), c(15.25, 59.9999996, 0)))
cat("12:30:15.25 split:", K("h2hour", 45015.25), K("h2min", 45015.25), K("h2sec", 45015.25), "\n")
cat("floor and ceiling to 15 minutes:", K("floor_h", c(3725.5, 3599), 900), "/", K("ceiling_h", c(3725.5, 3599), 900), "\n")
cat("0.1 s rounded to the microsecond:", sprintf("%.17g", K("validate_t", 0.1)), "\n")

section("Default text forms")
cat("quarter, month, week:", K("yqmwd2char", 8098L, "q"), K("yqmwd2char", 24294L, "m"),
    K("yqmwd2char", c(2822L, 2661L), "w"), "\n")
print(K("h2char", c(a = 47109.25, b = 47109.5, c = 86400)))
print(K("t2char", c(19919L, 19919L), c(47109.25, 3600), c(7200L, -16200L), NULL))
print(K("t2char", 19919L, 47109, NULL, "CEST"))

section("Format strings, with caller-supplied names")
print(K("format", 18628L, NULL, NULL, NULL, "d", "%a %d %b %Y = %G-W%V-%u", loc))
print(K("format", NULL, c(0, 43200, 47109.25), NULL, NULL, "h", "%I:%M:%OS3 %p", loc))
print(K("format", 19919L, 47109.25, 19800L, "IST", "t", "%A %e %B %Y %H:%M:%OS1%z (%Z)", loc))
print(K("format", 8098L, NULL, NULL, NULL, "q", "%Y Q%q", loc))

section("Parsing a column of mixed date texts by field orders")
mixed <- c("2024-07-15", "15/07/2024", "July 15, 2024", "20240715", "2024-13-01", "NA", "15.07.24x")
r <- K("parse", mixed, c("ymd", "dmy", "mdy", "ydm"), "d", 1L, loc, character(), 69L)
print(data.frame(text = mixed, date = as_date(r[[1]])))
cat("first failing element:", r[[4]], "\n")

section("Date-times with fractions and offsets, parsed by format")
dt <- c("2024-07-15 13:05:09.25+0200", "2024-07-15 23:59:59.999999-0430", "2024-07-15 00:00:00Z")
p <- K("strpkalo", dt, "%Y-%m-%d %H:%M:%OS%z", "t", 1L, loc, character(), 69L)
print(data.frame(text = dt, date = p[[1]], seconds = sprintf("%.6f", p[[2]]), zone = p[[3]]))
cat("trial call over texts that do not all fit:",
    format(K("strpkalo", c("2024-07-15", "15/07/2024"), "%Y-%m-%d", "d", 0L, loc, character(), 69L)), "\n")

section("Round trip: format, then parse back")
x <- c(19919L, -719528L, 2932896L); h <- c(47109.25, 0.5, 86399.999999); off <- c(7200L, 0L, -16200L)
fmt <- "%Y-%m-%d %H:%M:%OS%z"
txt <- K("format", x, h, off, NULL, "t", fmt, loc)
back <- K("strpkalo", txt, fmt, "t", 1L, loc, character(), 69L)
print(data.frame(text = txt, same_date = back[[1]] == x, same_seconds = back[[2]] == h, zone = back[[3]]))

section("Numeric forms: calendar numbers to indices and back")
n <- c(launch = 20240715L, leap = 20240229L, none = 20230229L)
d <- K("num2d", n)
print(data.frame(number = n, date_index = d, date = as_date(d), back = K("d2num", d)))
cat("202407 as a month:", K("num2m", 202407L), " 20243 as a quarter:", K("num2q", 20243L),
    " 202453 as a week:", K("num2w", 202453L), "(2024 has 52 weeks)\n")
for (v in list(c(20240715L, 20241231L), c(202407L, 202408L), c(2024L, 2025L), c(2024L, 202407L))) {
  r <- K("autoparse_num", v)
  cat(sprintf("%-22s -> %s\n", paste(v, collapse = ", "),
      if (is.null(r)) "NULL (not one kind)" else paste0('"', r[[2]], '": ', paste(r[[1]], collapse = ", "))))
}

section("Resolution of index vectors")
starts <- K("num2d", c(20240101L, 20240201L, 20240301L)); t <- 1721001600 + 900 * 0:5
cat("quarterly (Q1s):", K("res_q", c(8096L, 8100L)), " month starts:", K("res_d", starts),
    " 1st and 16th:", K("res_d", c(starts, starts + 15L)), "\n")
cat("every 15 min: res_min =", K("res_min", t), " res_s =", K("res_s", t), " unit:", K("tunit", t - t[1]), "\n")
cat("decades:", K("res_y", c(1990L, 2000L, 2020L)), " tenths of a second:", K("res_subs", c(0.1, 0.3)),
    " res_s:", K("res_s", c(0.1, 0.3)), "\n")
cat("range:", K("range", c(3L, NA, 1L), TRUE), " date limits:", K("tlimits", "d"), "\n")

section("Joining two daily series on their dates")
a <- as.Date(c("2024-07-01", "2024-07-02", "2024-07-04")); va <- c(10, 11, 13)
b <- as.Date(c("2024-07-02", "2024-07-03", "2024-07-04")); vb <- c(200, 300, 400)
j <- K("merge_in_ord", a, b)
cat("inner join:\n"); print(data.frame(date = j$index, a = va[j$xi], b = vb[j$yi]))
o <- K("merge_out_ord", a, b)
cat("outer join:\n"); print(data.frame(date = o$index, a = va[o$xi], b = vb[o$yi]))

section("Set operations on month indices")
h1 <- 12L * 2024L + 0:5; h2 <- 12L * 2024L + 3:8   # Jan-Jun and Apr-Sep 2024
show_months <- function(m) paste(sprintf("%d-%02d", m %/% 12L, m %% 12L + 1L), collapse = " ")
cat("union:    ", show_months(K("union_ord", h1, h2)), "\n")
cat("intersect:", show_months(K("intersect_ord", h1, h2)), "\n")
cat("setdiff:  ", show_months(K("setdiff_ord", h1, h2)), "\n")

section("Time differences, with their approximate equivalents")
d <- K("parse_tdiff_yqmwd", c("3 months", "18 months", "-2 months", "month"))
writeLines(K("format_tdiff", K("tdiff_yqmwd2char", d[[1]], d[[2]]), K("aux_tdiff", d[[1]], d[[2]])))
days <- c(45L, 400L, -30L, 5L)
writeLines(K("format_tdiff", K("tdiff_yqmwd2char", days, "d"), K("aux_tdiff", days, "d")))
s <- K("parse_tdiff_t", c("1 day 2 hours", "90 s", "1d02h03m04.5s", "-1 hour 30 min"))[[1]]
print(data.frame(seconds = s, text = K("tdiff_t2char", s)))

section("Intervals")
iv <- K("parse_tinterval", c("2020-01-01 -- 2020-12-31 (366 days)", "NA -- 2021-06-30"), " -- ")
writeLines(K("format_tinterval", c(iv$start, iv$end), c("366d", ""), " to ", "open"))
a <- K("intersect_tint", c(NA, 20L), c(10L, 30L), c(5L, 25L), c(22L, NA))
cat("intersection of [..., 10] [20, 30] with [5, 22] [25, ...]:\n")
writeLines(K("tinterval2char", as.character(c(a[[1]], a[[2]]))))
cat("first interval holding 7, 21, 40:", K("match_tint", c(7L, 21L, 40L), a[[1]], a[[2]], 0L), "\n")
