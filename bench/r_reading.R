# The R layer's reading: kalo() on 1e6 texts by detection, by a format given
# with R's strptime input rules and by orders, beside the routines
# underneath (the layer's cost) and the peers' readers of the same texts.
# Prints each timing and the ratios. Run by hand after `make install`:
# R_LIBS=.lib Rscript bench/r_reading.R
#
# Times are processor seconds (user + system) of the fastest of several
# rounds; every round runs every expression once, so that load from other
# work on a shared machine falls on all of them alike.
suppressPackageStartupMessages(library(kalo))
Sys.setenv(TZ = "UTC")
K <- function(n, ...) .Call(n, ..., PACKAGE = "kalo")
has <- function(p) requireNamespace(p, quietly = TRUE)

LN <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
        c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
n <- 1e6
set.seed(1)
d <- sample(seq.int(-25567L, 47482L), n, replace = TRUE)   # 1900 ... 2099
s <- sample(0:86399, n, replace = TRUE)
ymd <- format(.Date(d))
ymdhms <- sprintf("%s %02d:%02d:%02d", ymd, s %/% 3600L, s %/% 60L %% 60L, s %% 60L)
dmy <- format(.Date(d), "%d/%m/%Y")
loose <- format(.Date(d), "%m/%d/%Y")
loose <- sub("^0", "", sub("/0", "/", loose))   # "8/1/2012": one-digit months and days

# Results agree before anything is timed.
stopifnot(identical(as.integer(kalo(ymd)), d), identical(as.integer(kalo(dmy, orders = "dmy")), d),
          identical(as.integer(kalo(loose, format = "%m/%d/%Y")), d),
          identical(as.numeric(kalo(ymdhms, tz = "UTC")), as.numeric(d) * 86400 + s))

exprs <- list(
  detect_date = quote(kalo(ymd)),
  detect_dt = quote(kalo(ymdhms, tz = "UTC")),
  format_loose = quote(kalo(loose, format = "%m/%d/%Y")),
  orders_dmy = quote(kalo(dmy, orders = "dmy")),
  orders_dt = quote(kalo(ymdhms, orders = "ymd HMS", tz = "UTC")),
  r_date = quote(K("strpkalo_ext", ymd, "%Y-%m-%d", "d", 1L, LN, NULL, 69L)),
  r_loose = quote(K("strpkalo_user", loose, "%m/%d/%Y", "d", 1L, LN, NULL, 69L)),
  r_dmy = quote(K("parse_ext", dmy, "dmy", "d", 1L, LN, NULL, 69L)),
  strptime_loose = quote(as.Date(strptime(loose, "%m/%d/%Y", tz = "UTC")))
)
if (has("lubridate")) {
  exprs$lub_ymd <- quote(lubridate::ymd(ymd))
  exprs$lub_dmy <- quote(lubridate::dmy(dmy))
  exprs$lub_mdy <- quote(lubridate::mdy(loose))
  exprs$lub_dt <- quote(lubridate::ymd_hms(ymdhms))
}

rounds <- 5
times <- matrix(NA_real_, rounds, length(exprs), dimnames = list(NULL, names(exprs)))
for (r in seq_len(rounds)) {
  for (e in names(exprs)) {
    t <- system.time(eval(exprs[[e]]), gcFirst = TRUE)
    times[r, e] <- t[["user.self"]] + t[["sys.self"]]
  }
}
best <- apply(times, 2, min)

report <- function(what, k, other, other_name) {
  if (!other %in% names(best)) return(invisible())
  cat(sprintf("%-34s kalo %6.3f s   %-28s %6.3f s   ratio %5.3f\n",
              what, best[[k]], other_name, best[[other]], best[[k]] / best[[other]]))
}
cat(sprintf("%g texts per call; processor seconds, fastest of %d rounds\n", n, rounds))
report("kalo() detecting dates", "detect_date", "r_date", "its routine")
report("kalo(format =) \"8/1/2012\" forms", "format_loose", "r_loose", "its routine")
report("kalo(orders = \"dmy\")", "orders_dmy", "r_dmy", "its routine")
report("kalo(format =) \"8/1/2012\" forms", "format_loose", "strptime_loose", "as.Date(strptime())")
report("kalo() detecting dates", "detect_date", "lub_ymd", "lubridate::ymd")
report("kalo(orders = \"dmy\")", "orders_dmy", "lub_dmy", "lubridate::dmy")
report("kalo(format =) \"8/1/2012\" forms", "format_loose", "lub_mdy", "lubridate::mdy")
report("kalo() detecting date-times", "detect_dt", "lub_dt", "lubridate::ymd_hms")
report("kalo(orders = \"ymd HMS\")", "orders_dt", "lub_dt", "lubridate::ymd_hms")
