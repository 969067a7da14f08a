/*
 * Shows one message at a time in a rounded box that goes when its timer fires or it is clicked.
 * show() stores and measures the text, places the box and starts the countdown; paint() lays the
 * stored text out again through the same layoutFor().
 */
#include "ui/notice_view.h"

#include "ui/fonts.h"
#include "ui/palette.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

constexpr float kPadX = 16.0f;
constexpr float kPadY = 9.0f;
constexpr float kBottomGap = 56.0f;  // clear of the view bar

}  // namespace

NoticeView::NoticeView()
{
    setName("NoticeView");
    setWantsKeyboardFocus(false);
    setInterceptsMouseClicks(true, false);
}

NoticeView::~NoticeView() = default;

juce::TextLayout NoticeView::layoutFor(float width) const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::WordWrap::byChar);
    text.setJustification(juce::Justification::centredLeft);
    text.append(shownText, fonts::sans(12.5f), paletteOf(*this)[Slot::text]);
    juce::TextLayout layout;
    layout.createLayout(text, width);
    return layout;
}

void NoticeView::show(const juce::String& text, juce::Rectangle<int> area)
{
    shownText = text;
    const float room = std::max(80.0f, std::min(kMaxWidth, static_cast<float>(area.getWidth()) - 40.0f));
    const float textRoom = room - 2.0f * kPadX;
    const float oneLine = textWidth(text, fonts::sans(12.5f)) + 2.0f;
    // A short text gets a box its own size, a longer one wraps at textRoom: 428 in an area 500
    // wide (room 460).
    const float width = std::min(oneLine, textRoom);
    const auto layout = layoutFor(width);
    const int w = static_cast<int>(std::ceil(width + 2.0f * kPadX));
    const int h = static_cast<int>(std::ceil(layout.getHeight() + 2.0f * kPadY));
    setBounds(area.getCentreX() - w / 2, area.getBottom() - static_cast<int>(kBottomGap) - h, w, h);
    setVisible(true);
    toFront(false);
    repaint();
    // A running timer starts over, so a replacing notice gets its full time.
    startTimer(kShownMs);
}

void NoticeView::mouseUp(const juce::MouseEvent&)
{
    stopTimer();
    setVisible(false);
}

void NoticeView::timerCallback()
{
    // A JUCE timer repeats until stopped.
    stopTimer();
    setVisible(false);
}

void NoticeView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(bounds, 8.0f);
    g.setColour(p[Slot::accent]);
    g.drawRoundedRectangle(bounds.reduced(0.5f), 8.0f, 1.0f);
    // show() rounds the box up, so this width is at least the one measured and the text needs no
    // extra line.
    const float width = bounds.getWidth() - 2.0f * kPadX;
    layoutFor(width).draw(g, {kPadX, kPadY, width, bounds.getHeight() - 2.0f * kPadY});
}

}  // namespace ui
