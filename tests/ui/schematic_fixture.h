#pragma once

// For the schematic view's and the pop-overs' tests: the built-in kit read once, the index of a
// component by its id, and a view painted at a larger scale (small texts are easier to judge).

#include <BinaryData.h>

#include "core/description_reader.h"
#include "core/schematic.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qrn_test {

inline const qrn::Schematic& kitDescription()
{
    static const auto description = [] {
        auto read = qrn::loadSchematic(
            std::string(BinaryData::quarnelkit_json, static_cast<std::size_t>(BinaryData::quarnelkit_jsonSize)));
        EXPECT_TRUE(read.ok) << read.error;
        return std::make_shared<const qrn::Schematic>(std::move(read.schematic));
    }();
    return *description;
}

inline int componentIndex(const qrn::Schematic& s, const std::string& id)
{
    const int index = s.findComponent(id);
    EXPECT_GE(index, 0) << id;
    return index;
}

// The component painted at `scale` into QRN_VIEW_PNG_DIR/<name>.png when that folder is set.
inline void renderScaled(juce::Component& c, const juce::String& name, float scale)
{
    const char* dir = std::getenv("QRN_VIEW_PNG_DIR");
    if (dir == nullptr)
        return;
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt(static_cast<float>(c.getWidth()) * scale)),
                      juce::jmax(1, juce::roundToInt(static_cast<float>(c.getHeight()) * scale)), true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        c.paintEntireComponent(g, false);
    }
    juce::File file = juce::File(juce::String::fromUTF8(dir)).getChildFile(name + ".png");
    file.deleteFile();
    if (juce::FileOutputStream out(file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}

}  // namespace qrn_test
