library(testthat)
library(kalo)
test_check("kalo")
