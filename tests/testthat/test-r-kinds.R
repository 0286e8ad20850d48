# The kind table and the unit table of R/kinds.R: what they name exists, and
# their facts agree with what the engine and the rest of the package do.

kinds_ns <- asNamespace("kalo")
kf <- get(".kind_facts", kinds_ns)
uf <- get(".unit_facts", kinds_ns)

test_that("every routine the tables name is registered", {
  named <- c(kf$validator, kf$number_reader, unlist(kf$convert), unlist(kf$fields),
             unlist(lapply(kf$shift_how, function(h) h[!h %in% c("add", "local_m", "local_d")])),
             uf$validator, uf$floor, uf$ceiling, uf$res)
  named <- unique(named[!is.na(named)])
  expect_true(all(named %in% names(registered())), info = paste(setdiff(named, names(registered())), collapse = " "))
})

test_that("the tables are keyed alike and agree with the engine", {
  kinds <- c("year", "quarter", "month", "week", "date", "datetime", "time")
  for (col in names(kf)) expect_identical(names(kf[[col]])[order(match(names(kf[[col]]), kinds))], kinds, info = col)
  for (col in names(uf)) expect_identical(names(uf[[col]]), c("y", "q", "m", "w", "d", "t"), info = col)
  for (k in kinds) {
    expect_identical(kf$class[[k]][1:2], c(paste0("kalo_", k), "kalo"), info = k)
    lim <- K("tlimits", kf$code[[k]])
    expect_identical(typeof(lim), kf$storage[[k]], info = k)
    expect_identical(class(new_kalo(lim, k, tz = "UTC")), kf$class[[k]], info = k)
    # The validator keeps the limits and refuses what lies beyond them.
    step <- if (kf$double[[k]]) 1e-3 else 1L
    expect_identical(K(kf$validator[[k]], c(lim, lim[1] - step, lim[2] + step)), c(lim, NA, NA), info = k)
    expect_true(kf$unit[[k]] %in% kf$round_units[[k]], info = k)
    expect_true(all(kf$tick_units[[k]] %in% kf$round_units[[k]]), info = k)
    expect_true(all(names(kf$tolerance[[k]]) %in% names(kf$shift_how[[k]])), info = k)
  }
  # A unit's rounding routines take the raw values of its index kind, which
  # rounds to that unit.
  for (l in names(uf$name)) expect_true(l %in% kf$round_units[[uf$index_kind[[l]]]], info = l)
})

test_that("each shift the kind table states moves an index as the shift says", {
  x <- list(year = kalo("2024"), quarter = kalo("2024Q3"), month = kalo("2024-07"), week = kalo("2024-W29"),
            date = kalo("2024-07-15"), datetime = kalo("2024-07-15 10:00", tz = "UTC"), time = kalo("10:00"))
  for (k in names(x)) for (l in names(kf$shift_how[[k]])) {
    n <- if (l == "t") 90 else 2L
    got <- x[[k]] + tdiff(n, uf$name[[l]])
    if (kf$shift_how[[k]][[l]] == "add") {
      expect_identical(as.numeric(got) - as.numeric(x[[k]]), n * kf$shift_by[[k]][[l]], info = paste(k, l))
    } else {
      expect_false(is.na(got), info = paste(k, l))
    }
  }
  # A unit the table does not name for a kind does not move it.
  expect_error(kalo("2024-W29") + tdiff(1, "month"), class = "kalo_error")
  expect_error(kalo("10:00") + tdiff(1, "day"), class = "kalo_error")
})

test_that("the unit aliases read as the units they name", {
  al <- get(".unit_alias_letter", kinds_ns)
  ct <- get(".unit_alias_count", kinds_ns)
  read_unit <- get("read_unit", kinds_ns)
  for (a in names(al)) {
    u <- read_unit(a, kind = "date")
    expect_identical(u$letter, al[[a]], info = a)
    expect_equal(u$n, ct[[a]], info = a)
  }
  expect_identical(unname(ct[c("min", "hour", "week")]), c(60, 3600, 1))
})
