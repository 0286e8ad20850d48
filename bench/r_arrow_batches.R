# A series larger than one batch, aggregated per month batch by batch with
# batch_aggregate(): time and peak memory against the size of one batch and
# of the file. Run by hand, it is heavy (1e8 rows make a 1.6 GB file):
#
#   f=/tmp/kalo-bench-1e8.arrows
#   R_LIBS=.lib nice Rscript bench/r_arrow_batches.R generate $f 1e8 1e6
#   R_LIBS=.lib nice /usr/bin/time -v Rscript bench/r_arrow_batches.R idle $f
#   R_LIBS=.lib nice /usr/bin/time -v Rscript bench/r_arrow_batches.R one $f
#   R_LIBS=.lib nice /usr/bin/time -v Rscript bench/r_arrow_batches.R aggregate $f
#   rm $f
#
# "generate" writes the IPC stream in pieces of one batch, so the file is never
# held whole: each piece is written as a stream of its own into memory, and
# its schema message (after the first piece) and its end-of-stream marker are
# dropped before it is appended. "idle" only loads the packages (the
# baseline to subtract); "one" reads, converts and floors the first batch
# whole (the memory of one batch handled at once); "aggregate" reads them
# all with batch_aggregate(). Compare the "Maximum resident set size" lines
# of /usr/bin/time -v, less the idle one, with one batch's Arrow size (16
# bytes a row here).
suppressPackageStartupMessages({
  library(kalo)
  library(nanoarrow)
})
args <- commandArgs(TRUE)
mode <- args[1L]
path <- args[2L]

eos <- as.raw(c(0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0))

# An IPC stream of one batch as bytes.
stream_bytes <- function(df) {
  con <- rawConnection(raw(0), "wb")
  on.exit(close(con))
  write_nanoarrow(df, con)
  rawConnectionValue(con)
}

if (mode == "generate") {
  rows <- as.numeric(args[3L])
  batch <- as.numeric(args[4L])
  t0 <- kalo("2015-01-01 00:00", tz = "Europe/Berlin")
  step <- 3.000001  # about ten years of rows every three seconds
  out <- file(path, "wb")
  set.seed(1)
  start <- proc.time()[["elapsed"]]
  for (k in seq_len(ceiling(rows / batch))) {
    i <- seq.int((k - 1) * batch, min(k * batch, rows) - 1)
    df <- data.frame(time = t0 + step * i, value = round(rnorm(length(i)), 3))
    b <- stream_bytes(df)
    b <- b[seq_len(length(b) - 8L)]
    if (k > 1L) {
      # The schema message: continuation marker, metadata length, metadata.
      len <- readBin(b[5:8], "integer", size = 4L, endian = "little")
      b <- b[-seq_len(8L + len)]
    }
    writeBin(b, out)
  }
  writeBin(eos, out)
  close(out)
  cat(sprintf("wrote %s rows in batches of %s: %.2f GB in %.1f s\n", format(rows, big.mark = ","),
              format(batch, big.mark = ","), file.size(path) / 1e9, proc.time()[["elapsed"]] - start))
} else if (mode == "idle") {
  cat("kalo and nanoarrow loaded\n")
} else if (mode == "one") {
  s <- read_nanoarrow(path)
  b <- s$get_next()
  df <- kalo(b)
  p <- floor_to(df$time, "month")
  s$release()
  cat(sprintf("one batch: %s rows, %.0f MB as R columns\n", format(nrow(df), big.mark = ","),
              (object.size(df) + object.size(p)) / 1e6))
} else if (mode == "aggregate") {
  start <- proc.time()[["elapsed"]]
  r <- batch_aggregate(path, "month", index = "time", value = "value", fun = "mean")
  el <- proc.time()[["elapsed"]] - start
  cat(sprintf("%s rows in %d months, mean per month, in %.1f s (%.0f ns per row)\n",
              format(sum(r$n), big.mark = ","), nrow(r), el, el / sum(r$n) * 1e9))
  print(head(r, 3))
  print(tail(r, 3))
} else {
  stop("mode must be generate, idle, one or aggregate")
}
