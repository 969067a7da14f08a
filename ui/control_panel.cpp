/*
 * Builds the front panel's views and turns mouse input into requests. SectionView makes a child
 * for each usable item of a section, then a link button for each linked pair of columns. A knob
 * writes through its parameter attachment and takes its value back from the attachment's callback,
 * so host and mouse changes arrive by one path. Columns and link buttons only ask through
 * callbacks; their position and linked state are written from outside. Child order matters,
 * because place() pairs children with layout rectangles by index.
 */
#include "ui/control_panel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/setup.h"
#include "ui/facade.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

namespace ui {
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

// Knob angle in radians, clockwise from the top: value 0 at -135 degrees, 1 at +135 degrees.
float angleOf(float v) { return (v * 270.0f - 135.0f) * kPi / 180.0f; }

juce::Point<float> polar(juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from the top and y grows downwards, hence sine for x and minus cosine
    // for y: a quarter turn gives the point straight to the right of the centre.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

// Two values a host parameter cannot tell apart (float rounding): a knob sends nothing then.
bool sameFloat(float a, float b)
{
    // The relative bound shrinks with the values, so next to zero it would tell even the tiniest
    // numbers apart; the FLT_MIN test catches those.
    const float d = std::abs(a - b);
    return d <= FLT_MIN || d <= FLT_EPSILON * std::max(std::abs(a), std::abs(b));
}

// A caption fitted into [left, right] of an item, centred on `centre` where it can be: set tighter
// and narrower when it is too wide, and shortened only when even that is too wide.
Caption captionAt(const juce::String& text, const juce::Font& font, float centre, float left, float right, float y,
                  float height)
{
    // Centring gives way to the edges: a text 50 wide centred on 20 within 4 to 100 would start at
    // -5, so it starts at 4. The inner max keeps the clamp's upper limit from falling below its
    // lower one when there is no room at all.
    const float room = std::max(0.0f, right - left);
    const auto fitted = fontToFit(text, font, room);
    const float width = std::min(textWidth(text, fitted), room);
    const float x = std::clamp(centre - width / 2.0f, left, std::max(left, right - width));
    return {text, fitted, {x, y, width, height}};
}

}  // namespace

// ---- Knob ----

Knob::Knob(juce::RangedAudioParameter& p, const qrn::Control& control)
    : attachment(
          p,
          [this](float v) {
              // Stored before the display is asked, so the value stays current even while repaints
              // are held back.
              value = v;
              if (drawsNow(display))
                  repaint();
          },
          nullptr),
      parameter(p)
{
    label = fromUtf8(control.label);
    // With fewer than two scale entries both end captions stay empty.
    if (control.scale.size() >= 2) {
        scaleLow = fromUtf8(control.scale[0]);
        scaleHigh = fromUtf8(control.scale[1]);
    }
    neutral = float(control.neutral);
    defaultValue = float(control.defaultValue);
    slot = control.slot;
    // The attachment otherwise reports only later changes. This runs its callback once with the
    // parameter's present value, and comes last so that the callback finds every member set up.
    attachment.sendInitialUpdate();
}

void Knob::paint(juce::Graphics& g)
{
    const auto colour = inks(*this);
    const float w = float(getWidth());
    const juce::Point<float> centre{w / 2.0f, 148.0f};
    const juce::PathStrokeType stroke(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto texts = captions();
    // One colour per caption, in the order captions() returns them: name, low end, high end,
    // value. A caption added there needs an entry here.
    const Slot slots[] = {Slot::text, Slot::faintText, Slot::faintText, Slot::secondaryText};
    for (std::size_t i = 0; i < texts.size(); ++i)
        drawText(g, texts[i].text, texts[i].font, texts[i].box, juce::Justification::centred, colour(slots[i]),
                 Fit::ellipsis);

    juce::Path track;
    track.addCentredArc(centre.x, centre.y, 37.0f, 37.0f, 0.0f, angleOf(0.0f), angleOf(1.0f), true);
    g.setColour(colour(Slot::track));
    g.strokePath(track, stroke);

    // The arc grows from the neutral point in either direction. With neutral at 0.5, a value of
    // 0.75 draws from 0 to 67.5 degrees and 0.25 draws from 0 to -67.5. Within 0.001 of neutral
    // nothing is drawn.
    if (std::abs(value - neutral) > 0.001f) {
        juce::Path arc;
        arc.addCentredArc(centre.x, centre.y, 37.0f, 37.0f, 0.0f, angleOf(neutral), angleOf(value), true);
        g.setColour(colour(Slot::accent));
        g.strokePath(arc, stroke);
    }

    // A neutral of 0 gets no dot, since it coincides with the start of the track.
    if (neutral > 0.0f) {
        const auto mark = polar(centre, 43.0f, angleOf(neutral));
        g.setColour(colour(Slot::secondaryText));
        g.fillEllipse(mark.x - 1.6f, mark.y - 1.6f, 3.2f, 3.2f);
    }

    const juce::Rectangle<float> body{w / 2.0f - 30.0f, 118.0f, 60.0f, 60.0f};
    g.setColour(colour(Slot::knobBody));
    g.fillEllipse(body);
    g.setColour(colour(Slot::track));
    g.drawEllipse(body, 1.0f);

    g.setColour(colour(Slot::text));
    g.drawLine(juce::Line<float>(polar(centre, 10.5f, angleOf(value)), polar(centre, 22.0f, angleOf(value))), 2.4f);
}

std::vector<Caption> Knob::captions() const
{
    // The scale ends sit under the arc's ends, each kept on its own half of the knob.
    const float w = float(getWidth());
    const float m = kCaptionMargin;
    // 31.8198 is 45 times the sine of 45 degrees, so the captions are centred where a circle of
    // radius 45 meets the arc's end angles. Their top, 182.8198, lies 3 below those points: 148 +
    // 31.8198 + 3.
    const float left = w / 2.0f - 31.8198f;
    const float right = w / 2.0f + 31.8198f;
    const auto scaleFont = fonts::sans(10.0f);
    // The value is held as 0 to 1 and shown as 0 to 10 with one decimal, so 0.5 reads as 5.0.
    return {
        captionAt(label, fonts::sans(12.0f, true, 1.2f), w / 2.0f, m, w - m, 44.0f, 16.0f),
        captionAt(scaleLow, scaleFont, left, m, w / 2.0f - m, 182.8198f, 13.0f),
        captionAt(scaleHigh, scaleFont, right, w / 2.0f + m, w - m, 182.8198f, 13.0f),
        captionAt(Strings::get().number(double(value) * 10.0, 1), fonts::mono(12.0f), w / 2.0f, m, w - m, 199.0f,
                  16.0f),
    };
}

void Knob::setDuringGesture(float newValue)
{
    // The new value is clamped, then compared in the parameter's normalised form, which is what
    // getValue() returns. Call this only between beginGesture() and endGesture().
    newValue = juce::jlimit(0.0f, 1.0f, newValue);
    if (!sameFloat(parameter.convertTo0to1(newValue), parameter.getValue()))
        attachment.setValueAsPartOfGesture(newValue);
}

void Knob::mouseDown(const juce::MouseEvent&)
{
    // Dragging measures from this value, and the gesture opened here is closed by mouseUp().
    dragStart = value;
    dragging = true;
    attachment.beginGesture();
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // 220 pixels cover the whole range, or 2200 with Shift for fine setting. Right and up both
    // raise the value: 44 pixels up gives dy = -44 and adds 0.2. Each event works from the start
    // of the drag, so rounding does not pile up.
    const float travel = e.mods.isShiftDown() ? 2200.0f : 220.0f;
    const int dx = e.getDistanceFromDragStartX();
    const int dy = e.getDistanceFromDragStartY();
    setDuringGesture(dragStart + float(dx - dy) / travel);
}

void Knob::mouseUp(const juce::MouseEvent&)
{
    // Ends a gesture only if mouseDown() began one, keeping the host's begin and end calls paired.
    if (!dragging)
        return;
    attachment.endGesture();
    dragging = false;
}

void Knob::mouseDoubleClick(const juce::MouseEvent&)
{
    // Returns the knob to its default as a gesture of its own, with begin and end included.
    attachment.setValueAsCompleteGesture(juce::jlimit(0.0f, 1.0f, defaultValue));
}

void Knob::mouseEnter(const juce::MouseEvent& e) { enteredMs = double(e.eventTime.toMilliseconds()); }

void Knob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The entry time lets the wheel gesture judge whether the pointer was on the knob before the
    // scrolling began. With no wheel gesture set, the knob takes every event.
    if (wheelGesture != nullptr && !wheelGesture->controlTakes(enteredMs, double(e.eventTime.toMilliseconds()))) {
        Component::mouseWheelMove(e, wheel);  // to the page
        return;
    }
    // A purely sideways scroll must not fall through to the step below, which would read zero as
    // downwards.
    if (wheel.deltaY == 0.0f)
        return;
    // Only the direction of the wheel counts, not how far it moved: each event is one step of
    // 0.02, or 0.002 with Shift, and 0.99 plus a step stops at 1.
    const float step = e.mods.isShiftDown() ? 0.002f : 0.02f;
    attachment.setValueAsCompleteGesture(juce::jlimit(0.0f, 1.0f, value + (wheel.deltaY > 0.0f ? step : -step)));
}

// ---- FreqColumn ----

FreqColumn::FreqColumn(const qrn::Control& control, const FacadeItem& item)
    : label(fromUtf8(control.label)), switchIndex(item.slot), positions(item.positions)
{
}

juce::Rectangle<float> FreqColumn::cellOf(int p) const
{
    // Cells are numbered by place in the shown list, not by switch position: with positions 2, 4
    // and 5 shown, position 4 is cell 1 of 3. The empty rectangle for a position not shown is what
    // paintOverChildren() tests.
    const auto found = std::find(positions.begin(), positions.end(), p);
    if (found == positions.end())
        return {};
    return positionCell(int(positions.size()), int(found - positions.begin()));
}

int FreqColumn::positionAt(juce::Point<float> point) const
{
    // The reverse of cellOf(): from a cell's place back to the switch position it stands for.
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positionCell(int(positions.size()), int(i)).contains(point))
            return positions[i];
    return -1;
}

