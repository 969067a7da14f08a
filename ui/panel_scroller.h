#pragma once

// The scroller of a panel over the window (the preferences, the about card): it shows the panel
// whole over the part of the window the screen shows, so that its dimming covers all of that part,
// and scrolls it where its card does not fit, with its scroll bars where planPanel puts them,
// inside the card's edge. The framework's own bars would take a strip at the scroller's edge from
// the panel, undimmed, and lie at the window's edge, over the view bar and the grip.

#include "ui/placement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class PanelScroller : public juce::Viewport {
public:
    PanelScroller();
    ~PanelScroller() override;

    // Sizes the panel shown (the viewed component) and places the bars as `plan` says.
    void place(const PanelPlan& plan);

    const juce::ScrollBar& downBar() const { return down; }
    const juce::ScrollBar& acrossBar() const { return across; }

    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    // The bars move the view; the view's moves (the wheel, a field taking the focus) move the bars.
    struct Moved : juce::ScrollBar::Listener {
        explicit Moved(PanelScroller& s) : scroller(s) {}
        void scrollBarMoved(juce::ScrollBar* bar, double start) override;
        PanelScroller& scroller;
    };

    juce::ScrollBar down{true}, across{false};
    Moved moved{*this};
};

}  // namespace ui
