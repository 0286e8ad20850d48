# Every example of the README runs as written and prints what the README
# shows (tools/readme.R writes those outputs). Runs from the source tree;
# skipped where the README is not at hand (an installed package's check).

test_that("the README's examples print what the README shows", {
  root <- test_path("..", "..")
  readme <- file.path(root, "README.md")
  tool <- file.path(root, "tools", "readme.R")
  skip_if_not(file.exists(readme) && file.exists(tool), "README not at hand")
  # Every block runs, with the packages its examples use.
  for (p in c("nanoarrow", "ggplot2", "data.table")) skip_if_not(has_pkg(p), paste(p, "not installed"))
  sys.source(tool, envir = tenv <- new.env())
  lines <- readLines(readme, encoding = "UTF-8")
  blocks <- tenv$readme_all_blocks(lines)
  expect_identical(length(blocks), sum(lines == "```r"))
  old <- options(width = 80)
  on.exit(options(old))
  outs <- tenv$run_all_blocks(blocks)
  for (i in seq_along(blocks)) {
    expect_identical(unlist(outs[[i]], use.names = FALSE), blocks[[i]]$out, info = blocks[[i]]$code[1])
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
