# A one-screen tour of kalo (make demo).
suppressPackageStartupMessages(library(kalo))
options(width = 100)
show <- function(title, expr) {
  cat("\n##", title, "\n")
  print(expr)
}

raw <- c("2024-01-15", "2024-02-29", "2024-03-31", "2024-05-01", "2024-06-30", "2024-12-30")
d <- kalo(raw)
show("Texts read as dates, kind detected", d)
show("Fields", data.frame(date = d, quarter = kalo(d, "quarter"), month = month_of(d),
                          iso_week = kalo(d, "week"), weekday = format(d, "%a"), plus_month = d + tdiff(1, "month")))

sales <- kalo(c("2023Q3", "2023Q4", "2024Q1", "2024Q2"))
costs <- kalo(c(20241, 20242, 20243))          # calendar numbers yyyyq
show("Quarterly series aligned in one linear pass", ord_merge(sales, costs, all = TRUE))

t <- kalo("2024-10-27 01:30", tz = "Europe/Berlin") + 1800 * (0:5)
show("Half-hourly date-times across the end of summer time", t)
show("Their resolution", resolution(t))
show("Rounded down to hours", floor_to(t, "hour"))
iv <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-06-01 -- ..."))
show("Intervals", iv)
show("The interval holding each date", tint_match(d, iv))

cat("\nMore: the README's \"Getting started\", or ?kalo_guide and ?kalo in R.\n")
