# Developer and CI entry points. Everything installs into a project-local
# library (.lib), never into the system library.
R        ?= R
RSCRIPT  ?= Rscript
LIB      := $(CURDIR)/.lib
DEVFLAGS := $(CURDIR)/tools/Makevars.dev

.PHONY: install demo test check sanitize bench bench-figure readme routines routines-check clean

install:
	@mkdir -p $(LIB)
	@R_MAKEVARS_USER=$(DEVFLAGS) $(R) CMD INSTALL --preclean --no-multiarch -l $(LIB) . > $(LIB)/install.log 2>&1 \
	  || { cat $(LIB)/install.log; exit 1; }
	@grep -E 'warning:|^installing|DONE' $(LIB)/install.log; ! grep -q 'warning:' $(LIB)/install.log

demo: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/demo.R

test: routines-check install
	R_LIBS=$(LIB) $(RSCRIPT) tools/run-tests.R

# CHECK_OPTS: more options for R CMD check (CI passes --no-tests: it runs the
# suite itself, with the sanitizers and plainly).
check:
	rm -rf kalo.Rcheck kalo_*.tar.gz
	$(R) CMD build --no-manual .
	_R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false _R_CHECK_SYSTEM_CLOCK_=0 \
	  $(R) CMD check --as-cran --no-manual $(CHECK_OPTS) kalo_*.tar.gz
	@grep -q '^Status: OK' kalo.Rcheck/00check.log || { echo "R CMD check: not clean"; exit 1; }

# The declarations, the registration table, R/native.R and the index of
# inst/ROUTINES.md follow from inst/routines.csv: after changing the list,
# make routines writes them; routines-check (run by make test) fails on drift.
routines:
	$(RSCRIPT) tools/routines.R

routines-check:
	@$(RSCRIPT) tools/routines.R --check

sanitize:
	tools/sanitize.sh

# Reruns the README's "Getting started" examples, writes their outputs into
# the README and the same walk-through into man/kalo_guide.Rd.
readme: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/readme.R

bench: install
	for f in bench/*.R; do R_LIBS=$(LIB) $(RSCRIPT) $$f || exit 1; done

# Timings against lubridate, clock and base R (bench/peers.csv) and the
# figure drawn from them (man/figures/peers.png).
bench-figure: install
	R_LIBS=$(LIB) $(RSCRIPT) bench/peers.R
	$(RSCRIPT) tools/bench_figure.R

clean:
	rm -rf $(LIB) .lib-san kalo.Rcheck kalo_*.tar.gz src/*.o src/*.so
