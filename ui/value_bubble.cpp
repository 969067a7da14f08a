/*
 * Runs the panel that edits one component's value, through typed text, wheel steps, series
 * proposals, a pot's taper and an inductor's winding resistance. The text is the source of truth:
 * textChanged parses it into valid, value, taper and dcr, then derives the status line, the
 * proposals and the preview, while wheel steps and taper clicks write new text and go the same
 * way. A preview is a copy of the setup with one component changed, handed to onPreview; a null
 * pointer ends it. Applying or resetting hides the panel, ends the preview and then calls onApply
 * or onReset. Hiding drops the text fields, so whatever is needed afterwards must already be in
 * members or arguments.
 */
#include "ui/value_bubble.h"

#include "core/value_text.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/popover_style.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

#include <cmath>
#include <string>

namespace ui {
namespace {

// The decimal mark of component value texts: the language's, ',' when the language gives none.
// Value texts are ASCII, so a mark outside ASCII falls back to the comma too.
char bubbleDecimalMark()
{
    const auto text = Strings::get().lookup("number.decimal");
    // Just the first character of the language's entry counts.
    const auto c = text.isEmpty() ? juce::juce_wchar(',') : text[0];
    // The range test comes before the cast because the value formatter takes a plain char: U+066B,
    // which is 1643, does not fit and becomes a comma.
    return c > 0 && c < 128 ? static_cast<char>(c) : ',';
}

// The result may be null, so a caller must test it before looking it up, as paintHeading does.
const char* kindKey(qrn::Kind kind)
{
    switch (kind) {
    case qrn::Kind::Resistor: return "kind.resistor";
    case qrn::Kind::Capacitor: return "kind.capacitor";
    case qrn::Kind::Inductor: return "kind.inductor";
    case qrn::Kind::Pot: return "kind.pot";
    case qrn::Kind::Switch: break;
    }
    return nullptr;  // a switch has no value to edit and no word here
}

// Proposal boxes start every 104 units from x = 12, so a width of 98 leaves gaps of 6 and ends the
// third at 12 + 208 + 98 = 318, the right edge of the value field.
constexpr float kProposalWidth = 98.0f;

}  // namespace

ValueBubble::ValueBubble()
{
    setName("ValueBubble");
    setWantsKeyboardFocus(true);
}

ValueBubble::~ValueBubble() = default;

void ValueBubble::returnPressed()
{
    // TextEditor delivers onTextChange through a posted message, so the last keystroke may not
    // have been parsed yet; parsing here makes valid and value match the text on screen.
    textChanged();
    if (valid && isVisible())
        applyValue(value);
}

void ValueBubble::escapePressed()
{
    // A panel already hidden has ended its preview, so a second null is not sent.
    if (!isVisible())
        return;
    setVisible(false);
    if (onPreview)
        onPreview(nullptr);
}

// The kind must be set before this call, since it decides whether the winding-resistance field
// exists. Fields are made anew here after visibilityChanged has dropped them.
void ValueBubble::makeFields()
{
    // Return and Escape may close the bubble, which drops the field whose callback runs: they hand
    // over to a member at once.
    const auto wire = [this](juce::TextEditor& field) {
        field.onTextChange = [this] {
            // While writeField replaces the text, this guard holds back the callback; writeField
            // then calls textChanged itself, once.
            if (!writing)
                textChanged();
        };
        field.onReturnKey = [this] { returnPressed(); };
        field.onEscapeKey = [this] { escapePressed(); };
    };
    wire(valueField.make(*this));
    if (kind == qrn::Kind::Inductor)
        wire(dcrField.make(*this));
    else
        dcrField.drop();
    // New fields have no place yet, and the panel's size may not have changed, so the layout is
    // run by hand.
    resized();
}

// The series array is indexed resistor, capacitor, inductor. A pot ignores it and has its own
// fixed series; libre stands for no series, which also hides the proposals of the three other
// valued kinds.
qrn::Series ValueBubble::kindSeries() const
{
    switch (kind) {
    case qrn::Kind::Resistor: return series[0];
    case qrn::Kind::Capacitor: return series[1];
    case qrn::Kind::Inductor: return series[2];
    case qrn::Kind::Pot: return qrn::Series::usuelles;
    case qrn::Kind::Switch: break;
    }
    return qrn::Series::libre;
}

// Painting and hit testing both ask this, so a row that is not drawn cannot be clicked.
bool ValueBubble::showsProposals() const
{
    if (kind == qrn::Kind::Pot)
        return true;
    const bool valued = kind == qrn::Kind::Resistor || kind == qrn::Kind::Capacitor || kind == qrn::Kind::Inductor;
    return valued && kindSeries() != qrn::Series::libre;
}

double ValueBubble::setupValue() const
{
    // The setup's value wins. A setup with fewer values than the schematic has components falls
    // back to the schematic: with 5 values, component 5 is read from its own record.
    if (component >= 0 && component < static_cast<int>(setup.values.size()))
        return setup.values[static_cast<size_t>(component)];
    if (schematic != nullptr && component >= 0 && component < static_cast<int>(schematic->components.size()))
        return schematic->components[static_cast<size_t>(component)].value;
    return 0.0;
}

void ValueBubble::writeField(double newValue, qrn::Taper newTaper)
{
    if (schematic == nullptr || component < 0 || component >= static_cast<int>(schematic->components.size()))
        return;
    // The new value is not stored directly: it is formatted, then read back by textChanged, so
    // value is what the text says, including any rounding done by the formatting.
    const auto text = qrn::formatSchematicValue(schematic->components[static_cast<size_t>(component)], newValue,
                                                newTaper, bubbleDecimalMark());
    if (!valueField.exists())
        return;
    writing = true;
    valueField->setText(fromUtf8(text), false);
    writing = false;
    textChanged();
}

void ValueBubble::textChanged()
{
    if (schematic == nullptr)
        return;

    auto& strings = Strings::get();
    // Done before the texts are read, so the parse sees what this leaves in the fields. The second
    // pointer is null when there is no winding-resistance field.
    for (auto* field : {valueField.get(), dcrField.get()})
        if (field != nullptr)
            useOhmSign(*field);
    const auto limits = qrn::limitsFor(kind);
    const auto read = qrn::parseValue(kind, valueField.text().toStdString());
    valid = read.status == qrn::ParseError::ok;
    // On a failed parse value and taper keep their last good contents, so code that uses value
    // must test valid first. A text without a taper leaves the taper chosen earlier in force.
    if (valid) {
        value = read.value;
        if (read.hasTaper)
            taper = read.taper;
    }
    juce::String message = errorText(read.status, kind, limits);

    if (kind == qrn::Kind::Inductor) {
        // An empty winding resistance blocks Apply without a word: the field is plainly empty.
        const auto d = qrn::parseDcr(dcrField.text().toStdString());
        if (d.status != qrn::ParseError::ok) {
            valid = false;
            // The value's own error takes precedence; the winding resistance is reported when the
            // value has no message.
            if (d.status != qrn::ParseError::empty && message.isEmpty())
                message = strings.lookup("value.dcr") + " : " +
                          errorText(d.status, qrn::Kind::Resistor, qrn::dcrLimits());
        } else {
            dcr = d.value;
        }
    }
    // This is not the opposite of valid: an empty winding resistance beside a good value makes
    // valid false, yet leaves no message and no error colour.
    hasError = message.isNotEmpty();

    if (valid) {
        status = "= " + readableValue(kind, value);
        if (kind == qrn::Kind::Pot)
            status << " " << qrn::taperWord(taper);
        if (!qrn::inSeries(value, kindSeries()))
            status << "   " << strings.lookup("value.outOfSeries");
        proposals = qrn::proposals(value, kindSeries(), limits);
        preview(value, taper, dcr);
    } else {
        status = message;
        // Proposals belong to the last valid value, so they are cleared with it; mouseMove,
        // mouseUp and paintProposals test valid as well.
        proposals = {};
        if (onPreview)
            onPreview(nullptr);
    }
    repaint();
}

void ValueBubble::preview(double candidate, qrn::Taper candidateTaper, double candidateDcr)
{
    if (!onPreview || schematic == nullptr)
        return;
    // The setup itself stays untouched. The pointer handed out is to a local copy, so the receiver
    // must copy what it wants to keep beyond the call.
    auto copy = setup;
    qrn::setComponent(*schematic, copy, component, candidate, candidateTaper, candidateDcr);
    onPreview(&copy);
}

juce::Rectangle<float> ValueBubble::applyBounds() const
{
    return popoverApplyBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

// The arithmetic needs lowerZone, nearestZone and upperZone to be consecutive in that order, and
// likewise the three taper zones. The nearest box starts at 12 + 104 = 116; the tapers start at
// 126, 190 and 254, the last ending at 318.
juce::Rectangle<float> ValueBubble::zoneBounds(int zone) const
{
    switch (zone) {
    case lowerZone:
    case nearestZone:
    case upperZone: return {12.0f + 104.0f * static_cast<float>(zone - lowerZone), 92.0f, kProposalWidth, 24.0f};
    case linZone:
    case logZone:
    case revlogZone: return {126.0f + 64.0f * static_cast<float>(zone - linZone), 128.0f, 64.0f, 22.0f};
    case resetZone: {
        const auto apply = applyBounds();
        // Runs from the left margin to 10 units before Apply: with Apply at x = 230 the width is
        // 208 and the zone ends at 220.
        return {12.0f, apply.getY(), apply.getX() - 10.0f - 12.0f, apply.getHeight()};
    }
    case applyZone: return applyBounds();
    default: break;
    }
    // An unknown zone gets an empty rectangle, which contains no point.
    return {};
}

// Returns 0 for no zone. A hit says where the pointer is, not that the action is possible: an
// unavailable proposal or a blocked Apply is still returned, and mouseUp does the checking.
int ValueBubble::hitAt(juce::Point<float> point) const
{
    if (showsProposals())
        for (int zone : {lowerZone, nearestZone, upperZone})
            if (zoneBounds(zone).contains(point))
                return zone;
    if (kind == qrn::Kind::Pot)
        for (int zone : {linZone, logZone, revlogZone})
            if (zoneBounds(zone).contains(point))
                return zone;
    for (int zone : {resetZone, applyZone})
        if (zoneBounds(zone).contains(point))
            return zone;
    return 0;
}

void ValueBubble::applyValue(double v)
{
    // The preview ends before the edit lands, so the processor never hears both at once.
    setVisible(false);
    if (onPreview)
        onPreview(nullptr);
    if (onApply)
        onApply(component, v, taper, dcr);
}

void ValueBubble::mouseMove(const juce::MouseEvent& e)
{
    const int zone = hitAt(e.position);
    // Moves within one zone stop here, so the preview is not rebuilt and sent again at every
    // pixel.
    if (zone == hover)
        return;
    hover = zone;
    setMouseCursor(zone != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The preview follows the pointer: a hovered proposal is heard, anything else the typed value.
    const double candidates[3] = {proposals.lower, proposals.nearest, proposals.upper};
    const bool available[3] = {valid && proposals.hasLower, valid && proposals.nearestOk, valid && proposals.hasUpper};
    // The range test comes first, as it keeps the array index within 0 to 2 for the other zones.
    if (zone >= lowerZone && zone <= upperZone && available[zone - lowerZone])
        preview(candidates[zone - lowerZone], taper, dcr);
    else if (valid)
        preview(value, taper, dcr);
    repaint();
}

void ValueBubble::mouseExit(const juce::MouseEvent&)
{
    // With no zone hovered the preview is already that of the typed value, so nothing needs
    // restoring.
    if (hover == 0)
        return;
    hover = 0;
    if (valid)
        preview(value, taper, dcr);
    repaint();
}

void ValueBubble::mouseUp(const juce::MouseEvent& e)
{
    const int zone = hitAt(e.position);
    switch (zone) {
    case lowerZone:
        if (valid && proposals.hasLower)
            applyValue(proposals.lower);
        break;
    case nearestZone:
        if (valid && proposals.nearestOk)
            applyValue(proposals.nearest);
        break;
    case upperZone:
        if (valid && proposals.hasUpper)
            applyValue(proposals.upper);
        break;
    case linZone:
    case logZone:
    case revlogZone: {
        taper = zone == linZone ? qrn::Taper::lin : zone == logZone ? qrn::Taper::log10A : qrn::Taper::revlog10A;
        // Unlike the other zones, a taper leaves the panel open. If the typed text cannot be read,
        // it is replaced by the setup's value written with the new taper.
        writeField(valid ? value : setupValue(), taper);
        break;
    }
    case resetZone:
        // Reset does not depend on valid, so it works with unreadable text in the field. The order
        // is that of applyValue: hide, end the preview, then call out.
        setVisible(false);
        if (onPreview)
            onPreview(nullptr);
        if (onReset)
            onReset(component);
        break;
    case applyZone:
        // Parses again for the same reason as returnPressed: a change to the text may still be
        // waiting to be delivered.
        textChanged();
        if (valid && isVisible())
            applyValue(value);
        break;
    default: break;
    }
}

void ValueBubble::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!valueField.getBounds().toFloat().contains(e.position))
        return;
    // Undoing the reversal makes the direction that of the wheel itself, whatever the system's
    // scroll setting. Small movements add up: three of 0.03 make 0.09, which passes 0.08 and gives
    // one step.
    wheelSum += wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (std::abs(wheelSum) < 0.08f)
        return;
    if (schematic == nullptr) {
        wheelSum = 0.0f;
        return;
    }
    // One series step per crossing of the threshold, however large the movement: a fast flick
    // must not run a value through half a decade.
    const double from = valid ? value : setupValue();
    const double to = qrn::stepSeries(from, kindSeries(), wheelSum > 0.0f ? 1 : -1, qrn::limitsFor(kind));
    writeField(to, taper);
    // The whole sum is dropped, not just the threshold, so a single movement of 0.5 gives one step
    // and leaves nothing over for the next.
    wheelSum = 0.0f;
}

void ValueBubble::paint(juce::Graphics& g)
{
    // The painting steps below index or dereference the schematic without testing it again; they
    // rely on this check.
    if (schematic == nullptr || component < 0 || component >= static_cast<int>(schematic->components.size()))
        return;

    const auto& p = paletteOf(*this);
    const auto& record = schematic->components[static_cast<size_t>(component)];
    drawPopoverFrame(g, getLocalBounds().toFloat(), p);
    paintHeading(g, p);
    if (status.isNotEmpty())
        drawText(g, status, fonts::sans(11.0f), {12.0f, 68.0f, 306.0f, 16.0f}, juce::Justification::centredLeft,
                 hasError ? p[Slot::error] : p[Slot::secondaryText], Fit::ellipsis);
    if (showsProposals())
        paintProposals(g, p, record);
    if (kind == qrn::Kind::Pot)
        paintTapers(g, p);
    if (kind == qrn::Kind::Inductor) {
        const auto f = dcrField.getBounds().toFloat();
        drawText(g, Strings::get().lookup("value.dcr"), fonts::sans(11.0f),
                 {12.0f, f.getY(), f.getX() - 20.0f, f.getHeight()}, juce::Justification::centredLeft,
                 p[Slot::secondaryText], Fit::ellipsis);
    }
    paintOrigin(g, p, record);
    textButton(g, *this, applyBounds(), Strings::get().lookup("value.apply"), hover == applyZone, valid);
}

// The series text at the top right, and the title beside it: the designator shown and the kind.
void ValueBubble::paintHeading(juce::Graphics& g, const Palette& p) const
{
    auto& strings = Strings::get();
    const auto seriesFont = fonts::sans(11.0f);
    juce::String seriesText;
    if (kind == qrn::Kind::Pot || kindSeries() == qrn::Series::usuelles)
        seriesText = strings.lookup("series.usual");
    else
        seriesText = strings.tr("value.series", kindSeries() == qrn::Series::libre
                                                    ? strings.lookup("series.free")
                                                    : juce::String(qrn::seriesName(kindSeries())));
    const float t = textWidth(seriesText, seriesFont);
    // Right-aligned to x = 318 with 2 units to spare. For a text 60 wide it starts at 256, and the
    // title, 296 - 60 = 236 wide from x = 12, ends at 248, 8 units short of it.
    drawText(g, seriesText, seriesFont, {318.0f - (t + 2.0f), 12.0f, t + 2.0f, 18.0f},
             juce::Justification::centredRight, p[Slot::secondaryText]);

    auto title = fromUtf8(qrn::refOf(*schematic, setup, component));
    if (const char* key = kindKey(kind))
        title << juce::String::fromUTF8(" \u00b7 ") << strings.lookup(key);
    drawText(g, title, fonts::sans(12.5f, true), {12.0f, 12.0f, 296.0f - t, 18.0f}, juce::Justification::centredLeft,
             p[Slot::text], Fit::ellipsis);
}

// The series values below, nearest and above, each with its deviation from the value typed; a
// proposal that is not available is an empty, faded box.
void ValueBubble::paintProposals(juce::Graphics& g, const Palette& p, const qrn::Component& record) const
{
    auto& strings = Strings::get();
    const char mark = bubbleDecimalMark();
    const double candidates[3] = {proposals.lower, proposals.nearest, proposals.upper};
    const bool flags[3] = {proposals.hasLower, proposals.nearestOk, proposals.hasUpper};
    for (int i = 0; i < 3; ++i) {
        const auto box = zoneBounds(lowerZone + i);
        const bool available = valid && flags[i];
        const bool hovered = hover == lowerZone + i;
        g.setColour(available && hovered ? p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x59))
                                         : p[Slot::panel]);
        g.fillRoundedRectangle(box, 5.0f);
        g.setColour(available ? (hovered ? p[Slot::accent] : p[Slot::outline])
                              : p[Slot::outline].withAlpha(static_cast<juce::uint8>(0x80)));
        // The half-unit inset centres the one-unit stroke inside the filled box, so the outline
        // does not spill over its edge.
        g.drawRoundedRectangle(box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f,
                               5.0f, 1.0f);
        if (!available)
            continue;

