// Today's assembly, discretisation and elimination before the knob reduction, kept unchanged
// as the benchmarks' baseline (see engine_baseline.h).

#include "bench/baseline/model_baseline.h"

#include <cmath>
#include <utility>

namespace qrn::baseline {

namespace {

// True for a count of zero, so a circuit without reactive elements passes the checks on B and C.
bool allFinite(const double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Solves a·x = b for m right-hand sides by Gaussian elimination with partial pivoting. Both arrays
// are row-major and tightly packed, with strides n and m; a is destroyed and b becomes the
// solution. A false return leaves both partly eliminated.
bool baselineSolveRaw(double* a, double* b, int n, int m)
{
    if (n <= 0)
        return true;

    for (int w = 0; w < n; ++w) {
        int p = w;
        // Row exchange is essential here, not just a matter of accuracy: the source and capacitor
        // rows of the assembled system start with a zero on the diagonal.
        double best = std::fabs(a[w * n + w]);
        for (int i = w + 1; i < n; ++i) {
            const double mag = std::fabs(a[i * n + w]);
            if (mag > best) {  // strictly larger: the upper row keeps a tie
                best = mag;
                p = i;
            }
        }
        const double pivot = a[p * n + w];
        // A NaN on the diagonal survives the search, as no comparison with it is true, so it is
        // tested for explicitly.
        if (pivot == 0.0 || std::isnan(pivot))
            return false;

        if (p != w) {
            for (int j = 0; j < n; ++j)
                std::swap(a[w * n + j], a[p * n + j]);
            for (int k = 0; k < m; ++k)
                std::swap(b[w * m + k], b[p * m + k]);
        }

        const double* rowW = a + w * n;
        const double* rhsW = b + w * m;
        for (int i = w + 1; i < n; ++i) {
            double* rowI = a + i * n;
            const double f = rowI[w] / rowW[w];
            // Circuit matrices hold many zeros, and a zero factor means the row has nothing to
            // eliminate in this column.
            if (f == 0.0)
                continue;
            for (int j = w; j < n; ++j)
                rowI[j] -= f * rowW[j];
            double* rhsI = b + i * m;
            for (int k = 0; k < m; ++k)
                rhsI[k] -= f * rhsW[k];
        }
    }

    // Works upwards, since row i needs the solved values below it. For rows (0 1 | 3) and (2 1 |
    // 5), the exchange puts the second on top; then x1 = 3 and x0 = (5 − 3)/2 = 1.
    for (int i = n - 1; i >= 0; --i) {
        const double* rowI = a + i * n;
        for (int k = 0; k < m; ++k) {
            double s = b[i * m + k];
            for (int j = i + 1; j < n; ++j)
                s -= rowI[j] * b[j * m + k];
            b[i * m + k] = s / rowI[i];
        }
    }
    return true;
}


}  // namespace

// Uses superposition: column 0 of the right-hand side sets the input to 1 with zero states, and
// column j + 1 sets state j to 1 with the rest zero. One solve then yields B and D from column 0,
// A and C from the others. On a false return the model may be half written and must not be used.
bool baselineAssemble(const Structure& structure, const KnobPositions& knobs, Workspace& workspace,
              FixedModel& model) noexcept
{
    const int t = structure.terminalCount;
    const int r = static_cast<int>(structure.reactiveElements.size());
    // A structure that buildStructure would have refused must not write past the workspace.
    if (!structure.ok || t < 0 || t > kMaxTerminals || r > kMaxReactive
        || structure.conductance.size() != static_cast<size_t>(t) * static_cast<size_t>(t))
        return false;

    int c = 0;
    for (const Structure::Reactive& element : structure.reactiveElements)
        c += element.isCapacitor ? 1 : 0;
    // Unknowns are t node voltages, the source current and one current per capacitor. Three
    // terminals, two capacitors and an inductor give n = 6 and m = 4.
    const int n = t + 1 + c;
    const int m = r + 1;
    double* mat = workspace.matrix.data();
    double* rhs = workspace.rhs.data();
    // The workspace is reused and the stamps below add to what is there, so the part in use must
    // start at zero.
    for (int i = 0; i < n * n; ++i)
        mat[i] = 0.0;
    for (int i = 0; i < n * m; ++i)
        rhs[i] = 0.0;

    for (int i = 0; i < t; ++i)
        for (int j = 0; j < t; ++j)
            mat[i * n + j] = structure.conductance[static_cast<size_t>(i * t + j)];

    for (const Structure::VarR& var : structure.variableResistors) {
        double ohms = var.fixedOhms;
        const int terms = var.termCount < 0 ? 0 : (var.termCount > kMaxPotTerms ? kMaxPotTerms : var.termCount);
        for (int k = 0; k < terms; ++k)
            ohms += var.terms[static_cast<size_t>(k)].resistance(knobs);
        const double g = 1.0 / ohms;
        const int a = var.nodeA;
        const int b = var.nodeB;
        // A negative node index has no row of its own and acts as the zero-volt reference. A 2000
        // ohm resistor between nodes 0 and 1 adds 0.0005 to both diagonal entries and subtracts it
        // from the two off-diagonal ones.
        if (a >= 0)
            mat[a * n + a] += g;
        if (b >= 0)
            mat[b * n + b] += g;
        if (a >= 0 && b >= 0) {
            mat[a * n + b] -= g;
            mat[b * n + a] -= g;
        }
    }

    // Unknown t is the source current; the source row pins the input terminal to u.
    const int s = structure.sourceTerminal;
    // Without a source terminal, row t stays zero and the solve reports failure.
    if (s >= 0) {
        mat[s * n + t] += 1.0;
        mat[t * n + s] += 1.0;
    }
    rhs[t * m + 0] = 1.0;

    // Capacitors are voltage sources of their state (their currents are unknowns); inductors are
    // current sources of their state.
    int capacitorsBefore = 0;
    for (int j = 0; j < r; ++j) {
        const Structure::Reactive& element = structure.reactiveElements[static_cast<size_t>(j)];
        const int a = element.nodeA;
        const int b = element.nodeB;
        if (element.isCapacitor) {
            const int k = t + 1 + capacitorsBefore++;
            if (a >= 0) {
                mat[a * n + k] += 1.0;
                mat[k * n + a] += 1.0;
            }
            if (b >= 0) {
                mat[b * n + k] -= 1.0;
                mat[k * n + b] -= 1.0;
            }
            // Row k now states that the voltage from nodeA to nodeB equals this capacitor's state.
            rhs[k * m + j + 1] = 1.0;
        } else {
            // Inductor current flows from nodeA to nodeB, so it leaves the balance of the first
            // node and enters that of the second.
            if (a >= 0)
                rhs[a * m + j + 1] -= 1.0;
            if (b >= 0)
                rhs[b * m + j + 1] += 1.0;
        }
    }

    if (!baselineSolveRaw(mat, rhs, n, m))
        return false;

    model.n = r;
    const int out = structure.outputTerminal;
    for (int i = 0; i < m; ++i) {
        capacitorsBefore = 0;
        for (int j = 0; j < r; ++j) {
            const Structure::Reactive& element = structure.reactiveElements[static_cast<size_t>(j)];
            double q;
            if (element.isCapacitor) {
                const int k = t + 1 + capacitorsBefore++;
                q = rhs[k * m + i];
            } else {
                const double va = element.nodeA >= 0 ? rhs[element.nodeA * m + i] : 0.0;
                const double vb = element.nodeB >= 0 ? rhs[element.nodeB * m + i] : 0.0;
                q = va - vb;
            }
            // For a capacitor q is its current and dv/dt = i/C; for an inductor q is its voltage
            // and di/dt = v/L. A current of 1 mA into 1 µF gives 1000 V/s.
            const double derivative = q / element.value;
            if (i == 0)
                model.B[static_cast<size_t>(j)] = derivative;
            else
                model.A[static_cast<size_t>(j * kMaxStates + i - 1)] = derivative;
        }
        const double y = out >= 0 ? structure.outputScale * rhs[out * m + i] : 0.0;
        if (i == 0)
            model.D = y;
        else
            model.C[static_cast<size_t>(i - 1)] = y;
    }
    // The ids travel with the states so that the engine can match them across a structure change.
    for (int j = 0; j < r; ++j)
        model.ids[static_cast<size_t>(j)] = structure.reactiveElements[static_cast<size_t>(j)].id;

    for (int j = 0; j < r; ++j)
        if (!allFinite(model.A.data() + j * kMaxStates, r))
            return false;
    // B, C and D are checked too: a reactive value of 0 or an overflow can leave A finite and B not,
    // and a non-finite B would reach the audio output through every later sample.
    return allFinite(model.B.data(), r) && allFinite(model.C.data(), r) && std::isfinite(model.D);
}

void baselineDiscretize(const FixedModel& model, double rate, FixedModel& out) noexcept
{
    const int n = model.n < 0 ? 0 : (model.n > kMaxStates ? kMaxStates : model.n);
    out.n = n;
    // C and D need no conversion, because the output equation relates states and input at the same
    // instant.
    out.D = model.D;
    for (int i = 0; i < n; ++i) {
        out.C[static_cast<size_t>(i)] = model.C[static_cast<size_t>(i)];
        out.ids[static_cast<size_t>(i)] = model.ids[static_cast<size_t>(i)];
    }
    if (n == 0)
        return;

    // Trapezoidal rule: (I - hA) x[k+1] = (I + hA) x[k] + hB (u[k] + u[k+1]), h = T/2.
    const double h = 0.5 / rate;
    const int cols = n + 1;
    double lhs[kMaxStates * kMaxStates];
    double rhs[kMaxStates * (kMaxStates + 1)];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double ha = h * model.A[static_cast<size_t>(i * kMaxStates + j)];
            const double identity = i == j ? 1.0 : 0.0;
            lhs[i * n + j] = identity - ha;
            rhs[i * cols + j] = identity + ha;
        }
        // Placing h·B beside I + hA lets one elimination produce both discrete matrices. With A =
        // −1000, B = 1000 and a rate of 192000, hA ≈ −0.002604, so the new A is 0.997396/1.002604
        // ≈ 0.994805 and the new B ≈ 0.002597.
        rhs[i * cols + n] = h * model.B[static_cast<size_t>(i)];
    }
    baselineSolveRaw(lhs, rhs, n, cols);  // a failed solve leaves what the elimination produced
    for (int i = 0; i < n; ++i) {
        // Unpacks from the solver's tight rows back to the model's fixed stride of kMaxStates.
        for (int j = 0; j < n; ++j)
            out.A[static_cast<size_t>(i * kMaxStates + j)] = rhs[i * cols + j];
        out.B[static_cast<size_t>(i)] = rhs[i * cols + n];
    }
}

}  // namespace qrn::baseline
