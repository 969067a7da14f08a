/*
 * Keeps the panel's view position and two scroll bars in step: place sizes the panel and lays out
 * the bars, visibleAreaChanged copies the view into them, and a moved bar moves the view through
 * Moved.
 */
#include "ui/panel_scroller.h"

namespace ui {

PanelScroller::PanelScroller()
{
    // No bar of the framework's; the wheel scrolls the panel all the same.
    setScrollBarsShown(false, false, true, true);
    for (auto* bar : {&down, &across}) {
        bar->setAutoHide(false);
        bar->addListener(&moved);
        addChildComponent(*bar);
    }
}

PanelScroller::~PanelScroller()
{
    // The listener is declared after the bars and so destroyed before them; they must not keep a
    // pointer to it.
    for (auto* bar : {&down, &across}) bar->removeListener(&moved);
}

void PanelScroller::place(const PanelPlan& plan)
{
    if (auto* panel = getViewedComponent())
        panel->setSize(plan.size.x, plan.size.y);
    down.setBounds(plan.downBar);
    across.setBounds(plan.acrossBar);
    down.setVisible(plan.scrollsDown);
    across.setVisible(plan.scrollsAcross);
    // Called directly because the panel can change size while the view area stays the same, which
    // would leave the bars with old limits.
    visibleAreaChanged(getViewArea());
}

void PanelScroller::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    const auto* panel = getViewedComponent();
    if (panel == nullptr)
        return;
    // No notification goes out, so this update does not come back through scrollBarMoved.
    down.setRangeLimits(0.0, panel->getHeight(), juce::dontSendNotification);
    down.setCurrentRange(area.getY(), area.getHeight(), juce::dontSendNotification);
    across.setRangeLimits(0.0, panel->getWidth(), juce::dontSendNotification);
    across.setCurrentRange(area.getX(), area.getWidth(), juce::dontSendNotification);
}

void PanelScroller::Moved::scrollBarMoved(juce::ScrollBar* bar, double start)
{
    const auto at = scroller.getViewPosition();
    const int to = juce::roundToInt(start);
    if (bar == &scroller.down)
        scroller.setViewPosition(at.x, to);
    else
        scroller.setViewPosition(to, at.y);
}

}  // namespace ui
