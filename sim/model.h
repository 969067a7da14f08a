#pragma once

// Modified nodal analysis of a structure into a continuous state-space model
//   dx/dt = A x + B u,  y = C x + D u
// whose states are the capacitor voltages (first node minus second) and the inductor currents
// (first node to second), in the structure's order; its bilinear discretisation; and its
// frequency response.

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "sim/structure.h"

namespace qrn {

struct Schematic;
struct Setup;

inline constexpr int kMaxStates = kMaxReactive;
// Terminal voltages, the source current and one current per capacitor.
inline constexpr int kMaxUnknowns = kMaxTerminals + 1 + kMaxReactive;
// The input and one column per state.
inline constexpr int kMaxColumns = kMaxReactive + 1;

// Scratch storage for one assembly, owned by whoever assembles (the engine allocates it once).
struct Workspace {
    std::array<double, kMaxUnknowns * kMaxUnknowns> matrix{};
    std::array<double, kMaxUnknowns * kMaxColumns> rhs{};
    // Assemblies that solved the whole system because the structure had no knob reduction that
    // fits: the same model, but the whole elimination each time. Read by tests; never reset.
    long fullSolves = 0;
};

// A state-space model of fixed size, continuous as `assemble` gives it or discrete as `discretize`
// gives it; leading n x n of A and first n of B, C, ids in use. A discrete model's step is
//   x[k+1] = A x[k] + B (u[k] + u[k+1]),  y[k+1] = C x[k+1] + D u[k+1].
struct FixedModel {
    int n = 0;
    std::array<double, kMaxStates * kMaxStates> A{};  // row stride kMaxStates
    std::array<double, kMaxStates> B{};
    std::array<double, kMaxStates> C{};
    double D = 0.0;
    std::array<int, kMaxStates> ids{};
};

struct ContinuousModel {
    int n = 0;
    std::vector<double> A;  // n x n, row-major
    std::vector<double> B;
    std::vector<double> C;
    double D = 0.0;
};

struct Compiled {
    bool ok = false;
    std::string error;  // French
    ContinuousModel model;
};

// A structure's network with everything but its variable resistors eliminated, then solved once
// at reference knob positions, so that an assembly at other positions is a low-rank update.
//
// The pots change only the entries between their own ends: with the unknowns ordered as
// (eliminated, kept) the MNA system is [[M11, M12], [M21, M22 + V·G·Vᵀ]], V holding one incidence
// column per variable resistor and G their conductances. M11 (pivoted without the kept rows) is
// eliminated once, leaving S = M22 − M21·M11⁻¹·M12 + V·G·Vᵀ and W = R2 − M21·M11⁻¹·R1 for the kept
// unknowns X2; the model's rows (the derivatives of the states, then the output) are linear in X2.
// At the reference, S_ref·X2 = W is solved with Q = S_ref⁻¹·V beside it. Conductances moved by
// Δ = diag(g − g_ref) then give (Woodbury) X2 = X2_ref − Q·Z with (I + Δ·Vᵀ·Q)·Z = Δ·Vᵀ·X2_ref: a
// system of the size of the number of moved resistors, two per turning pot, whatever the
// circuit's size.
struct KnobReduction {
    int columns = 0;                // m: the input and one column per state
    int states = 0;                 // r
    int resistors = 0;              // k: the variable resistors
    std::vector<double> reference;  // k: their conductances at the reference
    std::vector<double> rows;       // (r + 1) x m: the model's rows at the reference
    std::vector<double> response;   // (r + 1) x k: how they follow each resistor's share of Z
    std::vector<double> coupling;   // k x k: Vᵀ·Q
    std::vector<double> drive;      // k x m: Vᵀ·X2_ref
};

// Eliminates the knob-free part of a structure that has `ok` true and solves it at `knobs`, once,
// and keeps the result in the structure; from then on `assemble` solves only for the moved pots.
// Allocates: call it where the structure is built or handed over, never on the audio thread. A
// structure that cannot be reduced (no solution at the reference) is left as it is.
void prepareKnobReduction(Structure& structure, const KnobPositions& knobs);

// Audio thread: neither allocates, locks nor frees. assemble returns false when the network has
// no solution or the model is not finite; the model may then be partly written and must not be
// used. The structure must have ok true.
// With a prepared reduction the result equals the full elimination up to rounding.
bool assemble(const Structure& structure, const KnobPositions& knobs, Workspace& workspace, FixedModel& model) noexcept;
void discretize(const FixedModel& model, double rate, FixedModel& out) noexcept;

// Analysis side: build and assemble at the setup's own knob positions; allocates.
Compiled compile(const Schematic& schematic, const Setup& setup);

// H(j 2 pi f) = C (j w I - A)^-1 B + D; a real part that is not a number when j w I - A is
// singular at that frequency.
std::complex<double> response(const ContinuousModel& model, double frequency);

}  // namespace qrn