        // The value as the schematic writes it, without a pot's taper word.
        auto text = qrn::formatSchematicValue(record, candidates[i], qrn::Taper::lin, mark);
        // Cuts at the first blank: a text like "10k x" leaves "10k".
        if (const auto blank = text.find(' '); blank != std::string::npos)
            text.resize(blank);
        // The split falls at about 45 of the 98 units: the value takes the left part, the
        // deviation the right, each with a margin of 6 at the outer side.
        const float split = 0.46f * kProposalWidth;
        drawText(g, fromUtf8(text), fonts::mono(11.5f, i == 1), {box.getX() + 6.0f, box.getY(), split - 6.0f, 24.0f},
                 juce::Justification::centredLeft, p[Slot::text]);

        const double deviation = qrn::deviationPercent(value, candidates[i]);
        const auto nbsp = juce::String::charToString(0x00a0);
        // Below 0.05 one decimal would round to a signed zero, so 0.04 is shown as ±0 while 0.06
        // gets its sign and one decimal.
        const auto deviationText = std::abs(deviation) < 0.05 ? juce::String::fromUTF8("\u00b10") + nbsp + "%"
                                                              : strings.signedNumber(deviation, 1) + nbsp + "%";
        drawText(g, deviationText, fonts::mono(10.0f),
                 {box.getX() + split, box.getY(), kProposalWidth - split - 6.0f, 24.0f},
                 juce::Justification::centredRight, p[Slot::secondaryText]);
    }
}

