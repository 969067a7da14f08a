#pragma once

#include <complex>
#include <vector>

namespace qrn {

// Eigenvalues of the n x n real matrix `a`, stored row by row, listed in the order the
// deflation leaves them (a complex pair with its negative imaginary part first). Balancing,
// reduction to Hessenberg form and Francis double-shift QR; no eigenvectors.
// Empty when the list does not hold n x n finite values or the iteration does not converge.
// Pure and reentrant.
std::vector<std::complex<double>> eigenvalues(std::vector<double> a, int n);

}  // namespace qrn
