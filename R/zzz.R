# Load hooks: the methods for optional packages (vctrs for tibbles and
# dplyr, pillar, ggplot2, nanoarrow, DBI, DuckDB, dbplyr) are registered
# here, each only when its package is installed, so that all stay optional
# dependencies.

.onLoad <- function(libname, pkgname) {
  s3_register_lazy("vctrs", register_vctrs_methods)
  s3_register_lazy("ggplot2", register_ggplot2_methods)
  s3_register_lazy("nanoarrow", register_nanoarrow_methods)
  s3_register_lazy("pillar", register_pillar_methods)
  s3_register_lazy("DBI", function() register_dbi_methods())
  s3_register_lazy("dbplyr", register_dbplyr_methods)
  s3_register_lazy("duckdb", function() {
    register_dbi_methods("duckdb_connection", c("duckdb_connection", "duckdb_driver"))
    wrap_duckdb_writes()
  })
  invisible()
}

# Runs `register` now when the package is loaded, else when it loads later.
s3_register_lazy <- function(pkg, register) {
  if (isNamespaceLoaded(pkg)) register()
  setHook(packageEvent(pkg, "onLoad"), function(...) register())
}

register_vctrs_methods <- function() {
  ns <- asNamespace("vctrs")
  reg <- function(generic, class, fun) registerS3method(generic, class, fun, envir = ns)
  for (k in .kinds) {
    cl <- paste0("kalo_", k)
    local({
      kind <- k
      # The proxy is the vector itself: without this, vctrs would take the
      # proxy of Date or POSIXct (double storage) for dates and date-times.
      reg("vec_proxy", cl, function(x, ...) x)
      reg("vec_restore", cl, function(x, to, ...) like(raw_of(x), to))
      reg("vec_ptype_abbr", cl, function(x, ...) .kind_facts$abbr[[kind]])
      reg("vec_ptype_full", cl, function(x, ...) paste0("kalo_", kind))
      reg("vec_ptype2", paste0(cl, ".", cl), function(x, y, ...) like(if (.kind_facts$double[[kind]]) double() else integer(), x))
      reg("vec_cast", paste0(cl, ".", cl), function(x, to, ...) like(raw_of(x), to))
    })
  }
  # A base Date or POSIXct meets a kalo date or date-time as one of its kind.
  for (b in list(c("date", "Date"), c("datetime", "POSIXct"))) {
    local({
      cl <- paste0("kalo_", b[[1L]])
      base <- b[[2L]]
      reg("vec_ptype2", paste0(cl, ".", base), function(x, y, ...) x[0L])
      reg("vec_ptype2", paste0(base, ".", cl), function(x, y, ...) y[0L])
      reg("vec_cast", paste0(cl, ".", base), function(x, to, ...) like(raw_of(cast_to(x, to)), to))
      reg("vec_cast", paste0(base, ".", cl), function(x, to, ...) {
        if (base == "Date") as.Date.kalo(x) else as.POSIXct.kalo(x, tz = zone_attr(to))
      })
    })
  }
  # Time differences: one unit per vector.
  reg("vec_ptype_abbr", "kalo_tdiff", function(x, ...) "tdiff")
  # Intervals hold their ends in an attribute: vctrs sees both bounds as the
  # columns of a data frame.
  reg("vec_proxy", "kalo_tinterval", function(x, ...) {
    data.frame(start = unname(raw_of(x)), end = attr(x, "end", exact = TRUE))
  })
  reg("vec_restore", "kalo_tinterval", function(x, to, ...) {
    new_tinterval(x$start, x$end, tint_kind(to), zone_attr(to))
  })
  reg("vec_ptype_abbr", "kalo_tinterval", function(x, ...) "tint")
  reg("vec_ptype2", "kalo_tinterval.kalo_tinterval", function(x, y, ...) x[0L])
  reg("vec_cast", "kalo_tinterval.kalo_tinterval", function(x, to, ...) x)
}

# Tibble columns at their full width, as pillar shows Date and POSIXct: a
# time index cut to "2024-..." says nothing. Missing values in pillar's NA.
register_pillar_methods <- function() {
  shaft <- function(x, ...) {
    out <- format(x)
    out[is.na(out)] <- NA
    names(out) <- NULL
    pillar::new_pillar_shaft_simple(out, align = "left", na = pillar::style_na("NA"))
  }
  for (cl in c("kalo", "kalo_tdiff", "kalo_tinterval")) {
    registerS3method("pillar_shaft", cl, shaft, envir = asNamespace("pillar"))
  }
}

