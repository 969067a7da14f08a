#include "sim/model.h"

#include <algorithm>
#include <cmath>
#include <memory>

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
    if (!structure.ok || t < 0 || t > kMaxTerminals || r > kMaxReactive
        || structure.conductance.size() != static_cast<size_t>(t) * static_cast<size_t>(t))
        return false;
    int c = 0;
    for (const Structure::Reactive& element : structure.reactiveElements)
        c += element.isCapacitor ? 1 : 0;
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
        for (int j = 0; j < t; ++j)
            mat[i * n + j] = structure.conductance[static_cast<size_t>(i * t + j)];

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
    for (int k = 0; k < terms; ++k)
        ohms += var.terms[static_cast<size_t>(k)].resistance(knobs);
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
    const int p = reduction.kept;
    const int m = reduction.columns;
    const int r = reduction.states;
    double* s = workspace.matrix.data();
    double* w = workspace.rhs.data();
    std::copy(reduction.schur.begin(), reduction.schur.end(), s);
    std::copy(reduction.rhs.begin(), reduction.rhs.end(), w);
    for (std::size_t v = 0; v < structure.variableResistors.size(); ++v) {
        const double g = conductanceOf(structure.variableResistors[v], knobs);
        const std::array<int, 4>& e = reduction.ends[v];  // row of a, column of a, row of b, column of b
        if (e[0] >= 0)
            s[e[0] * p + e[1]] += g;
        if (e[2] >= 0)
            s[e[2] * p + e[3]] += g;
        if (e[0] >= 0 && e[2] >= 0) {
            s[e[0] * p + e[3]] -= g;
            s[e[2] * p + e[1]] -= g;
        }
    }
    if (!solveRaw(s, w, p, m))
        return false;

    // row = base + gain·X2, one model row of m entries at a time.
    double row[kMaxColumns];
    for (int rho = 0; rho <= r; ++rho) {
        const double* base = reduction.base.data() + rho * m;
        const double* gain = reduction.gain.data() + rho * p;
        for (int i = 0; i < m; ++i)
            row[i] = base[i];
        for (int q = 0; q < p; ++q) {
            const double f = gain[q];
            if (f == 0.0)
                continue;
            const double* x = w + q * m;
            for (int i = 0; i < m; ++i)
                row[i] += f * x[i];
        }
        for (int i = 0; i < m; ++i)
            storeModelEntry(model, r, rho, i, row[i]);
    }
    return finishModel(structure, model);
}

}  // namespace

void prepareKnobReduction(Structure& structure)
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
            for (int j = 0; j < n; ++j)
                at(i, j) -= f * at(best, j);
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
    for (int q = 0; q < p; ++q)
        z[static_cast<size_t>(keptColumns[static_cast<size_t>(q)] * p + q)] = 1.0;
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

    auto reduction = std::make_shared<KnobReduction>();
    reduction->kept = p;
    reduction->columns = m;
    reduction->states = r;
    reduction->schur.resize(static_cast<size_t>(p * p));
    reduction->rhs.resize(static_cast<size_t>(p * m));
    for (int i = 0; i < p; ++i) {
        const int row = keptRows[static_cast<size_t>(i)];
        for (int q = 0; q < p; ++q)
            reduction->schur[static_cast<size_t>(i * p + q)] = at(row, keptColumns[static_cast<size_t>(q)]);
        for (int k = 0; k < m; ++k)
            reduction->rhs[static_cast<size_t>(i * m + k)] = rhs[static_cast<size_t>(row * m + k)];
    }
    reduction->base.resize(static_cast<size_t>((r + 1) * m));
    reduction->gain.resize(static_cast<size_t>((r + 1) * p));
    for (int rho = 0; rho <= r; ++rho) {
        for (int k = 0; k < m; ++k)
            reduction->base[static_cast<size_t>(rho * m + k)]
                = modelRow(structure, rho, [&](int u) { return y[static_cast<size_t>(u * m + k)]; });
        for (int q = 0; q < p; ++q)
            reduction->gain[static_cast<size_t>(rho * p + q)]
                = modelRow(structure, rho, [&](int u) { return z[static_cast<size_t>(u * p + q)]; });
    }
    for (const Structure::VarR& var : structure.variableResistors) {
        std::array<int, 4> e = {-1, -1, -1, -1};
        if (var.nodeA >= 0)
            e = {rowPos[static_cast<size_t>(var.nodeA)], colPos[static_cast<size_t>(var.nodeA)], -1, -1};
        if (var.nodeB >= 0) {
            e[2] = rowPos[static_cast<size_t>(var.nodeB)];
            e[3] = colPos[static_cast<size_t>(var.nodeB)];
        }
        reduction->ends.push_back(e);
    }
    if (!allFinite(reduction->schur.data(), p * p) || !allFinite(reduction->rhs.data(), p * m)
        || !allFinite(reduction->base.data(), (r + 1) * m) || !allFinite(reduction->gain.data(), (r + 1) * p))
        return;
    structure.reduction = std::move(reduction);
}

bool assemble(const Structure& structure, const KnobPositions& knobs, Workspace& workspace,
              FixedModel& model) noexcept
{
    int n = 0;
    int m = 0;
    if (!systemSize(structure, n, m))
        return false;
    if (structure.reduction && structure.reduction->columns == m
        && structure.reduction->ends.size() == structure.variableResistors.size())
        return assembleReduced(structure, *structure.reduction, knobs, workspace, model);

    const int t = structure.terminalCount;
    const int r = m - 1;
    double* mat = workspace.matrix.data();
    double* rhs = workspace.rhs.data();
    for (int i = 0; i < n * n; ++i)
        mat[i] = 0.0;
    for (int i = 0; i < n * m; ++i)
        rhs[i] = 0.0;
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

    if (!solveRaw(mat, rhs, n, m))
        return false;

    const int out = structure.outputTerminal;
    for (int i = 0; i < m; ++i) {
        int capacitorsBefore = 0;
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
            storeModelEntry(model, r, j, i, q / element.value);
        }
        storeModelEntry(model, r, r, i, out >= 0 ? structure.outputScale * rhs[out * m + i] : 0.0);
    }
    return finishModel(structure, model);
}

void discretize(const FixedModel& model, double rate, FixedDiscrete& out) noexcept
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
    solveRaw(lhs, rhs, n, cols);  // a failed solve leaves what the elimination produced
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            out.A[static_cast<size_t>(i * kMaxStates + j)] = rhs[i * cols + j];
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
        for (int k = i + 1; k < n; ++k)
            sum -= mat[static_cast<size_t>(i * n + k)] * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(i)] = sum / mat[static_cast<size_t>(i * n + i)];
    }

    Complex h(model.D, 0.0);
    for (int l = 0; l < n; ++l)
        h += model.C[static_cast<size_t>(l)] * x[static_cast<size_t>(l)];
    return h;
}

}  // namespace qrn