// A pot's taper: its label and the three laws, the one in force filled.
void ValueBubble::paintTapers(juce::Graphics& g, const Palette& p) const
{
    drawText(g, Strings::get().lookup("value.law"), fonts::sans(11.0f), {12.0f, 128.0f, 108.0f, 22.0f},
             juce::Justification::centredLeft, p[Slot::secondaryText]);
    // The order must match the taper zones and the mapping in mouseUp, or a click would choose
    // another taper than the one drawn.
    const qrn::Taper tapers[3] = {qrn::Taper::lin, qrn::Taper::log10A, qrn::Taper::revlog10A};
    for (int i = 0; i < 3; ++i) {
        const auto r = zoneBounds(linZone + i);
        const bool inForce = taper == tapers[i];
        const bool hovered = hover == linZone + i;
        g.setColour(inForce ? p[Slot::accentDark] : p[Slot::panel]);
        // Each box is drawn 1 unit in from both sides of its zone, which shows a gap of 2 between
        // neighbours although the clickable zones touch.
        g.fillRoundedRectangle(r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, r.getHeight(), 5.0f);
        g.setColour(inForce ? p[Slot::accent] : hovered ? p[Slot::secondaryText] : p[Slot::outline]);
        g.drawRoundedRectangle(r.getX() + 1.5f, r.getY() + 0.5f, r.getWidth() - 3.0f, r.getHeight() - 1.0f, 5.0f, 1.0f);
        drawText(g, qrn::taperWord(tapers[i]), fonts::mono(11.0f, inForce), r, juce::Justification::centred,
                 inForce ? p[Slot::textOnAccent] : p[Slot::secondaryText]);
    }
}