std::vector<Caption> FreqColumn::captions() const
{
    // A column is narrower than a knob: a long label ("FREQ BOOST") is set tighter and narrower to
    // fit, and shortened only when even that is too wide, rather than cut at both edges.
    const float w = float(getWidth());
    return {
        captionAt(label, fonts::sans(12.0f, true, 1.2f), w / 2.0f, kCaptionMargin, w - kCaptionMargin, 44.0f, 16.0f)};
}

void FreqColumn::paint(juce::Graphics& g)
{
    const auto colour = inks(*this);
    for (const auto& caption : captions())
        drawText(g, caption.text, caption.font, caption.box, juce::Justification::centred, colour(Slot::text),
                 Fit::ellipsis);

    const juce::String none = juce::String::charToString(0x2014);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const int p = positions[i];
        const auto cell = positionCell(int(positions.size()), int(i));
        const bool isCurrent = p == position;
        g.setColour(colour(isCurrent ? Slot::accentDark : Slot::raised));
        g.fillRoundedRectangle(cell, 4.0f);
        g.setColour(colour(isCurrent ? Slot::accent : (p == hover ? Slot::secondaryText : Slot::outline)));
        g.drawRoundedRectangle(cell.reduced(0.5f), 4.0f, 1.0f);

        // Positions count from 1 and the table from 0. A position beyond the table, as when no
        // frequencies have been set yet, keeps 0 and is shown as a dash.
        double f = 0.0;
        if (p >= 1 && std::size_t(p) <= frequencies.size())
            f = frequencies[std::size_t(p - 1)];
        const bool shown = !inactive && std::isfinite(f) && f > 0.0;
        // Frequencies outside 20 Hz to 20 kHz are still written, but fainter: 25000 Hz in the
        // current cell gets alpha 0x99, which is 60 percent.
        const bool outside = shown && (f > 20000.0 || f < 20.0);
        const juce::Colour ink = isCurrent ? colour(Slot::textOnAccent).withAlpha(juce::uint8(outside ? 0x99 : 0xff))
                                           : colour(outside ? Slot::faintText : Slot::secondaryText);
        drawText(g, shown ? frequencyText(f) : none, fonts::mono(10.5f, isCurrent), cell.reduced(2.0f, 0.0f),
                 juce::Justification::centred, ink);
    }
}

