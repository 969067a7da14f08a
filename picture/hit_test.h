#pragma once

// Which hit region of a picture lies under a point of the drawing grid.

#include "core/drawing.h"
#include "picture/picture.h"

namespace qrn {

// The index of the region in picture.hits, or -1. Switch positions win over wires, wires over
// components, components over title-block fields; within one sort the first in list order wins.
// `tolerance` (grid units) widens wire regions only, so that a thin wire can be clicked. Pure and
// allocation free: the view calls it on every pointer move.
int hitTest(const Picture& picture, Pt p, double tolerance);

}  // namespace qrn