// The description's own value, left of Apply; a click restores it.
void ValueBubble::paintOrigin(juce::Graphics& g, const Palette& p, const qrn::Component& record) const
{
    const auto apply = applyBounds();
    const bool resetHovered = hover == resetZone;
    // Uses the record's value and taper, not the setup's or the typed ones, so the text stays the
    // same while editing.
    const auto origin = Strings::get().tr(
        "value.origin", fromUtf8(qrn::formatSchematicValue(record, record.value, record.taper, bubbleDecimalMark())));
    g.setColour(resetHovered ? p[Slot::accent] : p[Slot::accentDark]);
    // Traces resetZone inset by half a unit: its width of getX() - 22 becomes getX() - 23.
    g.drawRoundedRectangle(12.5f, apply.getY() + 0.5f, apply.getX() - 23.0f, 23.0f, 5.0f, 1.0f);
    drawText(g, origin, fonts::sans(11.5f), {18.0f, apply.getY(), apply.getX() - 34.0f, 24.0f},
             juce::Justification::centred, resetHovered ? p[Slot::accent] : p[Slot::accentDark], Fit::ellipsis);
}

void ValueBubble::visibilityChanged()
{
    // The opener may show the panel for an inductor at the size the last component left it (an
    // inductor without series is as tall as a resistor with one), so resized() would not run and
    // the winding-resistance field would keep the last inductor's place.
    if (isVisible()) {
        resized();
        return;
    }
    // From here on there is no text to read until makeFields runs again; writeField tests for this
    // with exists().
    valueField.drop();
    dcrField.drop();
}

void ValueBubble::resized()
{
    valueField.setBounds(12, 38, 306, 26);
    // Without a series there are no proposals, so the field moves up into their row at y = 92;
    // with them it sits at 126, below boxes that end at 92 + 24 = 116. Its right edge, 198 + 120 =
    // 318, lines up with the value field.
    if (kind == qrn::Kind::Inductor)
        dcrField.setBounds(198, series[2] == qrn::Series::libre ? 92 : 126, 120, 26);
}

}  // namespace ui
