# The README's "Getting started" and "Working with series" examples run and print what the README
# shows (tools/readme.R writes those outputs). Runs from the source tree;
# skipped where the README is not at hand (an installed package's check).

test_that("the README's examples print what the README shows", {
  root <- test_path("..", "..")
  readme <- file.path(root, "README.md")
  tool <- file.path(root, "tools", "readme.R")
  skip_if_not(file.exists(readme) && file.exists(tool), "README not at hand")
  sys.source(tool, envir = tenv <- new.env())
  blocks <- tenv$readme_all_blocks(readLines(readme, encoding = "UTF-8"))
  expect_gt(length(blocks), 8L)
  env <- new.env(parent = globalenv())
  old <- options(width = 80)
  on.exit(options(old))
  for (b in blocks) {
    got <- unlist(tenv$run_block(paste(b$code, collapse = "\n"), env), use.names = FALSE)
    expect_identical(got, b$out, info = b$code[1])
  }
})

test_that("the guide help page is the README's walk-through", {
  root <- test_path("..", "..")
  tool <- file.path(root, "tools", "readme.R")
  skip_if_not(file.exists(file.path(root, "README.md")) && file.exists(tool), "README not at hand")
  sys.source(tool, envir = tenv <- new.env())
  out <- tempfile(fileext = ".Rd")
  tenv$write_guide(file.path(root, "README.md"), out)
  expect_identical(readLines(out, encoding = "UTF-8"),
                   readLines(file.path(root, "man", "kalo_guide.Rd"), encoding = "UTF-8"))
})