# ggplot2 picks kalo's scales for kalo columns (scale_x_kalo(), in plot.R).
register_ggplot2_methods <- function() {
  registerS3method("scale_type", "kalo", function(x) c("kalo", "continuous"),
                   envir = asNamespace("ggplot2"))
}

# nanoarrow converts kalo vectors with the methods of arrow.R, and reads
# kalo's extension types.
register_nanoarrow_methods <- function() {
  ns <- asNamespace("nanoarrow")
  for (cl in c("kalo", "kalo_tdiff", "kalo_tinterval")) {
    registerS3method("infer_nanoarrow_schema", cl, arrow_infer_schema, envir = ns)
    registerS3method("as_nanoarrow_array", cl, arrow_as_array, envir = ns)
    registerS3method("convert_array", cl, arrow_convert, envir = ns)
  }
  ext_type <- nanoarrow::nanoarrow_extension_spec(subclass = "kalo_arrow_extension")
  registerS3method("infer_nanoarrow_ptype_extension", "kalo_arrow_extension", arrow_ext_ptype, envir = ns)
  registerS3method("convert_array_extension", "kalo_arrow_extension", arrow_ext_convert, envir = ns)
  registerS3method("as_nanoarrow_array_extension", "kalo_arrow_extension", arrow_ext_as_array, envir = ns)
  for (e in arrow_ext_names()) nanoarrow::register_nanoarrow_extension(e, ext_type)
}

# S4 methods live in this environment: the namespace may be sealed when DBI
# or a backend loads after kalo.
.dbi_env <- new.env()

# Registered for DBI's base classes, and again for a backend's own classes
# when it has methods of its own for every value (DuckDB's), which would
# otherwise be as close a match as kalo's.
register_dbi_methods <- function(conn_classes = "DBIConnection", obj_classes = "DBIObject") {
  for (cl in .dbi_classes) {
    if (!methods::isClass(cl, where = .dbi_env)) methods::setOldClass(cl, where = .dbi_env)
    for (cc in conn_classes)
      methods::setMethod(methods::getGeneric("dbQuoteLiteral", package = "DBI"), methods::signature(cc, cl),
                         dbi_quote_literal, where = .dbi_env)
    for (oc in obj_classes)
      methods::setMethod(methods::getGeneric("dbDataType", package = "DBI"), methods::signature(oc, cl),
                         dbi_data_type, where = .dbi_env)
  }
}

# DuckDB's dbWriteTable() and dbAppendTable() hand the data frame to compiled
# code that types each column by its storage alone: a month column would be
# stored as the INTEGER 24294, silently. Its methods are therefore wrapped:
# a frame with kalo columns other than dates and date-times is first turned
# into base columns by kalo_db_frame(), with the casts those need; any other
# frame goes to DuckDB's method unchanged.
wrap_duckdb_writes <- function() {
  sigs <- list(dbWriteTable = c("duckdb_connection", "character", "data.frame"),
               dbAppendTable = "duckdb_connection")
  for (g in names(sigs)) {
    gen <- methods::getGeneric(g, package = "DBI")
    orig <- methods::getMethod(gen, sigs[[g]], optional = TRUE)
    if (is.null(orig) || isTRUE(attr(orig, "kalo_wrapped"))) next
    methods::setMethod(gen, sigs[[g]], duckdb_write_wrapper(g, orig), where = .dbi_env)
  }
}

duckdb_write_wrapper <- function(g, orig) {
  force(orig)
  wrapped <- if (g == "dbWriteTable") {
    function(conn, name, value, ...) {
      f <- db_frame_for_write(value)
      if (is.null(f)) return(orig(conn, name, value, ...))
      a <- list(...)
      if (isTRUE(a$append)) {
        if (DBI::dbExistsTable(conn, name)) return(orig(conn, name, f, ...))
        a$append <- FALSE  # the table is made here, with the casts
      }
      types <- attr(f, "field_types")
      a$field.types <- c(a$field.types, types[setdiff(names(types), names(a$field.types))])
      if (!length(a$field.types)) a$field.types <- NULL
      do.call(orig, c(list(conn, name, f), a))
    }
  } else {
    function(conn, name, value, ..., row.names = NULL) {
      f <- db_frame_for_write(value)
      orig(conn, name, if (is.null(f)) value else f, ..., row.names = row.names)
    }
  }
  attr(wrapped, "kalo_wrapped") <- TRUE
  wrapped
}

register_dbplyr_methods <- function() {
  ns <- asNamespace("dbplyr")
  for (cl in c("kalo", "kalo_tdiff", "kalo_tinterval")) registerS3method("escape", cl, escape_kalo, envir = ns)
}
