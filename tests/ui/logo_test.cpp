#include "headless.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace {

// The top bar draws the embedded logo with black replaced by white, on its dark background: a logo
// drawn in any other colour would stay dark there.
TEST(Logo, IsEmbeddedAsBlackSvgThatTurnsWhite)
{
    auto logo = juce::Drawable::createFromImageData(BinaryData::orvelllogo_svg, BinaryData::orvelllogo_svgSize);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->replaceColour(juce::Colours::black, juce::Colours::white));
    const auto bounds = logo->getDrawableBounds();
    EXPECT_GT(bounds.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ(bounds.getWidth(), bounds.getHeight()) << "a square mark fits the bar's 32 x 32 zone";

    juce::Image image(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(image);
        logo->drawWithin(g, {0.0f, 0.0f, 64.0f, 64.0f}, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ(image.getPixelAt(32, 5).getARGB(), 0xffffffffu) << "the ring";
    EXPECT_EQ(image.getPixelAt(32, 12).getAlpha(), 0) << "the inside of the ring stays open";
}

}  // namespace
