// Banded Cholesky solver in single precision, the gridder's reference: it is the solver the
// gridding method was defined with, and the faster solver is checked against it.
// A symmetric positive definite n x n matrix of half bandwidth m is held as its upper band, n rows
// of m + 1 floats: row r, column d is A(r, r + d) (0-based; columns past the matrix are ignored).
// The band is factorised in place into A = U^T U (square roots taken in double precision, stored as
// float), with the forward substitution done alongside and the back substitution afterwards.
#pragma once

#include <cstdint>
#include <vector>

// Solves A x = b. band holds n (m + 1) floats and is overwritten by U; rhs holds b and is
// overwritten by x. Returns 0, or -2 when a pivot is not above 1e-10 (band and rhs then hold
// partial results). Work O(n m^2), no memory beyond the band.
int SolveBandCholesky(std::vector<float>& band, int64_t n, int64_t m, std::vector<float>& rhs);
