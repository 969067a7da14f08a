/*
 * Paints the Standalone window's frame and a few controls in the current palette. JUCE calls these
 * overrides: the window asks createDocumentWindowButton for its buttons, hands them back to
 * positionDocumentWindowButtons at each layout, and has the border and title bar drawn when it
 * paints. The buttons draw themselves and look their colours up at each paint, but keep the
 * tooltip they were made with.
 */
#include "plugin/standalone_look.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

namespace plugin::standalone {
namespace {

using ui::Slot;

// A title-bar button: a thin glyph on the bar, a raised square under the mouse (the close button's
// in the warning colour), its name said in the interface language as its tooltip.
class FrameButton : public juce::Button {
public:
    explicit FrameButton(int type)
        : juce::Button(type == juce::DocumentWindow::closeButton ? "close" : "minimise"), kind(type)
    {
        // Looked up once, so a change of language reaches the tooltip only when the window makes
        // its buttons again, as followLook does through setTitleBarButtonsRequired.
        setTooltip(
            ui::Strings::get().lookup(kind == juce::DocumentWindow::closeButton ? "frame.close" : "frame.minimise"));
        setWantsKeyboardFocus(false);
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto& p = ui::paletteOf(*this);
        // A 30 by 30 button gets a highlight 24 wide and 22 high, which leaves a gap to its
        // neighbour and to the bar's edges.
        const auto area = getLocalBounds().toFloat().reduced(3.0f, 4.0f);
        if (highlighted || down) {
            g.setColour(kind == juce::DocumentWindow::closeButton ? p[Slot::warning].withAlpha(0.8f) : p[Slot::raised]);
            g.fillRoundedRectangle(area, 4.0f);
        }
        const auto c = area.getCentre();
        constexpr float r = 4.5f;
        g.setColour(highlighted || down ? p[Slot::text] : p[Slot::secondaryText]);
        juce::Path glyph;
        if (kind == juce::DocumentWindow::closeButton) {
            glyph.startNewSubPath(c.x - r, c.y - r);
            glyph.lineTo(c.x + r, c.y + r);
            glyph.startNewSubPath(c.x + r, c.y - r);
            glyph.lineTo(c.x - r, c.y + r);
        } else {
            // The minimise line sits below the middle: in a 30 pixel button the centre is at 15,
            // so the line runs from 10.5 to 19.5 at height 18.5.
            glyph.startNewSubPath(c.x - r, c.y + r - 1.0f);
            glyph.lineTo(c.x + r, c.y + r - 1.0f);
        }
        g.strokePath(glyph, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

private:
    // The DocumentWindow button flag. Any value but closeButton is drawn and named as minimise, so
    // a third kind needs its own branch in the constructor and in paintButton.
    int kind;
};

}  // namespace

void FrameLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                  int titleSpaceX, int titleSpaceW, const juce::Image*, bool)
{
    const auto& p = palette();
    g.setColour(p[Slot::panel]);
    g.fillRect(0, 0, w, h);
    g.setColour(p[Slot::outline]);
    // The bottom pixel row is the outline; the title is laid out in h - 1 so that it stays clear
    // of it.
    g.fillRect(0, h - 1, w, 1);
    // The title in the middle of the bar when it fits there, else in the room the buttons leave.
    const bool active = window.isActiveWindow();
    const auto font = ui::fonts::sans(13.0f, true);
    const auto title = window.getName();
    const float width = ui::textWidth(title, font);
    auto area = juce::Rectangle<float>(static_cast<float>(titleSpaceX), 0.0f, static_cast<float>(titleSpaceW),
                                       static_cast<float>(h - 1));
    const auto centred = juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h - 1))
                             .withSizeKeepingCentre(width, static_cast<float>(h - 1));
    // With a bar 200 wide and title space from 6 to 134, a title 100 wide would lie at 50 to 150
    // and run under the buttons, so it is centred within 6 to 134 instead. One too wide even for
    // that ends in an ellipsis.
    if (area.contains(centred))
        area = centred;
    ui::drawText(g, title, font, area, juce::Justification::centred, active ? p[Slot::text] : p[Slot::secondaryText],
                 ui::Fit::ellipsis);
}

juce::Button* FrameLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // The window takes ownership of the button returned. Null for any other type means no such
    // button, which positionDocumentWindowButtons allows for.
    if (buttonType == juce::DocumentWindow::closeButton || buttonType == juce::DocumentWindow::minimiseButton)
        return new FrameButton(buttonType);
    return nullptr;
}

void FrameLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                     int titleBarH, juce::Button* minimiseButton,
                                                     juce::Button* maximiseButton, juce::Button* closeButton, bool)
{
    // Square buttons at the right end: minimise, then close.
    const int size = titleBarH;
    // Filled from the right: in a bar at 0, 800 wide and 30 high, close goes to 770 and minimise
    // to 740. A null button is skipped without leaving a gap.
    int x = titleBarX + titleBarW - size;
    for (auto* button : {closeButton, maximiseButton, minimiseButton})
        if (button != nullptr) {
            button->setBounds(x, titleBarY, size, size);
            x -= size;
        }
}

void FrameLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                                 juce::ResizableWindow&)
{
    const auto& p = palette();
    g.setColour(p[Slot::panel]);
    const juce::Rectangle<int> all(0, 0, w, h);
    // Four strips, so the area inside the border is left unpainted here. The outline comes after
    // them, or they would cover it.
    g.fillRect(all.withHeight(border.getTop()));
    g.fillRect(all.withTop(h - border.getBottom()));
    g.fillRect(all.withWidth(border.getLeft()));
    g.fillRect(all.withLeft(w - border.getRight()));
    g.setColour(p[Slot::outline]);
    g.drawRect(all, 1);
}

// The same font for each label, whatever font the label itself carries.
juce::Font FrameLookAndFeel::getLabelFont(juce::Label&) { return ui::fonts::sans(13.0f); }

// A fixed size that does not follow the height of the box.
juce::Font FrameLookAndFeel::getComboBoxFont(juce::ComboBox&) { return ui::fonts::sans(13.0f); }

void FrameLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The box in the palette, the text in the interface font.
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();
    // Centred in height: a button 24 high puts the box at 4 to 20. It ends at 18 across, and the
    // text starts at 26.
    const auto box = juce::Rectangle<float>(2.0f, (bounds.getHeight() - 16.0f) / 2.0f, 16.0f, 16.0f);
    g.setColour(highlighted || down ? p[Slot::outline].brighter(0.3f) : p[Slot::outline]);
    g.drawRoundedRectangle(box.reduced(0.5f), 3.0f, 1.0f);
    if (button.getToggleState()) {
        g.setColour(p[Slot::accent]);
        // Leaves a 9 pixel square inside the 16 pixel box, clear of its outline.
        g.fillRoundedRectangle(box.reduced(3.5f), 2.0f);
    }
    // A disabled button shows it by its text alone; the box and its tick keep their colours.
    ui::drawText(g, button.getButtonText(), ui::fonts::sans(13.0f), bounds.withTrimmedLeft(26.0f),
                 juce::Justification::centredLeft, button.isEnabled() ? p[Slot::text] : p[Slot::faintText],
                 ui::Fit::ellipsis);
}

}  // namespace plugin::standalone
