/*
 * Moves knob positions, switch positions and gain between a memory and a named snapshot, and
 * defines how title blocks compare and how a circuit's memories are copied. Capturing takes the
 * arrays as they stand. Recalling walks the description's controls instead and bounds each knob
 * and switch position before it reaches the memory.
 */
#include "core/session.h"

#include <algorithm>

namespace qrn {

bool TitleBlock::operator==(const TitleBlock& other) const
{
    return title == other.title && description == other.description && author == other.author &&
           company == other.company && site == other.site && revision == other.revision && created == other.created &&
           revised == other.revised && prefilled == other.prefilled;
}

// Members are listed by hand here and in the assignment below; a new one must be added to both or
// copies will lack it.
SchematicMemories::SchematicMemories(const SchematicMemories& other)
    : memories(other.memories), active(other.active), view(other.view), titleBlock(other.titleBlock)
{
}

SchematicMemories& SchematicMemories::operator=(const SchematicMemories& other)
{
    if (this != &other) {
        memories = other.memories;
        active = other.active;
        view = other.view;
        titleBlock = other.titleBlock;
    }
    return *this;
}

StoredSetting captureSetting(const Montage& montage, const std::string& name)
{
    StoredSetting s;
    s.name = name;
    s.knobs = montage.setup.knobs;
    s.switches = montage.setup.switches;
    s.gain = montage.gain;
    return s;
}

void recallSetting(const Schematic& schematic, Montage& montage, const StoredSetting& setting)
{
    for (const Control& c : schematic.controls) {
        if (c.slot < 0)
            continue;
        if (c.isSwitch) {
            if (c.slot >= kSwitchSlots)
                continue;
            // At least 1, because std::clamp requires its upper bound not to lie below the lower
            // one.
            const int last = std::max(1, c.positionCount);
            montage.setup.switches[c.slot] = std::clamp(setting.switches[c.slot], 1, last);
        } else {
            if (c.slot >= kKnobSlots)
                continue;
            const double v = setting.knobs[c.slot];
            // A NaN knob would poison the smoothing on the audio thread: it counts as 0.
            montage.setup.knobs[c.slot] = v >= 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
        }
    }
    montage.gain = setting.gain;
}

}  // namespace qrn
