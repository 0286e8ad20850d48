# Arithmetic on time indices.

# x + n and x - n with whole numbers: n units of x's own kind.
kalo_arith <- function(e1, e2, op, unary) {
  if (unary) kalo_stop(sprintf("Unary `%s` is not defined for a kalo %s.", op, kind_of(e1)), call = sys.call(-1L))
  if (is_kalo(e1) && is.numeric(e2) && !is_kalo(e2)) {
    v <- raw_of(e1)
    n <- if (.kind_double[[kind_of(e1)]]) as.double(e2) else as_int(e2, "e2", sys.call(-1L))
    r <- if (op == "+") v + n else v - n
    return(like(kc(.kind_validate[[kind_of(e1)]], r), e1))
  }
  if (op == "+" && is.numeric(e1) && is_kalo(e2)) return(kalo_arith(e2, e1, op, FALSE))
  kalo_stop(sprintf("`%s` is not defined between %s and %s.", op, describe(e1), describe(e2)),
            call = sys.call(-1L))
}
