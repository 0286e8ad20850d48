# Draws the README's figure of a kalo series: monthly airline passengers
# (R's AirPassengers data) against a kalo month index, with the calendar
# axis that plot() gives a kalo vector.
#   R_LIBS=.lib Rscript tools/readme_figure.R    writes man/figures/plot-months.png
library(kalo)
month <- from_ym(1949, 1) + seq_along(AirPassengers) - 1L
passengers <- as.numeric(AirPassengers)
png("man/figures/plot-months.png", width = 1400, height = 700, res = 200)
par(mar = c(3, 4, 2, 1), las = 1)
plot(month, passengers, type = "l", lwd = 1.5, col = "steelblue4", xlab = "", ylab = "passengers (1000s)",
     main = "Airline passengers by month", font.main = 1)
points(month[month_of(month) == 7], passengers[month_of(month) == 7], pch = 19, cex = 0.6, col = "firebrick")
legend("topleft", legend = "July", pch = 19, col = "firebrick", bty = "n", cex = 0.8)
invisible(dev.off())
