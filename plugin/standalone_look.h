#pragma once

// The Standalone's own look: the interface's look and feel, with the title bar, its buttons and
// the window's border drawn in the palette and the interface fonts, and the labels of the audio
// settings in the interface's sans-serif. Set on the Standalone's window; the editor inside keeps
// its own.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look_and_feel.h"

namespace plugin::standalone {

class FrameLookAndFeel : public ui::QuarnelLookAndFeel {
public:
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow& window, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    juce::Font getLabelFont(juce::Label& label) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

}  // namespace plugin::standalone
