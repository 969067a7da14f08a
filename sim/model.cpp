#include "sim/model.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/schematic.h"
#include "core/setup.h"
#include "sim/solver.h"

namespace qrn {

namespace {

bool allFinite(const double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace

namespace {

// The structure's own checks, and the system's size: N unknowns, m right-hand sides.
bool systemSize(const Structure& structure, int& n, int& m) noexcept
{
    const int t = structure.terminalCount;
    const int r = static_cast<int>(structure.reactiveElements.size());
    // A structure that buildStructure would have refused must not write past the workspace.
    if (!structure.ok || t < 0 || t > kMaxTerminals || r > kMaxReactive ||
        structure.conductance.size() != static_cast<size_t>(t) * static_cast<size_t>(t))
        return false;
    int c = 0;
    for (const Structure::Reactive& element : structure.reactiveElements) c += element.isCapacitor ? 1 : 0;
    n = t + 1 + c;
    m = r + 1;
    return true;
}

// Everything of the MNA system but the variable resistors, into zeroed N x N and N x m storage.
// The pots add only to terminal entries, which nothing here but the conductance copy touches,
// so stamping them afterwards gives the same sums as stamping them in between.
void stampFixed(const Structure& structure, double* mat, double* rhs, int n, int m) noexcept
{
    const int t = structure.terminalCount;
    const int r = static_cast<int>(structure.reactiveElements.size());
    for (int i = 0; i < t; ++i)
        for (int j = 0; j < t; ++j) mat[i * n + j] = structure.conductance[static_cast<size_t>(i * t + j)];

    // Unknown t is the source current; the source row pins the input terminal to u.
    const int s = structure.sourceTerminal;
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
            rhs[k * m + j + 1] = 1.0;
        } else {
            if (a >= 0)
                rhs[a * m + j + 1] -= 1.0;
            if (b >= 0)
                rhs[b * m + j + 1] += 1.0;
        }
    }
}

double conductanceOf(const Structure::VarR& var, const KnobPositions& knobs) noexcept
{
    double ohms = var.fixedOhms;
    const int terms = var.termCount < 0 ? 0 : (var.termCount > kMaxPotTerms ? kMaxPotTerms : var.termCount);
    for (int k = 0; k < terms; ++k) ohms += var.terms[static_cast<size_t>(k)].resistance(knobs);
    return 1.0 / ohms;
}

// Row `row` of the model (0..r-1 the derivative of state row, r the output) from the solution x of
// one column: x(unknown) gives that unknown's value.
template <typename X>
double modelRow(const Structure& structure, int row, X x) noexcept
{
    const int t = structure.terminalCount;
    const int r = static_cast<int>(structure.reactiveElements.size());
    if (row == r) {
        const int out = structure.outputTerminal;
        return out >= 0 ? structure.outputScale * x(out) : 0.0;
    }
    int capacitorsBefore = 0;
    for (int j = 0; j < row; ++j)
        capacitorsBefore += structure.reactiveElements[static_cast<size_t>(j)].isCapacitor ? 1 : 0;
    const Structure::Reactive& element = structure.reactiveElements[static_cast<size_t>(row)];
    double q;
    if (element.isCapacitor) {
        q = x(t + 1 + capacitorsBefore);
    } else {
        const double va = element.nodeA >= 0 ? x(element.nodeA) : 0.0;
        const double vb = element.nodeB >= 0 ? x(element.nodeB) : 0.0;
        q = va - vb;
    }
    return q / element.value;
}

bool finishModel(const Structure& structure, FixedModel& model) noexcept
{
    const int r = static_cast<int>(structure.reactiveElements.size());
    model.n = r;
    for (int j = 0; j < r; ++j)
        model.ids[static_cast<size_t>(j)] = structure.reactiveElements[static_cast<size_t>(j)].id;
    for (int j = 0; j < r; ++j)
        if (!allFinite(model.A.data() + j * kMaxStates, r))
            return false;
    // B, C and D are checked too: a reactive value of 0 or an overflow can leave A finite and B not,
    // and a non-finite B would reach the audio output through every later sample.
    return allFinite(model.B.data(), r) && allFinite(model.C.data(), r) && std::isfinite(model.D);
}

void storeModelEntry(FixedModel& model, int r, int row, int column, double value) noexcept
{
    if (row < r) {
        if (column == 0)
            model.B[static_cast<size_t>(row)] = value;
        else
            model.A[static_cast<size_t>(row * kMaxStates + column - 1)] = value;
    } else {
        if (column == 0)
            model.D = value;
        else
            model.C[static_cast<size_t>(column - 1)] = value;
    }
}

bool assembleReduced(const Structure& structure, const KnobReduction& reduction, const KnobPositions& knobs,
                     Workspace& workspace, FixedModel& model) noexcept
{
    const int m = reduction.columns;
    const int r = reduction.states;
    const int k = reduction.resistors;
    // The resistors that moved from the reference, and by how much; the others drop out.
    int moved[kMaxUnknowns];
    double delta[kMaxUnknowns];
    int count = 0;
    for (int v = 0; v < k && count < kMaxUnknowns; ++v) {
        const double d = conductanceOf(structure.variableResistors[static_cast<size_t>(v)], knobs) -
                         reduction.reference[static_cast<size_t>(v)];
        if (d != 0.0) {
            moved[count] = v;
            delta[count++] = d;
        }
    }
    // (I + Δ·Vᵀ·Q)·Z = Δ·Vᵀ·X2_ref over the moved resistors.
    double* system = workspace.matrix.data();
    double* z = workspace.rhs.data();
    for (int a = 0; a < count; ++a) {
        const double* coupling = reduction.coupling.data() + moved[a] * k;
        for (int b = 0; b < count; ++b) system[a * count + b] = delta[a] * coupling[moved[b]] + (a == b ? 1.0 : 0.0);
        const double* drive = reduction.drive.data() + moved[a] * m;
        for (int i = 0; i < m; ++i) z[a * m + i] = delta[a] * drive[i];
    }
    if (!solveRaw(system, z, count, m))
        return false;

    // rows − response·Z, one model row of m entries at a time.
    double row[kMaxColumns];
    for (int rho = 0; rho <= r; ++rho) {
        const double* base = reduction.rows.data() + rho * m;
        const double* response = reduction.response.data() + rho * k;
        for (int i = 0; i < m; ++i) row[i] = base[i];
        for (int a = 0; a < count; ++a) {
            const double f = response[moved[a]];
            const double* x = z + a * m;
            for (int i = 0; i < m; ++i) row[i] -= f * x[i];
        }
        for (int i = 0; i < m; ++i) storeModelEntry(model, r, rho, i, row[i]);
    }
    return finishModel(structure, model);
}

// solveRaw for the discretisation's N x (N + 1) system, N known at compile time: the same pivots,
// the same operations on every element in the same order, so the same results to the bit, but
// every loop has a fixed length and the compiler unrolls and vectorises it; the back substitution
// runs its sums for all right-hand sides side by side. This solve is most of the cost of a
// re-assembly while a knob turns.
template <int N>
void solveStates(double* a, double* b) noexcept
{
    constexpr int M = N + 1;
    for (int w = 0; w < N; ++w) {
        int p = w;
        double best = std::fabs(a[w * N + w]);
        for (int i = w + 1; i < N; ++i) {
            const double mag = std::fabs(a[i * N + w]);
            if (mag > best) {  // strictly larger: the upper row keeps a tie
                best = mag;
                p = i;
            }
        }
        const double pivot = a[p * N + w];
        if (pivot == 0.0 || std::isnan(pivot))
            return;
        if (p != w) {
            for (int j = 0; j < N; ++j) std::swap(a[w * N + j], a[p * N + j]);
            for (int k = 0; k < M; ++k) std::swap(b[w * M + k], b[p * M + k]);
        }
        const double* rowW = a + w * N;
        const double* rhsW = b + w * M;
        for (int i = w + 1; i < N; ++i) {
            double* rowI = a + i * N;
            const double f = rowI[w] / rowW[w];
            if (f == 0.0)
                continue;
            for (int j = w; j < N; ++j) rowI[j] -= f * rowW[j];
            double* rhsI = b + i * M;
            for (int k = 0; k < M; ++k) rhsI[k] -= f * rhsW[k];
        }
    }
    for (int i = N - 1; i >= 0; --i) {
        const double* rowI = a + i * N;
        double s[M];
        for (int k = 0; k < M; ++k) s[k] = b[i * M + k];
        for (int j = i + 1; j < N; ++j)
            for (int k = 0; k < M; ++k) s[k] -= rowI[j] * b[j * M + k];
        for (int k = 0; k < M; ++k) b[i * M + k] = s[k] / rowI[i];
    }
}

template <int... N>
constexpr std::array<void (*)(double*, double*) noexcept, sizeof...(N)> solveStatesTable(
    std::integer_sequence<int, N...>)
{
    return {&solveStates<N>...};
}
constexpr auto kSolveStates = solveStatesTable(std::make_integer_sequence<int, kMaxStates + 1>{});

}  // namespace

void prepareKnobReduction(Structure& structure, const KnobPositions& knobs)
{
    int n = 0;
    int m = 0;
    if (!systemSize(structure, n, m))
        return;
    const int r = m - 1;
    std::vector<double> mat(static_cast<size_t>(n * n), 0.0);
    std::vector<double> rhs(static_cast<size_t>(n * m), 0.0);
    stampFixed(structure, mat.data(), rhs.data(), n, m);
    auto at = [&](int i, int j) -> double& { return mat[static_cast<size_t>(i * n + j)]; };

    std::vector<char> pot(static_cast<size_t>(n), 0);
    for (const Structure::VarR& var : structure.variableResistors) {
        for (int node : {var.nodeA, var.nodeB}) {
            if (node >= n)
                return;
            if (node >= 0)
                pot[static_cast<size_t>(node)] = 1;
        }
    }

    // Eliminate the unknowns that are no pot end, pivoting only on rows that are no pot end. A
    // column whose best such pivot is small beside what the pot rows hold there is kept instead:
    // eliminating it on a tiny pivot would lose the precision that full pivoting keeps.
    constexpr double kPivotShare = 0.1;
    std::vector<char> used(static_cast<size_t>(n), 0);
    std::vector<std::array<int, 2>> pivots;  // (row, column) in elimination order
    std::vector<int> keptColumns;
    for (int c = 0; c < n; ++c) {
        if (pot[static_cast<size_t>(c)]) {
            keptColumns.push_back(c);
            continue;
        }
        int best = -1;
        double bestMag = 0.0;
        double columnMag = 0.0;
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<size_t>(i)])
                continue;
            const double mag = std::fabs(at(i, c));
            columnMag = std::max(columnMag, mag);
            if (!pot[static_cast<size_t>(i)] && mag > bestMag) {
                bestMag = mag;
                best = i;
            }
        }
        if (best < 0 || !(bestMag > 0.0) || bestMag < kPivotShare * columnMag) {
            keptColumns.push_back(c);
            continue;
        }
        used[static_cast<size_t>(best)] = 1;
        pivots.push_back({best, c});
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<size_t>(i)])
                continue;
            const double f = at(i, c) / at(best, c);
            if (f == 0.0)
                continue;
            for (int j = 0; j < n; ++j) at(i, j) -= f * at(best, j);
            for (int k = 0; k < m; ++k)
                rhs[static_cast<size_t>(i * m + k)] -= f * rhs[static_cast<size_t>(best * m + k)];
        }
    }
    std::vector<int> keptRows;
    for (int i = 0; i < n; ++i)
        if (!used[static_cast<size_t>(i)])
            keptRows.push_back(i);
    const int p = static_cast<int>(keptColumns.size());
    if (static_cast<int>(keptRows.size()) != p || p > kMaxUnknowns)
        return;

    std::vector<int> rowPos(static_cast<size_t>(n), -1);
    std::vector<int> colPos(static_cast<size_t>(n), -1);
    for (int q = 0; q < p; ++q) {
        rowPos[static_cast<size_t>(keptRows[static_cast<size_t>(q)])] = q;
        colPos[static_cast<size_t>(keptColumns[static_cast<size_t>(q)])] = q;
    }

    // Every unknown as y + z·X2: the kept ones are their own X2 entry, the eliminated ones follow
    // from their pivot rows, last pivot first.
    std::vector<double> y(static_cast<size_t>(n * m), 0.0);
    std::vector<double> z(static_cast<size_t>(n * p), 0.0);
    for (int q = 0; q < p; ++q) z[static_cast<size_t>(keptColumns[static_cast<size_t>(q)] * p + q)] = 1.0;
    for (auto it = pivots.rbegin(); it != pivots.rend(); ++it) {
        const int row = (*it)[0];
        const int c = (*it)[1];
        const double pivot = at(row, c);
        for (int k = 0; k < m; ++k) {
            double sum = rhs[static_cast<size_t>(row * m + k)];
            for (int j = 0; j < n; ++j)
                if (j != c && colPos[static_cast<size_t>(j)] < 0)
                    sum -= at(row, j) * y[static_cast<size_t>(j * m + k)];
            y[static_cast<size_t>(c * m + k)] = sum / pivot;
        }
        for (int q = 0; q < p; ++q) {
            double sum = -at(row, keptColumns[static_cast<size_t>(q)]);
            for (int j = 0; j < n; ++j)
                if (j != c && colPos[static_cast<size_t>(j)] < 0)
                    sum -= at(row, j) * z[static_cast<size_t>(j * p + q)];
            z[static_cast<size_t>(c * p + q)] = sum / pivot;
        }
    }

    // The model's rows as base + gain·X2.
    std::vector<double> base(static_cast<size_t>((r + 1) * m));
    std::vector<double> gain(static_cast<size_t>((r + 1) * p));
    for (int rho = 0; rho <= r; ++rho) {
        for (int c = 0; c < m; ++c)
            base[static_cast<size_t>(rho * m + c)] = modelRow(structure, rho,
                                                              [&](int u) { return y[static_cast<size_t>(u * m + c)]; });
        for (int q = 0; q < p; ++q)
            gain[static_cast<size_t>(rho * p + q)] = modelRow(structure, rho,
                                                              [&](int u) { return z[static_cast<size_t>(u * p + q)]; });
    }

    // The kept system at the reference conductances, solved for W and for the resistors'
    // incidence columns together: S_ref·[X2_ref | Q] = [W | U].
    const int k = static_cast<int>(structure.variableResistors.size());
    const int wide = m + k;
    std::vector<double> schur(static_cast<size_t>(p * p));
    std::vector<double> solved(static_cast<size_t>(p * wide), 0.0);
    std::vector<std::array<int, 4>> ends;  // kept row and column of the first end, then the second
    std::vector<double> reference;
    for (int i = 0; i < p; ++i) {
        const int row = keptRows[static_cast<size_t>(i)];
        for (int q = 0; q < p; ++q)
            schur[static_cast<size_t>(i * p + q)] = at(row, keptColumns[static_cast<size_t>(q)]);
        for (int c = 0; c < m; ++c) solved[static_cast<size_t>(i * wide + c)] = rhs[static_cast<size_t>(row * m + c)];
    }
    for (int v = 0; v < k; ++v) {
        const Structure::VarR& var = structure.variableResistors[static_cast<size_t>(v)];
        std::array<int, 4> e = {-1, -1, -1, -1};
        if (var.nodeA >= 0)
            e = {rowPos[static_cast<size_t>(var.nodeA)], colPos[static_cast<size_t>(var.nodeA)], -1, -1};
        if (var.nodeB >= 0) {
            e[2] = rowPos[static_cast<size_t>(var.nodeB)];
            e[3] = colPos[static_cast<size_t>(var.nodeB)];
        }
        const double g = conductanceOf(var, knobs);
        if (e[0] >= 0)
            schur[static_cast<size_t>(e[0] * p + e[1])] += g;
        if (e[2] >= 0)
            schur[static_cast<size_t>(e[2] * p + e[3])] += g;
        if (e[0] >= 0 && e[2] >= 0) {
            schur[static_cast<size_t>(e[0] * p + e[3])] -= g;
            schur[static_cast<size_t>(e[2] * p + e[1])] -= g;
        }
        if (e[0] >= 0)
            solved[static_cast<size_t>(e[0] * wide + m + v)] += 1.0;
        if (e[2] >= 0)
            solved[static_cast<size_t>(e[2] * wide + m + v)] -= 1.0;
        ends.push_back(e);
        reference.push_back(g);
    }
    if (!solve(schur, solved, p, wide))
        return;
    // Vᵀ·x for a kept solution column x: the first end's value minus the second's.
    auto across = [&](int v, int c) {
        const std::array<int, 4>& e = ends[static_cast<size_t>(v)];
        const double a = e[1] >= 0 ? solved[static_cast<size_t>(e[1] * wide + c)] : 0.0;
        const double b = e[3] >= 0 ? solved[static_cast<size_t>(e[3] * wide + c)] : 0.0;
        return a - b;
    };

    auto reduction = std::make_shared<KnobReduction>();
    reduction->columns = m;
    reduction->states = r;
    reduction->resistors = k;
    reduction->reference = reference;
    reduction->rows.resize(static_cast<size_t>((r + 1) * m));
    reduction->response.resize(static_cast<size_t>((r + 1) * k));
    for (int rho = 0; rho <= r; ++rho) {
        for (int c = 0; c < wide; ++c) {
            double sum = c < m ? base[static_cast<size_t>(rho * m + c)] : 0.0;
            for (int q = 0; q < p; ++q)
                sum += gain[static_cast<size_t>(rho * p + q)] * solved[static_cast<size_t>(q * wide + c)];
            if (c < m)
                reduction->rows[static_cast<size_t>(rho * m + c)] = sum;
            else
                reduction->response[static_cast<size_t>(rho * k + c - m)] = sum;
        }
    }
    reduction->coupling.resize(static_cast<size_t>(k * k));
    reduction->drive.resize(static_cast<size_t>(k * m));
    for (int v = 0; v < k; ++v) {
        for (int w = 0; w < k; ++w) reduction->coupling[static_cast<size_t>(v * k + w)] = across(v, m + w);
        for (int c = 0; c < m; ++c) reduction->drive[static_cast<size_t>(v * m + c)] = across(v, c);
    }
    const auto finite = [](const std::vector<double>& values) {
        return allFinite(values.data(), static_cast<int>(values.size()));
    };
    if (!finite(reduction->reference) || !finite(reduction->rows) || !finite(reduction->response) ||
        !finite(reduction->coupling) || !finite(reduction->drive))
        return;
    structure.reduction = std::move(reduction);
}

