// Banded Cholesky factorisation of a symmetric positive definite n x n matrix of half bandwidth
// m, held as its upper band: n rows of m + 1 values, row r, column d is A(r, r + d) (0-based;
// columns past the matrix are ignored). The band is factorised in place into A = U^T U, square
// roots taken in double precision and stored in the band's own type. Work O(n m^2), no memory
// beyond the band.
// In single precision it is the gridder's reference, the solver the gridding method was defined
// with, against which the faster solver is checked; in double precision it solves the coarsest
// grid of the multigrid.
#pragma once

#include <cstdint>
#include <vector>

// Factorises band (n (m + 1) values) in place. Returns 0, or -2 when a pivot is not above 1e-10
// (the band then holds partial results).
template <typename T> int FactorBandCholesky(T* band, int64_t n, int64_t m);

// Solves U^T U x = b with a band factorised by FactorBandCholesky; x holds b and receives x.
template <typename T> void SolveFactoredBand(const T* band, int64_t n, int64_t m, T* x);

// Solves A x = b. band holds n (m + 1) floats and is overwritten by U; rhs holds b and is
// overwritten by x. Returns 0, or -2 when a pivot is not above 1e-10 or the storage is smaller
// than the matrix (rhs is then unchanged).
int SolveBandCholesky(std::vector<float>& band, int64_t n, int64_t m, std::vector<float>& rhs);
