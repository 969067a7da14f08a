#pragma once

#include <vector>

namespace qrn {

// Gaussian elimination with partial pivoting on dense row-major systems A X = B with m right-hand
// sides. A is n x n, B is n x m; both are overwritten, and B holds X on success. Fails only on a
// pivot that is exactly zero or not a number: the networks we solve are badly scaled on purpose
// (1e-12 S leaks next to 1 S pot ends), so a relative singularity threshold would refuse circuits
// that are perfectly solvable. Neither entry point allocates; solveRaw runs on the audio thread.
bool solve(std::vector<double>& a, std::vector<double>& b, int n, int m);
bool solveRaw(double* a, double* b, int n, int m);

}  // namespace qrn