namespace {

// The structure's knob reduction was prepared for this system: same columns, same pots.
bool reductionFits(const Structure& structure, int m) noexcept
{
    return structure.reduction && structure.reduction->columns == m &&
           structure.reduction->resistors == static_cast<int>(structure.variableResistors.size()) &&
           structure.reduction->resistors <= kMaxUnknowns;
}

// The whole N x N and N x m system at the knobs' positions: the fixed part, then the pots.
void stampSystem(const Structure& structure, const KnobPositions& knobs, double* mat, double* rhs, int n,
                 int m) noexcept
{
    for (int i = 0; i < n * n; ++i) mat[i] = 0.0;
    for (int i = 0; i < n * m; ++i) rhs[i] = 0.0;
    stampFixed(structure, mat, rhs, n, m);

    for (const Structure::VarR& var : structure.variableResistors) {
        const double g = conductanceOf(var, knobs);
        const int a = var.nodeA;
        const int b = var.nodeB;
        if (a >= 0)
            mat[a * n + a] += g;
        if (b >= 0)
            mat[b * n + b] += g;
        if (a >= 0 && b >= 0) {
            mat[a * n + b] -= g;
            mat[b * n + a] -= g;
        }
    }
}

// The model's entries from the solved system, one right-hand side (column of the model) at a time.
void storeSolution(const Structure& structure, const double* x, int m, FixedModel& model) noexcept
{
    const int t = structure.terminalCount;
    const int r = m - 1;
    const int out = structure.outputTerminal;
    for (int i = 0; i < m; ++i) {
        int capacitorsBefore = 0;
        for (int j = 0; j < r; ++j) {
            const Structure::Reactive& element = structure.reactiveElements[static_cast<size_t>(j)];
            double q;
            if (element.isCapacitor) {
                const int k = t + 1 + capacitorsBefore++;
                q = x[k * m + i];
            } else {
                const double va = element.nodeA >= 0 ? x[element.nodeA * m + i] : 0.0;
                const double vb = element.nodeB >= 0 ? x[element.nodeB * m + i] : 0.0;
                q = va - vb;
            }
            storeModelEntry(model, r, j, i, q / element.value);
        }
        storeModelEntry(model, r, r, i, out >= 0 ? structure.outputScale * x[out * m + i] : 0.0);
    }
}

}  // namespace

