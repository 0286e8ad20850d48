# Every example of the native routines' reference (inst/ROUTINES.md, installed
# with the package) is run against the installed library and must print as
# the reference shows it.

doc_examples <- function() {
  f <- system.file("ROUTINES.md", package = "kalo")
  if (!nzchar(f)) return(NULL)
  lines <- readLines(f, encoding = "UTF-8")
  rows <- grep("`K\\(.*` \u2192 `.*` \\|$", lines, value = TRUE)
  call <- sub(".*`(K\\(.*\\))` \u2192 `.*", "\\1", rows)
  want <- sub(".*` \u2192 `(.*)` \\|$", "\\1", rows)
  data.frame(call = call, want = want, stringsAsFactors = FALSE)
}

# A value as the reference writes it: elements separated by spaces, texts in
# quotes, doubles with the fewest digits that identify them.
render <- function(v) {
  if (is.null(v)) return("NULL")
  if (is.list(v)) return(NA_character_)
  one <- function(e) {
    if (is.na(e)) return("NA")
    if (is.character(e)) return(sprintf("\"%s\"", e))
    if (is.double(e)) {
      for (dg in 15:17) {
        s <- format(e, digits = dg)
        if (as.double(s) == e) return(s)
      }
    }
    as.character(e)
  }
  paste(vapply(seq_along(v), function(i) one(unname(v)[[i]]), ""), collapse = " ")
}

test_that("the reference examples give what the reference shows", {
  ex <- doc_examples()
  skip_if(is.null(ex), "reference not installed")
  expect_gt(nrow(ex), 100L)
  L <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
         c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
  env <- list2env(list(K = K, L = L))
  for (i in seq_len(nrow(ex))) {
    got <- eval(parse(text = ex$call[i]), env)
    r <- render(got)
    if (!identical(r, ex$want[i])) {
      want <- tryCatch(eval(parse(text = ex$want[i]), env), error = function(e) e)
      expect_identical(got, want, info = ex$call[i])
    } else {
      succeed()
    }
  }
  # Every registered routine has an example.
  named <- unique(sub("^K\\(\"([a-z0-9_]+)\".*", "\\1", ex$call))
  expect_setequal(named, names(registered()))
})
