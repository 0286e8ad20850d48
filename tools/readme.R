# The README's examples are real: each ```r block is run and its output
# written below the code as "#>" lines.
#   Rscript tools/readme.R          rewrites the outputs in README.md
# The test suite (test-readme.R) runs the same blocks and compares.

# Output of each top-level expression of a block, as the console shows it,
# warnings as "Warning: <message>": a list with one element per expression,
# named by the expression's last line in the block.
run_block <- function(code, env) {
  exprs <- parse(text = code, keep.source = TRUE)
  last <- vapply(attr(exprs, "srcref"), function(r) r[[3L]], 1L)
  out <- list()
  for (e in exprs) {
    warned <- character()
    res <- withCallingHandlers(
      utils::capture.output({
        v <- withVisible(eval(e, env))
        if (v$visible) print(v$value)
      }),
      warning = function(w) {
        warned <<- c(warned, paste("Warning:", conditionMessage(w)))
        invokeRestart("muffleWarning")
      })
    out[[length(out) + 1L]] <- c(res, warned)
  }
  names(out) <- last
  out
}

# The blocks of a section: list(start line, end line, code lines, shown output).
# A NULL section is the whole file.
readme_blocks <- function(lines, section = "## Getting started") {
  from <- if (is.null(section)) 0L else match(section, lines)
  if (is.na(from)) return(list())
  to <- c(which(startsWith(lines, "## ")), length(lines) + 1L)
  to <- if (is.null(section)) length(lines) + 1L else min(to[to > from]) - 1L
  opens <- which(lines == "```r")
  opens <- opens[opens > from & opens < to]
  lapply(opens, function(o) {
    close <- o + match("```", lines[(o + 1L):length(lines)])
    body <- lines[(o + 1L):(close - 1L)]
    shown <- startsWith(body, "#>")
    list(start = o, end = close, code = body[!shown], out = sub("^#> ?", "", body[shown]))
  })
}

# Every ```r block of the README, in its order.
readme_all_blocks <- function(lines) readme_blocks(lines, NULL)

# Runs every block in order in one environment, in a scratch directory (the
# blocks may write files) with plots drawn on a null device; the outputs of
# each block.
run_all_blocks <- function(blocks) {
  env <- new.env(parent = globalenv())
  dir.create(scratch <- tempfile("readme"))
  old <- setwd(scratch)
  on.exit({ setwd(old); unlink(scratch, recursive = TRUE) })
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off(), add = TRUE, after = FALSE)
  lapply(blocks, function(b) run_block(paste(b$code, collapse = "\n"), env))
}

render_readme <- function(path = "README.md") {
  lines <- readLines(path, encoding = "UTF-8")
  blocks <- readme_all_blocks(lines)
  # Run in order, then replace from the end so line numbers stay valid.
  outs <- run_all_blocks(blocks)
  for (i in rev(seq_along(blocks))) {
    b <- blocks[[i]]
    o <- outs[[i]]
    at <- as.integer(names(o))
    body <- unlist(lapply(seq_along(b$code), function(k) {
      shown <- unlist(o[at == k])
      c(b$code[k], if (length(shown)) paste("#>", shown))
    }))
    lines <- c(lines[seq_len(b$start)], body, lines[b$end:length(lines)])
  }
  writeLines(enc2utf8(lines), path, useBytes = TRUE)
}

# The same walk-through as the help page ?kalo_guide (man/kalo_guide.Rd):
# the paragraphs as text, each block as code with its output, and all the
# code again as the page's examples, run by R CMD check.
rd_text <- function(x) {
  x <- gsub("\\\\", "\\\\\\\\", x)
  x <- gsub("([%{}])", "\\\\\\1", x)
  x <- gsub("\\[([^]]*)\\]\\(([^)]*)\\)", "\\1 (\\2)", x)
  x <- gsub("\\*\\*([^*]+)\\*\\*", "\\\\strong{\\1}", x)
  gsub("`([^`]+)`", "\\\\code{\\1}", x)
}
rd_code <- function(x) {
  x <- gsub("\\\\", "\\\\\\\\", x)
  gsub("([%{}])", "\\\\\\1", x)
}

write_guide <- function(path = "README.md", out = "man/kalo_guide.Rd") {
  lines <- readLines(path, encoding = "UTF-8")
  from <- match("## Getting started", lines)
  to <- c(which(startsWith(lines, "## ")), length(lines) + 1L)
  to <- min(to[to > from]) - 1L
  sec <- lines[(from + 1L):to]
  blocks <- readme_blocks(lines)
  inside <- FALSE
  body <- character()
  code <- character()
  for (l in sec) {
    if (l == "```r") {
      inside <- TRUE
      body <- c(body, "\\preformatted{")
    } else if (inside && l == "```") {
      inside <- FALSE
      body <- c(body, "}")
    } else if (inside) {
      body <- c(body, rd_code(l))
      if (!startsWith(l, "#>")) code <- c(code, rd_code(l))
    } else {
      body <- c(body, rd_text(l))
    }
  }
  rd <- c("% Written by tools/readme.R from the README's \"Getting started\": edit the README, then run it.",
          "\\name{kalo_guide}", "\\alias{kalo_guide}", "\\title{Getting started with kalo}",
          "\\description{", "The first hour of a time-series analyst with kalo: reading texts and numbers,",
          "indices of their own kind, fields, printing, zones, shifts, rounding, resolution, alignment",
          "and intervals. The same text opens the package's README.", "}",
          "\\details{", body, "}", "\\examples{", code, "}")
  writeLines(enc2utf8(rd), out, useBytes = TRUE)
}

if (sys.nframe() == 0L) {
  suppressPackageStartupMessages(library(kalo))
  options(width = 80)
  render_readme()
  write_guide()
}