bool assemble(const Structure& structure, const KnobPositions& knobs, Workspace& workspace, FixedModel& model) noexcept
{
    int n = 0;
    int m = 0;
    if (!systemSize(structure, n, m))
        return false;
    if (reductionFits(structure, m))
        return assembleReduced(structure, *structure.reduction, knobs, workspace, model);

    ++workspace.fullSolves;
    double* mat = workspace.matrix.data();
    double* rhs = workspace.rhs.data();
    stampSystem(structure, knobs, mat, rhs, n, m);
    if (!solveRaw(mat, rhs, n, m))
        return false;
    storeSolution(structure, rhs, m, model);
    return finishModel(structure, model);
}

void discretize(const FixedModel& model, double rate, FixedModel& out) noexcept
{
    const int n = model.n < 0 ? 0 : (model.n > kMaxStates ? kMaxStates : model.n);
    out.n = n;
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
        rhs[i * cols + n] = h * model.B[static_cast<size_t>(i)];
    }
    kSolveStates[static_cast<size_t>(n)](lhs, rhs);  // a failed solve leaves what the elimination produced
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) out.A[static_cast<size_t>(i * kMaxStates + j)] = rhs[i * cols + j];
        out.B[static_cast<size_t>(i)] = rhs[i * cols + n];
    }
}

