// Which switch of a linked pair leads, all in one place: the switch the user sets, the first of a
// pair just linked, or the one the host moved since it was last seen (the first when both moved
// or neither). The owner makes the writes and remembers the positions as seen.

#include "session/workbench.h"

#include <optional>
#include <utility>

namespace qrn {

namespace {

bool validSlot(int slot) { return slot >= 0 && slot < kSwitchSlots; }

ParameterWrite switchWrite(int slot, int position)
{
    return {ParameterWrite::Target::switchPosition, slot, double(position)};
}

// The first and the second switch slot of a set link; nothing for a link that is not set or joins
// a slot outside 0..4.
std::optional<std::pair<int, int>> setPair(const Schematic& schematic, const Setup& setup, int link)
{
    if (!linkIsSet(schematic, setup, link))
        return std::nullopt;
    const Schematic::Link& pair = schematic.links[std::size_t(link)];
    if (!validSlot(pair.slotA) || !validSlot(pair.slotB))
        return std::nullopt;
    return std::pair{pair.slotA, pair.slotB};
}

}  // namespace

int Workbench::linkedPartner(int switchSlot) const
{
    const auto pair = setPair(*schematic, edited, schematic->linkOfSwitch(switchSlot));
    if (!pair)
        return -1;
    return pair->first == switchSlot ? pair->second : pair->first;
}

ParameterWrites Workbench::switchWrites(int switchSlot, int position) const
{
    if (!validSlot(switchSlot))
        return {};
    ParameterWrites writes{switchWrite(switchSlot, position)};
    if (const int partner = linkedPartner(switchSlot); partner >= 0)
        writes.push_back(switchWrite(partner, position));
    return writes;
}

ParameterWrites Workbench::linkWrites(int link, const std::array<int, kSwitchSlots>& switches) const
{
    const auto pair = setPair(*schematic, edited, link);
    if (!pair)
        return {};
    const int position = switches[std::size_t(pair->first)];
    return {switchWrite(pair->second, position), switchWrite(pair->first, position)};
}

ParameterWrites Workbench::followWrites(const std::array<int, kSwitchSlots>& switches,
                                        const std::array<int, kSwitchSlots>& seen) const
{
    ParameterWrites writes;
    for (int link = 0; link < int(schematic->links.size()); ++link) {
        const auto pair = setPair(*schematic, edited, link);
        if (!pair)
            continue;
        const auto [first, second] = *pair;
        const int atFirst = switches[std::size_t(first)];
        const int atSecond = switches[std::size_t(second)];
        if (atFirst == atSecond)
            continue;
        const bool firstMoved = atFirst != seen[std::size_t(first)];
        const bool secondMoved = atSecond != seen[std::size_t(second)];
        if (secondMoved && !firstMoved)
            writes.push_back(switchWrite(first, atSecond));
        else
            writes.push_back(switchWrite(second, atFirst));
    }
    return writes;
}

}  // namespace qrn
