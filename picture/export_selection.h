#pragma once

// What a circuit uses over every way a user can set its switches: the parts that carry signal in
// the current setup or in any setup that differs from it by the position of one switch. The
// dossier draws and lists only these, and the renumbering numbers them first.

#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

struct ExportSelection {
    // Per component. Not a switch: used by the network of the current setup or of a single-switch
    // variant. A switch: two or more of its positions carry signal.
    std::vector<bool> components;
    std::vector<bool> wires;  // per wire: closed in the current setup and carrying signal
    // Per component: for a switch one flag per position (position p at p - 1), set when that
    // contact carries signal; empty for other kinds.
    std::vector<std::vector<bool>> positions;
    std::vector<bool> points;     // per point
    std::vector<bool> singleUse;  // per component: a switch of which exactly one position carries
};

// Builds one network structure for the current setup and one per enabled position of every switch
// control that is not a linked follower: call it when needed, do not keep it.
ExportSelection exportSelection(const Schematic& schematic, const Setup& setup);

}  // namespace qrn
