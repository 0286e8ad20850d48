% Written by tools/readme.R from the README's "Getting started": edit the README, then run it.
\name{kalo_guide}
\alias{kalo_guide}
\title{Getting started with kalo}
\description{
The first hour of a time-series analyst with kalo: reading texts and numbers,
indices of their own kind, fields, printing, zones, shifts, rounding, resolution, alignment
and intervals. The same text opens the package's README.
}
\details{

Install and load it (from this directory: \code{make install}, then \code{library(kalo, lib.loc = ".lib")}).

\strong{Read texts and numbers.} \code{kalo()} detects the kind and the form; every element must fit the same
kind, and what cannot be read becomes NA with one warning.

\preformatted{
library(kalo)
kalo(c("2024-07-15", "2024-08-01"))
#> <kalo date[2]>
#> [1] 2024-07-15 2024-08-01
kalo(c("July 15, 2024", "march 1, 2025"))
#> <kalo date[2]>
#> [1] 2024-07-15 2025-03-01
kalo(c("15.07.2024", "01.08.2024"))
#> <kalo date[2]>
#> [1] 2024-07-15 2024-08-01
kalo(c(202407, 202408))
#> <kalo month[2]>
#> [1] 2024-07 2024-08
kalo(c("2024-07-15", "someday"))
#> <kalo date[2]>
#> [1] 2024-07-15 NA        
#> Warning: 1 text could not be read and is NA; the first is element 2: "someday".
kalo("15/07/2024 13:05", orders = "dmy HM", tz = "Europe/Berlin")
#> <kalo datetime[1]> Europe/Berlin
#> [1] 2024-07-15 13:05+0200
}

\strong{Messy columns.} A column of mixed forms reads whole: each text by the first form that reads
it. Numeric dates such as "01/02/2024" are read month first for the whole column, unless a first
field over 12 shows the column is day first; \code{orders =} says the order outright.

\preformatted{
kalo(c("2024-07-15", "15.07.2024", "July 15, 2024", "", NA))
#> <kalo date[5]>
#> [1] 2024-07-15 2024-07-15 2024-07-15 NA         NA        
kalo(c("03/04/2024", "13/04/2024"))
#> <kalo date[2]>
#> [1] 2024-04-03 2024-04-13
kalo(c("03/04/2024", "04/05/2024"))
#> <kalo date[2]>
#> [1] 2024-03-04 2024-04-05
kalo(c("03/04/2024", "04/05/2024"), orders = "dmy")
#> <kalo date[2]>
#> [1] 2024-04-03 2024-05-04
kalo(c("3.4.2024 09:30", "13.4.2024 17:05"), orders = "dmy HM", tz = "UTC")
#> <kalo datetime[2]> UTC
#> [1] 2024-04-03 09:30Z 2024-04-13 17:05Z
}

\strong{Quarters, months and ISO weeks are indices of their own}, not dates in disguise: they print as
such, and \code{+ 1} is the next quarter, month or week.

\preformatted{
q <- kalo(c("2023Q4", "2024Q1"))
q + 1
#> <kalo quarter[2]>
#> [1] 2024Q1 2024Q2
kalo("2024-W52") + 1
#> <kalo week[1]>
#> [1] 2025-W01
kalo(kalo("2024-07-15"), "quarter")
#> <kalo quarter[1]>
#> [1] 2024Q3
kalo(q, "date")
#> <kalo date[2]>
#> [1] 2023-10-01 2024-01-01
}

\strong{Fields} work on every kind that carries them.

\preformatted{
d <- kalo(c("2024-01-31", "2024-02-29", "2024-12-30"))
data.frame(date = d, year = year_of(d), quarter = quarter_of(d), week = week_of(d),
           isoyear = isoyear_of(d), weekday = weekday_of(d))
#>         date year quarter week isoyear weekday
#> 1 2024-01-31 2024       1    5    2024       3
#> 2 2024-02-29 2024       1    9    2024       4
#> 3 2024-12-30 2024       4    1    2025       1
quarter_of(kalo("2024-07"))
#> [1] 3
}

\strong{Printing} takes format strings, with names in any language.

\preformatted{
format(d, "\%a \%e \%b \%Y, week \%V")
#> [1] "Wed 31 Jan 2024, week 05" "Thu 29 Feb 2024, week 09"
#> [3] "Mon 30 Dec 2024, week 01"
fr <- kalo_locale(months = c("janvier", "f\\u00e9vrier", "mars", "avril", "mai", "juin", "juillet",
                             "ao\\u00fbt", "septembre", "octobre", "novembre", "d\\u00e9cembre"),
                  weekdays = c("lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi",
                               "dimanche"))
format(d, "\%A \%e \%B \%Y", locale = fr)
#> [1] "mercredi 31 janvier 2024" "jeudi 29 février 2024"   
#> [3] "lundi 30 décembre 2024"  
kalo("29 f\\u00e9vrier 2024", format = "\%d \%B \%Y", locale = fr)
#> <kalo date[1]>
#> [1] 2024-02-29
}

\strong{Date-times} hold UTC instants and show local time in their zone. Local times that do not exist
(or exist twice) around daylight-saving changes follow a documented rule (\code{?rezone}).

\preformatted{
t <- kalo("2024-03-31 01:30:00Z", tz = "Europe/Berlin")
t
#> <kalo datetime[1]> Europe/Berlin
#> [1] 2024-03-31 03:30+0200
in_zone(t, "America/New_York")
#> <kalo datetime[1]> America/New_York
#> [1] 2024-03-30 21:30-0400
hour_of(t)
#> [1] 3
kalo("2024-03-31 02:30", tz = "Europe/Berlin")
#> <kalo datetime[1]> Europe/Berlin
#> [1] 2024-03-31 03:30+0200
}

\strong{Shifting by calendar units} clamps to the month's end, and sequences keep clamping from the start.

\preformatted{
d + tdiff(1, "month")
#> <kalo date[3]>
#> [1] 2024-02-29 2024-03-29 2025-01-30
seq(kalo("2024-01-31"), by = tdiff(1, "month"), length.out = 4)
#> <kalo date[4]>
#> [1] 2024-01-31 2024-02-29 2024-03-31 2024-04-30
kalo("2024-07") - kalo("2023-01")
#> <kalo tdiff[1]> months
#> [1] 18m (1.5y)
}

\strong{Rounding to blocks} keeps the kind.

\preformatted{
floor_to(d, "quarter")
#> <kalo date[3]>
#> [1] 2024-01-01 2024-01-01 2024-10-01
ceiling_to(d, "2 weeks")
#> <kalo date[3]>
#> [1] 2024-02-12 2024-03-11 2024-12-30
x <- kalo(c("2024-07-15 13:05:09", "2024-07-15 13:52:30"), tz = "UTC")
floor_to(x, "15 min")
#> <kalo datetime[2]> UTC
#> [1] 2024-07-15 13:00Z 2024-07-15 13:45Z
}

\strong{Resolution of a series}: the calendar step the data lie on, and the regular step between them.

\preformatted{
s <- kalo("2024-07-01 00:05", tz = "UTC") + 900 * (0:7)
resolution(s)
#> <kalo tdiff[1]> seconds
#> [1] 0h05m
step_of(s)
#> <kalo tdiff[1]> seconds
#> [1] 0h15m
is_regular(s)
#> [1] TRUE
resolution(kalo(c("2024-01-01", "2024-04-01", "2024-10-01")))
#> <kalo tdiff[1]> months
#> [1] 3m
}

\strong{Aligning two sorted series} in one linear pass: the joined index with the positions on each side.

\preformatted{
a <- kalo(c("2024-01-01", "2024-01-02", "2024-01-04"))
b <- kalo(c("2024-01-02", "2024-01-03", "2024-01-04"))
ord_merge(a, b)
#>        index xi yi
#> 1 2024-01-02  2  1
#> 2 2024-01-04  3  3
ord_merge(a, b, all = TRUE)
#>        index xi yi
#> 1 2024-01-01  1 NA
#> 2 2024-01-02  2  1
#> 3 2024-01-03 NA  2
#> 4 2024-01-04  3  3
ord_union(a, b)
#> <kalo date[4]>
#> [1] 2024-01-01 2024-01-02 2024-01-03 2024-01-04
}

\strong{Intervals} are built from bounds or read from texts; "..." is an open bound.

\preformatted{
iv <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-07-01 -- ..."))
iv
#> <kalo date intervals[2]>
#> [1] 2024-01-01 -- 2024-03-31 2024-07-01 --    ...    
d \%in_tint\% iv
#> [1] TRUE TRUE TRUE
tint_match(d, iv)
#> [1] 1 1 2
}

The help page \code{?kalo} is the map of every function; \code{?kalo_guide} is this walk-through as a help
page. The compiled routines underneath are documented for package authors in
inst/ROUTINES.md (inst/ROUTINES.md).

}
\examples{
library(kalo)
kalo(c("2024-07-15", "2024-08-01"))
kalo(c("July 15, 2024", "march 1, 2025"))
kalo(c("15.07.2024", "01.08.2024"))
kalo(c(202407, 202408))
kalo(c("2024-07-15", "someday"))
kalo("15/07/2024 13:05", orders = "dmy HM", tz = "Europe/Berlin")
kalo(c("2024-07-15", "15.07.2024", "July 15, 2024", "", NA))
kalo(c("03/04/2024", "13/04/2024"))
kalo(c("03/04/2024", "04/05/2024"))
kalo(c("03/04/2024", "04/05/2024"), orders = "dmy")
kalo(c("3.4.2024 09:30", "13.4.2024 17:05"), orders = "dmy HM", tz = "UTC")
q <- kalo(c("2023Q4", "2024Q1"))
q + 1
kalo("2024-W52") + 1
kalo(kalo("2024-07-15"), "quarter")
kalo(q, "date")
d <- kalo(c("2024-01-31", "2024-02-29", "2024-12-30"))
data.frame(date = d, year = year_of(d), quarter = quarter_of(d), week = week_of(d),
           isoyear = isoyear_of(d), weekday = weekday_of(d))
quarter_of(kalo("2024-07"))
format(d, "\%a \%e \%b \%Y, week \%V")
fr <- kalo_locale(months = c("janvier", "f\\u00e9vrier", "mars", "avril", "mai", "juin", "juillet",
                             "ao\\u00fbt", "septembre", "octobre", "novembre", "d\\u00e9cembre"),
                  weekdays = c("lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi",
                               "dimanche"))
format(d, "\%A \%e \%B \%Y", locale = fr)
kalo("29 f\\u00e9vrier 2024", format = "\%d \%B \%Y", locale = fr)
t <- kalo("2024-03-31 01:30:00Z", tz = "Europe/Berlin")
t
in_zone(t, "America/New_York")
hour_of(t)
kalo("2024-03-31 02:30", tz = "Europe/Berlin")
d + tdiff(1, "month")
seq(kalo("2024-01-31"), by = tdiff(1, "month"), length.out = 4)
kalo("2024-07") - kalo("2023-01")
floor_to(d, "quarter")
ceiling_to(d, "2 weeks")
x <- kalo(c("2024-07-15 13:05:09", "2024-07-15 13:52:30"), tz = "UTC")
floor_to(x, "15 min")
s <- kalo("2024-07-01 00:05", tz = "UTC") + 900 * (0:7)
resolution(s)
step_of(s)
is_regular(s)
resolution(kalo(c("2024-01-01", "2024-04-01", "2024-10-01")))
a <- kalo(c("2024-01-01", "2024-01-02", "2024-01-04"))
b <- kalo(c("2024-01-02", "2024-01-03", "2024-01-04"))
ord_merge(a, b)
ord_merge(a, b, all = TRUE)
ord_union(a, b)
iv <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-07-01 -- ..."))
iv
d \%in_tint\% iv
tint_match(d, iv)
}
