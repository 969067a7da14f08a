#pragma once

// Helpers for the views' tests: mouse events made by hand (no display, no peer), a view painted
// into an image, and that image written as PNG when QRN_VIEW_PNG_DIR names a folder, so that a
// developer can look at what a view draws.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace qrn_test {

// A mouse event at (x, y) in the component's own coordinates, as if the mouse had been pressed at
// (downX, downY) of the same component.
inline juce::MouseEvent mouseAt(juce::Component& c, float x, float y, float downX, float downY,
                                juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, {downX, downY}, now, 1,
                            x != downX || y != downY);
}

inline juce::MouseEvent mouseAt(juce::Component& c, float x, float y) { return mouseAt(c, x, y, x, y); }

// The component painted (with its children) into an image of its size, written as
// QRN_VIEW_PNG_DIR/<name>.png when that folder is set.
inline juce::Image render(juce::Component& c, const juce::String& name)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    {
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
    if (const char* dir = std::getenv("QRN_VIEW_PNG_DIR")) {
        juce::File file = juce::File(juce::String::fromUTF8(dir)).getChildFile(name + ".png");
        file.deleteFile();
        if (juce::FileOutputStream out(file); out.openedOk())
            juce::PNGImageFormat().writeImageToStream(image, out);
    }
    return image;
}

}  // namespace qrn_test
