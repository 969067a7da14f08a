#pragma once

// The front panel as read from a description: which sections it has, which knobs and switch
// columns each holds, which positions every column shows and where two neighbouring columns can be
// linked; plus the small texts and the cell geometry that the panel's views share. Pure functions,
// so that the editor can decide cheaply whether the panel needs building again.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "ui/layout.h"

namespace ui {

// One section per group of qrn::Schematic::controlsBySection. A switch column shows the positions
// that its deciding switch (the leader, for a linked follower) has not disabled; knob and switch
// positions of the setup play no part. Two consecutive columns of one description link carry
// that link on the first of them.
std::vector<FacadeSection> facadeSections(const qrn::Schematic& schematic, const qrn::Setup& setup);

// A text that changes whenever the panel built from these sections would change.
juce::String facadeKey(const std::vector<FacadeSection>& sections);

// A section name as the panel's title: lower-case Latin letters, accented ones included, in
// capitals (é gives É, œ gives Œ, ÿ gives Ÿ); a malformed UTF-8 sequence becomes U+FFFD.
juce::String sectionTitle(const std::string& name);

// The frequency a switch position gives, as its cell shows it: two significant digits below
// 9950 Hz, then kHz with one or no decimal, then MHz; the language's decimal mark and its unit
// texts. "—" for a value that is not a positive finite number.
juce::String frequencyText(double hz);

// The cell of entry `index` (ascending positions) of a column showing `shown` positions, in the
// column's coordinates: the highest position top left, two columns of cells beyond 8 positions.
// Empty for an index outside the list.
juce::Rectangle<float> positionCell(int shown, int index);

}  // namespace ui
