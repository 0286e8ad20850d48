test_that("registered routines and argument counts follow the routine table", {
  reg <- registered()
  built <- registry[registry$name %in% names(reg), ]
  expect_identical(sort(names(reg)), sort(built$name))
  expect_identical(unname(reg[built$name]), built$nargs)
  other <- getDLLRegisteredRoutines("kalo")
  expect_length(other$.C, 0)
  expect_length(other$.Fortran, 0)
  expect_length(other$.External, 0)
})