Compiled compile(const Schematic& schematic, const Setup& setup)
{
    Compiled result;
    std::unique_ptr<Structure> structure = buildStructure(schematic, setup);
    if (!structure->ok) {
        result.error = structure->error;
        return result;
    }
    auto workspace = std::make_unique<Workspace>();
    auto fixed = std::make_unique<FixedModel>();
    if (!assemble(*structure, setup.knobs, *workspace, *fixed)) {
        result.error = "Le circuit est singulier : il ne peut pas être simulé dans cet état.";
        return result;
    }
    const int n = fixed->n;
    ContinuousModel& model = result.model;
    model.n = n;
    model.A.resize(static_cast<size_t>(n * n));
    model.B.resize(static_cast<size_t>(n));
    model.C.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            model.A[static_cast<size_t>(i * n + j)] = fixed->A[static_cast<size_t>(i * kMaxStates + j)];
        model.B[static_cast<size_t>(i)] = fixed->B[static_cast<size_t>(i)];
        model.C[static_cast<size_t>(i)] = fixed->C[static_cast<size_t>(i)];
    }
    model.D = fixed->D;
    result.ok = true;
    return result;
}

std::complex<double> response(const ContinuousModel& model, double frequency)
{
    using Complex = std::complex<double>;
    const int n = model.n;
    if (n <= 0)
        return {model.D, 0.0};

    const double w = 2.0 * M_PI * frequency;
    std::vector<Complex> mat(static_cast<size_t>(n * n));
    std::vector<Complex> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k)
            mat[static_cast<size_t>(i * n + k)] = Complex(-model.A[static_cast<size_t>(i * n + k)], i == k ? w : 0.0);
        x[static_cast<size_t>(i)] = model.B[static_cast<size_t>(i)];
    }

    const Complex singular(std::nan(""), 0.0);
    for (int col = 0; col < n; ++col) {
        int p = col;
        double best = std::abs(mat[static_cast<size_t>(col * n + col)]);
        for (int i = col + 1; i < n; ++i) {
            const double mag = std::abs(mat[static_cast<size_t>(i * n + col)]);
            if (mag > best) {
                best = mag;
                p = i;
            }
        }
        if (!(best > 0.0))
            return singular;
        if (p != col) {
            for (int k = 0; k < n; ++k)
                std::swap(mat[static_cast<size_t>(col * n + k)], mat[static_cast<size_t>(p * n + k)]);
            std::swap(x[static_cast<size_t>(col)], x[static_cast<size_t>(p)]);
        }
        const Complex pivot = mat[static_cast<size_t>(col * n + col)];
        for (int i = col + 1; i < n; ++i) {
            const Complex f = mat[static_cast<size_t>(i * n + col)] / pivot;
            if (f == Complex(0.0, 0.0))
                continue;
            for (int k = col; k < n; ++k)
                mat[static_cast<size_t>(i * n + k)] -= f * mat[static_cast<size_t>(col * n + k)];
            x[static_cast<size_t>(i)] -= f * x[static_cast<size_t>(col)];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        Complex sum = x[static_cast<size_t>(i)];
        for (int k = i + 1; k < n; ++k) sum -= mat[static_cast<size_t>(i * n + k)] * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(i)] = sum / mat[static_cast<size_t>(i * n + i)];
    }

    Complex h(model.D, 0.0);
    for (int l = 0; l < n; ++l) h += model.C[static_cast<size_t>(l)] * x[static_cast<size_t>(l)];
    return h;
}

}  // namespace qrn
