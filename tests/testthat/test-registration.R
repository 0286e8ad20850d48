test_that("exactly the routines of the registry are registered, with their argument counts", {
  reg <- registered()
  expect_false(anyDuplicated(registry$name) > 0)
  expect_identical(sort(names(reg)), sort(registry$name))
  expect_identical(unname(reg[registry$name]), registry$nargs)
  other <- getDLLRegisteredRoutines("kalo")
  expect_length(other$.C, 0)
  expect_length(other$.Fortran, 0)
  expect_length(other$.External, 0)
})

test_that("routines are also found by symbol name", {
  for (r in registry$name) expect_true(is.loaded(r, PACKAGE = "kalo"), info = r)
  expect_identical(.Call(getNativeSymbolInfo("d2y", "kalo"), 0L), 1970L)
})

test_that("R rejects a call with the wrong number of arguments before the routine runs", {
  expect_error(K("d2y"), "argument")
  expect_error(K("d2y", 1L, 2L), "argument")
  expect_error(K("format", 1L), "argument")
})

test_that("the interface has one wrapper per routine, taking its arguments", {
  k <- kalo:::.k
  expect_identical(names(k), registry$name)
  expect_identical(vapply(k, function(f) length(formals(f)), 1L), stats::setNames(registry$nargs, registry$name))
})
