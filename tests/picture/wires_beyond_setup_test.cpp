// A setup whose wire list stops short of its description's (saved before a wire existed) reads
// each missing wire at its initial state, the same in the sound's structure, the switch
// frequencies and the picture. The low-pass brick's bridge across R1 starts open: read as closed,
// it would shorten R1 in what is heard, move the frequencies the panel shows and draw the bridge
// shut.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "picture/picture.h"
#include "sim/curve.h"
#include "sim/structure.h"
#include "sim/switch_frequency.h"

namespace {

qrn::Schematic lowPassBrick()
{
    qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/briquepassebas.json");
    EXPECT_TRUE(r.ok) << r.error;
    return std::move(r.schematic);
}

// What the three readers make of a setup.
struct Reading {
    std::vector<bool> used;
    std::vector<double> levels;
    std::vector<double> frequencies;  // every position of every switch slot
    std::vector<bool> activity;
    std::vector<bool> wiresDrawnOpen;  // per wire prim, in drawing order

    bool operator==(const Reading&) const = default;
};

Reading read(const qrn::Schematic& s, const qrn::Setup& setup)
{
    Reading r;
    const auto structure = qrn::buildStructure(s, setup);
    EXPECT_TRUE(structure->ok) << structure->error;
    r.used = structure->usedComponents;
    r.levels = qrn::curve(s, setup, qrn::curveFrequencies()).magnitudes;
    for (const qrn::Control& c : s.controls)
        if (c.isSwitch)
            for (int p = 1; p <= c.positionCount; ++p)
                r.frequencies.push_back(qrn::switchFrequency(s, setup, c.slot, p));
    r.activity = qrn::controlActivity(s, setup);
    const qrn::Picture picture = qrn::buildPicture(s, setup, r.used, {});
    for (const qrn::Prim& p : picture.prims)
        if (p.wire >= 0 && s.wires[static_cast<std::size_t>(p.wire)].openable)
            r.wiresDrawnOpen.push_back(p.open);
    return r;
}

TEST(WiresBeyondTheSetup, TakeTheirInitialStateInSoundFrequenciesAndPicture)
{
    const qrn::Schematic s = lowPassBrick();
    const int bridge = s.findWire("w2");
    ASSERT_GE(bridge, 0);
    ASSERT_TRUE(s.wires[static_cast<std::size_t>(bridge)].initiallyOpen);

    const qrn::Setup full = qrn::defaultSetup(s);
    qrn::Setup bridged = full;
    bridged.openWires[static_cast<std::size_t>(bridge)] = false;
    const Reading asDescribed = read(s, full);
    ASSERT_NE(read(s, bridged), asDescribed) << "the fixture's bridge must change what is read";
    ASSERT_FALSE(asDescribed.wiresDrawnOpen.empty());

    for (const std::size_t kept : {std::size_t(0), static_cast<std::size_t>(bridge)}) {
        qrn::Setup shortList = full;
        shortList.openWires.resize(kept);
        const Reading got = read(s, shortList);
        SCOPED_TRACE("wire entries kept: " + std::to_string(kept));
        EXPECT_EQ(got.used, asDescribed.used) << "the structure";
        EXPECT_EQ(got.levels, asDescribed.levels) << "the sound's curve";
        EXPECT_EQ(got.frequencies, asDescribed.frequencies) << "the switch frequencies";
        EXPECT_EQ(got.activity, asDescribed.activity) << "the controls' activity";
        EXPECT_EQ(got.wiresDrawnOpen, asDescribed.wiresDrawnOpen) << "the picture";
    }
}

}  // namespace