void FreqColumn::mouseDown(const juce::MouseEvent& e)
{
    const int p = positionAt(e.position);
    // Turns away clicks between cells, where positionAt() gives -1, and slots outside the switch
    // range. The column's own position is left alone; the highlight moves once the new position is
    // written back.
    if (p < 1 || switchIndex < 0 || switchIndex >= qrn::kSwitchSlots)
        return;
    if (onPositionChosen)
        onPositionChosen(switchIndex, p);
}

void FreqColumn::mouseMove(const juce::MouseEvent& e)
{
    const int p = positionAt(e.position);
    setMouseCursor(p >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (p != hover) {
        hover = p;
        repaint();
    }
}

void FreqColumn::mouseExit(const juce::MouseEvent&)
{
    // Leaving from between the cells changes nothing on screen, so no repaint is asked for.
    if (hover == -1)
        return;
    hover = -1;
    repaint();
}

// ---- LinkButton ----

LinkButton::LinkButton(int index) : link(index) { setMouseCursor(juce::MouseCursor::PointingHandCursor); }

void LinkButton::paint(juce::Graphics& g)
{
    const auto colour = inks(*this);
    const auto area = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(colour(Slot::raised));
    g.fillRoundedRectangle(area, 9.0f);
    g.setColour(colour(linked ? Slot::accentDark : Slot::outline));
    g.drawRoundedRectangle(area, 9.0f, 1.0f);
    drawText(g, Strings::get().lookup(linked ? "link.linked" : "link.unlinked"), fonts::sans(10.0f),
             {4.0f, 0.0f, float(getWidth()) - 8.0f, float(getHeight())}, juce::Justification::centred,
             colour(linked ? Slot::accent : Slot::secondaryText));
}

void LinkButton::mouseUp(const juce::MouseEvent& e)
{
    // A press that ends outside the button is a change of mind.
    const auto at = e.position;
    // The button still receives the release when the pointer has been dragged off it, so the
    // position has to be checked. The right and bottom edges count as outside.
    if (at.x < 0.0f || at.y < 0.0f || at.x >= float(getWidth()) || at.y >= float(getHeight()))
        return;
    // A link the current description does not have is refused by whoever links.
    if (onLinkToggled)
        onLinkToggled(link, !linked);
}

// ---- SectionView ----

SectionView::SectionView(const PanelCalls& calls, const qrn::Schematic& schematic, const FacadeSection& section)
    : title(sectionTitle(section.name))
{
    // Clicks on the section's bare background pass through to whatever lies behind it, while its
    // children still receive theirs.
    setInterceptsMouseClicks(false, true);
    for (const FacadeItem& item : section.items) {
        // An item whose control index is not in the description gets no child.
        if (item.control < 0 || item.control >= int(schematic.controls.size()))
            continue;
        const qrn::Control& control = schematic.controls[std::size_t(item.control)];
        std::unique_ptr<juce::Component> child;
        if (item.isSwitch) {
            auto column = std::make_unique<FreqColumn>(control, item);
            column->onPositionChosen = calls.onPositionChosen;
            columns.push_back(column.get());
            child = std::move(column);
        } else {
            auto* parameter = calls.knobParameter ? calls.knobParameter(fromUtf8(control.parameter)) : nullptr;
            if (parameter == nullptr)
                continue;
            auto knob = std::make_unique<Knob>(*parameter, control);
            knob->wheelGesture = calls.wheel;
            knob->display = calls.display;
            knobs.push_back(knob.get());
            child = std::move(knob);
        }
        child->setVisible(true);
        addChildComponent(child.get());
        items.push_back(child.get());
        // Moved last, because the lines above still read the pointer. The other lists hold plain
        // pointers, which stay valid as this vector grows, since moving a unique_ptr leaves its
        // object in place.
        children.push_back(std::move(child));
    }

    // A second pass, because a link joins a column to the one after it, which does not exist yet
    // while the first pass runs. The counter follows the switch items only, so knobs between two
    // columns do not part them, and it relies on each switch item having its column.
    std::size_t c = 0;
    for (const FacadeItem& item : section.items) {
        if (!item.isSwitch)
            continue;
        // The last column has no right-hand neighbour, so a link on it makes no button. Button and
        // pair are added together, keeping linkButtons and linkPairs in step.
        if (item.link >= 0 && c + 1 < columns.size()) {
            auto button = std::make_unique<LinkButton>(item.link);
            button->onLinkToggled = calls.onLinkToggled;
            button->setVisible(true);
            addChildComponent(button.get());
            linkButtons.push_back(button.get());
            linkPairs.emplace_back(columns[c], columns[c + 1]);
            children.push_back(std::move(button));
        }
        ++c;
    }
}

void SectionView::place(const LayoutResult::Section& area)
{
    setBounds(roundedForChild(area.bounds));
    // The layout gives content coordinates, while children are placed relative to their section.
    // The unrounded origin is subtracted first and the result rounded once. Both loops stop at the
    // shorter list, leaving any extra child where it was.
    const auto origin = area.bounds.getPosition();
    for (std::size_t i = 0; i < items.size() && i < area.items.size(); ++i)
        items[i]->setBounds(roundedForChild(area.items[i] - origin));
    for (std::size_t i = 0; i < linkButtons.size() && i < area.links.size(); ++i)
        linkButtons[i]->setBounds(roundedForChild(area.links[i] - origin));
}

std::vector<Caption> SectionView::captions() const
{
    std::vector<Caption> all;
    const auto add = [&all](const juce::Component& item, std::vector<Caption> texts) {
        for (auto& caption : texts) {
            caption.box += item.getPosition().toFloat();
            all.push_back(std::move(caption));
        }
    };
    // Knobs come first and columns after, so the result is not in item order.
    for (const auto* knob : knobs) add(*knob, knob->captions());
    for (const auto* column : columns) add(*column, column->captions());
    return all;
}

void SectionView::paint(juce::Graphics& g)
{
    const auto colour = inks(*this);
    const auto area = getLocalBounds().toFloat();
    g.setColour(colour(Slot::panel));
    g.fillRoundedRectangle(area, 8.0f);
    g.setColour(colour(Slot::outline));
    g.drawRoundedRectangle(area.reduced(0.5f), 8.0f, 1.0f);
    drawText(g, title, fonts::sans(11.0f, true, 2.5f), {16.0f, 14.0f, area.getWidth() - 32.0f, 16.0f},
             juce::Justification::centredLeft, colour(Slot::secondaryText));
}

void SectionView::repaintLink(std::size_t i)
{
    if (i >= linkButtons.size() || i >= linkPairs.size())
        return;
    const auto [first, second] = linkPairs[i];
    // The union of both columns and the button takes in the dashed line wherever its ends sit.
    repaint(first->getBounds().getUnion(second->getBounds()).getUnion(linkButtons[i]->getBounds()));
}

void SectionView::repaintLinksOf(const FreqColumn* column)
{
    // A column in the middle of a row can belong to two pairs, so the search does not stop at the
    // first match.
    for (std::size_t i = 0; i < linkPairs.size(); ++i)
        if (linkPairs[i].first == column || linkPairs[i].second == column)
            repaintLink(i);
}

void SectionView::paintOverChildren(juce::Graphics& g)
{
    const auto colour = inks(*this);
    // Drawn over the children because the line runs across them from cell to cell. Each end
    // follows its column's current position, and no line is drawn when either position has no
    // cell.
    for (std::size_t i = 0; i < linkButtons.size() && i < linkPairs.size(); ++i) {
        if (!linkButtons[i]->linked)
            continue;
        const auto [first, second] = linkPairs[i];
        const auto a = first->cellOf(first->position);
        const auto b = second->cellOf(second->position);
        if (a.isEmpty() || b.isEmpty())
            continue;
        // Cell rectangles are in their column's coordinates, so the column's place in the section
        // is added. The line leaves 60 right of the first cell's left edge and meets the second
        // cell at its left edge, both 10.5 below the cell's top.
        const juce::Point<float> from{float(first->getX()) + a.getX() + 60.0f, float(first->getY()) + a.getY() + 10.5f};
        const juce::Point<float> to{float(second->getX()) + b.getX(), float(second->getY()) + b.getY() + 10.5f};
        if (from.getDistanceFrom(to) < 0.1f)
            continue;
        const float dashes[] = {3.0f, 3.0f};
        g.setColour(colour(Slot::accent));
        g.drawDashedLine({from, to}, dashes, 2, 1.2f);
    }
}

}  // namespace ui
