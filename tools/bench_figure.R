# Draws man/figures/peers.png from bench/peers.csv (written by bench/peers.R):
# for each task, the time per million elements of kalo and of each peer, on
# a log scale, one colour and symbol per tool. Base graphics only.
# Run from the package root: Rscript tools/bench_figure.R
csv <- "bench/peers.csv"
png_file <- "man/figures/peers.png"
if (!file.exists(csv)) stop("run bench/peers.R first: ", csv, " is missing")
res <- read.csv(csv, stringsAsFactors = FALSE)
res$per_million <- res$seconds * 1e6 / res$n

tasks <- unique(res$task)                        # in the order they were run
tools <- intersect(c("kalo", "lubridate", "clock", "base", "data.table"), unique(res$tool))
style <- data.frame(tool = c("kalo", "lubridate", "clock", "base", "data.table"),
                    label = c("kalo", "lubridate", "clock", "base R", "data.table"),
                    col = c("#D55E00", "#0072B2", "#009E73", "#555555", "#CC79A7"),
                    pch = c(19, 15, 17, 4, 18), cex = c(1.7, 1.4, 1.5, 1.4, 1.8),
                    # Each tool draws in its own lane of the task's row, so
                    # close times stay distinguishable.
                    lane = c(0.3, 0.1, -0.1, -0.3, -0.1))
style <- style[match(tools, style$tool), ]

dir.create(dirname(png_file), showWarnings = FALSE, recursive = TRUE)
png(png_file, width = 1000, height = 700, res = 100)
op <- par(mar = c(4.5, 15.5, 5.2, 1), mgp = c(2.6, 0.7, 0), las = 1)

y <- rev(seq_along(tasks))                       # first task at the top
names(y) <- tasks
xr <- range(res$per_million)
xlim <- 10^c(floor(log10(xr[1])), ceiling(log10(xr[2])))
plot(NA, xlim = xlim, ylim = c(0.5, length(tasks) + 0.5), log = "x",
     xaxt = "n", yaxt = "n", xlab = "", ylab = "", xaxs = "i")
ticks <- 10^seq(log10(xlim[1]), log10(xlim[2]))
tick_lab <- ifelse(ticks < 1, paste(format(ticks * 1e3, scientific = FALSE, drop0trailing = TRUE), "ms"),
                   paste(format(ticks, scientific = FALSE, drop0trailing = TRUE), "s"))
abline(v = ticks, col = "grey85")
abline(h = y, col = "grey92", lty = 1)
axis(1, at = ticks, labels = tick_lab, cex.axis = 1.05)
axis(2, at = y, labels = tasks, tick = FALSE, cex.axis = 1.05)
mtext("time per million elements (log scale; lower is faster)", side = 1, line = 2.8, cex = 1.1)
title(main = "kalo and its peers on common time-series tasks", cex.main = 1.3, line = 3.6)
mtext("best of repeated runs on 1e6 elements; missing symbol: the tool has no such function",
      side = 3, line = 2.4, cex = 0.95, col = "grey30")

for (i in seq_len(nrow(style))) {
  r <- res[res$tool == style$tool[i], ]
  points(r$per_million, y[r$task] + style$lane[i], pch = style$pch[i], col = style$col[i],
         cex = style$cex[i], lwd = 2.5)
}
# The legend sits in one row between the subtitle and the plot.
legend("top", inset = c(0, -0.085), horiz = TRUE, xpd = NA, bty = "n",
       legend = paste0(style$label, "   "), col = style$col, pch = style$pch,
       pt.cex = style$cex, pt.lwd = 2.5, cex = 1.05)
par(op)
invisible(dev.off())
cat("Wrote", png_file, "\n")
