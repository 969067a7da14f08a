/*
 * Draws the top bar and turns mouse actions on it into gain changes, menus and callbacks. The
 * painting steps and hitAt read the same layout rectangles, so a zone answers where it is drawn.
 * Gain changes go through gainAttachment, as one gesture for a whole drag or a complete gesture
 * for a typed value, and come back through its callback, which updates gainDb and repaints. Menus
 * open asynchronously and report through menuResult, which picks the handler by zone.
 */
#include "ui/top_bar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/source_load_presets.h"
#include "ui/strings.h"

namespace ui {
namespace {

using Area = juce::Rectangle<float>;

// Gain range in dB, 72 dB in all. Dragged and typed values are clamped to it before they reach the
// parameter, and the slider's thumb is placed by it.
constexpr float kMinGainDb = -24.0f;
constexpr float kMaxGainDb = 48.0f;

juce::String text(const char* key) { return Strings::get().lookup(key); }

// Inside when x >= left, y >= top, x < right and y < bottom; a negative size counts as 0.
bool inside(Area r, juce::Point<float> p)
{
    // The half-open edges give a point on the border of two touching zones to just one of them,
    // and a zone of zero size contains no point.
    const float w = std::max(r.getWidth(), 0.0f);
    const float h = std::max(r.getHeight(), 0.0f);
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getX() + w && p.y < r.getY() + h;
}

bool hasArea(Area r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; }

// A box: rounded corners of 5, filled with slot 2, outlined with slot 3 half a pixel inside.
template <typename Inks>
void box(juce::Graphics& g, Area r, const Inks& colour)
{
    // The half-pixel inset centres the 1 px outline on a pixel row when r lies on whole pixels, so
    // the line stays sharp and within r.
    g.setColour(colour(Slot::raised));
    g.fillRoundedRectangle(r.reduced(0.5f), 5.0f);
    g.setColour(colour(Slot::outline));
    g.drawRoundedRectangle(r.reduced(0.5f), 5.0f, 1.0f);
}

template <typename Inks>
void buttonOutline(juce::Graphics& g, Area r, const Inks& colour)
{
    g.setColour(colour(Slot::accentDark));
    g.drawRoundedRectangle(r.reduced(0.5f), 5.0f, 1.0f);
}

// The width stops at 0: an area 10 px wide inset by 6 on each side gets 0, not -2.
Area insetSides(Area r, float by) { return r.withTrimmedLeft(by).withWidth(std::max(r.getWidth() - 2.0f * by, 0.0f)); }

juce::String gainText(float db, int decimals)
{
    return Strings::get().signedNumber(double(db), decimals) + " " + text("unit.db");
}

juce::String presetValues(double source, double load)
{
    const Strings& strings = Strings::get();
    return Strings::replaceArgs(text("preset.values"), strings.resistance(source), strings.resistance(load));
}

}  // namespace

// The attachment calls this lambda when the parameter changes, whether the host or the bar changed
// it. The value is stored even when nothing is drawn at the moment; only the repaint depends on
// drawsNow. The null argument means that no undo manager is used.
TopBar::TopBar(juce::RangedAudioParameter& gain)
    : gainAttachment(
          gain,
          [this](float db) {
              gainDb = db;
              if (drawsNow(display))
                  repaintGain();
          },
          nullptr),
      gainParameter(gain)
{
    setName("TopBar");
    // Runs the callback once, so gainDb holds the parameter's value before the first paint. It is
    // called in the body because the callback uses members that must already exist.
    gainAttachment.sendInitialUpdate();
}

// Compares the state with the one found at the previous call and repaints only the zones that
// differ. paint reads the state again by itself, so lastShown serves the comparison alone.
void TopBar::refreshShown()
{
    const Shown now = shown();
    const BarChanges changes = barChanges(lastShown, now);
    lastShown = now;
    // The circuit's chevron lies right of its name, within the zone's click margin.
    if (changes.circuit)
        repaintZone(layout.schematic.withWidth(std::max(layout.schematic.getWidth(), 0.0f) + 24.0f));
    if (changes.sourceLoad)
        repaintZone(layout.preset);
    if (changes.memory)
        repaintZone(layout.memories);
}

void TopBar::repaintZone(Area zone)
{
    const auto area = zoneToRepaint(zone, getLocalBounds());
    if (!area.isEmpty())
        repaint(area);
}

void TopBar::repaintMeters()
{
    repaintZone(layout.meter);
    repaintZone(layout.clip);
}

void TopBar::repaintGain()
{
    repaintZone(layout.gainValue);
    // In the compact layout the slider is not drawn and the value box stands for it.
    if (!layout.compact)
        repaintZone(layout.gainSlider);
}

TopBar::~TopBar()
{
    // Destroying the field can make it lose focus, and its callback would then run closeGainEditor
    // on a bar that is being taken apart. The SafePointer inside the callbacks does not prevent
    // this: it is cleared only when the Component base goes, after this class's members.
    if (gainEditor != nullptr) {
        gainEditor->onReturnKey = nullptr;
        gainEditor->onEscapeKey = nullptr;
        gainEditor->onFocusLost = nullptr;
    }
}

// The first match wins, so the order of the tests settles overlaps. The clip light, enlarged by 4
// px on each side, takes precedence over the zones tested after it.
TopBar::Zone TopBar::hitAt(juce::Point<float> p) const
{
    const Area m = layout.memories;
    if (inside(layout.menu, p))
        return Zone::menu;
    // Logo, title and maker's name answer as one block, the gaps between them included.
    Area about;
    for (const Area r : {layout.logo, layout.maker, layout.title})
        if (hasArea(r))
            about = about.isEmpty() ? r : about.getUnion(r);
    if (hasArea(about) && inside(about, p))
        return Zone::about;
    if (inside(layout.clip.expanded(4.0f), p))
        return Zone::clip;
    // The segments are 28 px wide and start 2 and 32 px from the left, so the 2 px between them
    // belong to neither. paintMemories repeats these numbers; change both together.
    if (inside({m.getX() + 2.0f, m.getY() + 2.0f, 28.0f, m.getHeight() - 4.0f}, p))
        return Zone::memoryA;
    if (inside({m.getX() + 32.0f, m.getY() + 2.0f, 28.0f, m.getHeight() - 4.0f}, p))
        return Zone::memoryB;
    if (inside(layout.compensate, p))
        return Zone::compensate;
    if (inside(layout.stored, p))
        return Zone::snapshots;
    if (!layout.compact && inside(layout.gainSlider, p))
        return Zone::slider;
    if (inside(layout.gainValue, p))
        return Zone::value;
    if (inside(layout.preset, p))
        return Zone::preset;
    // The 24 px on the right take in the chevron. refreshShown repaints the same widened zone, so
    // the two margins have to agree.
    if (inside(layout.schematic.withWidth(std::max(layout.schematic.getWidth(), 0.0f) + 24.0f), p))
        return Zone::circuit;
    return Zone::none;
}

// ---- Painting ----

void TopBar::paint(juce::Graphics& g)
{
    // Read once, so the circuit, the source and load and the memory drawn in one paint belong to
    // the same state. The background must be painted first, since it fills the whole bar.
    const Shown state = shown();
    paintBackground(g);
    paintMaker(g);
    paintCircuit(g, state);
    paintSourceLoad(g, state);
    paintGain(g);
    paintButtons(g);
    paintMemories(g, state.memory);
    paintMeters(g);
    paintMenuButton(g);
}

void TopBar::paintBackground(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    const Area bar = layout.bar;
    g.setColour(colour(Slot::panel));
    g.fillRect(bar);
    if (bar.getRight() > 0.0f) {
        g.setColour(colour(Slot::outline));
        // A 1 px line at the bottom edge, put on a whole pixel by floor: with the bottom at 47.5
        // it covers 46 to 47.
        g.fillRect(Area(0.0f, std::floor(bar.getBottom()) - 1.0f, bar.getRight(), 1.0f));
    }
}

void TopBar::paintMaker(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    if (logo != nullptr && !layout.logo.isEmpty())
        logo->drawWithin(g, layout.logo, juce::RectanglePlacement::centred, 1.0f);

    drawText(g, text("app.title"), fonts::sans(15.0f, true, 3.0f), layout.title, juce::Justification::centredLeft,
             colour(Slot::text));
    drawText(g, "ORVELL", fonts::sans(10.5f, false, 2.6f), layout.maker, juce::Justification::centredLeft,
             colour(Slot::text), Fit::ellipsis);
}

void TopBar::paintCircuit(juce::Graphics& g, const Shown& state) const
{
    const auto colour = inks(*this);
    const Area circuit = layout.schematic;
    if (circuit.getWidth() > 20.0f && state.circuitName) {
        const Area drawn = drawText(g, *state.circuitName, fonts::sans(13.0f), circuit,
                                    juce::Justification::centredLeft, colour(Slot::secondaryText), Fit::ellipsis);
        // The chevron is placed from the area drawText returns, not from the zone's edge. If that
        // area fills the zone, the chevron's centre lies 12 px beyond it, in the middle of the 24
        // px click margin.
        drawChevron(g, {drawn.getRight() + 12.0f, circuit.getY() + circuit.getHeight() / 2.0f},
                    colour(Slot::secondaryText));
    }
}

// Source and load: the preset's name with the values when there is room, else one of them.
void TopBar::paintSourceLoad(juce::Graphics& g, const Shown& state) const
{
    const auto colour = inks(*this);
    // A negative index means that no preset fits the pair, which is then treated as custom.
    const int preset = qrn::matchingPreset(state.source, state.load);
    const Area pr = layout.preset;
    box(g, pr, colour);
    const juce::String name = preset >= 0 ? text(qrn::kSourceLoadPresets[std::size_t(preset)].key)
                                          : text("preset.custom");
    const juce::String values = presetValues(state.source, state.load);
    const auto nameFont = fonts::sans(12.0f);
    const auto valuesFont = fonts::mono(12.0f);
    const float left = pr.getX() + 12.0f;
    // 12 px are left free before the text and 28 px after it, where the chevron is centred 14 px
    // from the edge. A box 200 px wide leaves 160 px for text.
    const float width = std::max(std::max(pr.getRight() - left, 0.0f) - 28.0f, 0.0f);
    const Area area{left, pr.getY(), width, pr.getHeight()};
    const float nameWidth = textWidth(name, nameFont);
    const float valuesWidth = textWidth(values, valuesFont);
    // Both texts are drawn only if they fit whole with 10 px between them: widths of 60 and 90
    // need 160. Otherwise a preset shows its name and a custom pair its values, shortened with an
    // ellipsis if need be.
    if (!layout.compact && width >= nameWidth + 10.0f + valuesWidth) {
        drawText(g, name, nameFont, area.withWidth(nameWidth + 1.0f), juce::Justification::centredLeft,
                 colour(Slot::text));
        drawText(g, values, valuesFont, area.withTrimmedLeft(nameWidth + 10.0f), juce::Justification::centredLeft,
                 colour(Slot::secondaryText));
    } else if (preset >= 0) {
        drawText(g, name, nameFont, area, juce::Justification::centredLeft, colour(Slot::text), Fit::ellipsis);
    } else {
        drawText(g, values, valuesFont, area, juce::Justification::centredLeft, colour(Slot::text), Fit::ellipsis);
    }
    drawChevron(g, {pr.getRight() - 14.0f, pr.getY() + pr.getHeight() / 2.0f}, colour(Slot::secondaryText));
}

void TopBar::paintGain(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    drawText(g, text("top.gain"), fonts::sans(10.0f, false, 1.5f), layout.gainLabel, juce::Justification::centredRight,
             colour(Slot::faintText));

    if (layout.compact) {
        box(g, layout.gainValue, colour);
        drawText(g, gainText(gainDb, 1), fonts::mono(12.0f), insetSides(layout.gainValue, 6.0f),
                 juce::Justification::centred, colour(Slot::text));
    } else {
        const Area s = layout.gainSlider;
        const float centreY = s.getCentreY();
        g.setColour(colour(Slot::track));
        g.fillRoundedRectangle({s.getX() + 4.0f, centreY - 2.0f, s.getWidth() - 8.0f, 4.0f}, 2.0f);
        // The gain is mapped linearly onto the track, which is 8 px shorter than the slider. On a
        // slider 152 px wide, 0 dB lies 24/72 of the way along 144 px, so 48 px from the track's
        // left end.
        const float thumbX = s.getX() + 4.0f +
                             (s.getWidth() - 8.0f) * (gainDb - kMinGainDb) / (kMaxGainDb - kMinGainDb);
        g.setColour(colour(Slot::text));
        g.fillEllipse(thumbX - 6.0f, centreY - 6.0f, 12.0f, 12.0f);
        drawText(g, gainText(gainDb, 2), fonts::mono(12.0f), layout.gainValue, juce::Justification::centredRight,
                 colour(Slot::text));
    }
}

// The snapshots button (filled while the panel is shown) and Compensate.
void TopBar::paintButtons(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    if (hasArea(layout.stored)) {
        if (storedShown) {
            g.setColour(colour(Slot::accentDark));
            g.fillRoundedRectangle(layout.stored.reduced(0.5f), 5.0f);
        }
        buttonOutline(g, layout.stored, colour);
        drawText(g, text("top.stored"), fonts::sans(12.0f), insetSides(layout.stored, 6.0f),
                 juce::Justification::centred, colour(storedShown ? Slot::textOnAccent : Slot::accent));
    }

    buttonOutline(g, layout.compensate, colour);
    drawText(g, text("top.compensate"), fonts::sans(12.0f), insetSides(layout.compensate, 6.0f),
             juce::Justification::centred, colour(Slot::accent));
}

// The memories: the active one's segment filled, its letter in the medium weight.
void TopBar::paintMemories(juce::Graphics& g, int memory) const
{
    const auto colour = inks(*this);
    const Area m = layout.memories;
    box(g, m, colour);
    // Any number above 0 selects the second segment, so exactly one of the two is filled.
    const int active = memory > 0 ? 1 : 0;
    const Area segments[2] = {{m.getX() + 2.0f, m.getY() + 2.0f, 28.0f, m.getHeight() - 4.0f},
                              {m.getX() + 32.0f, m.getY() + 2.0f, 28.0f, m.getHeight() - 4.0f}};
    const char* letters[2] = {"top.memoryA", "top.memoryB"};
    for (int i = 0; i < 2; ++i) {
        if (i == active) {
            g.setColour(colour(Slot::accentDark));
            g.fillRoundedRectangle(segments[i], 4.0f);
        }
        drawText(g, text(letters[i]), fonts::sans(12.0f, i == active), segments[i], juce::Justification::centred,
                 colour(i == active ? Slot::textOnAccent : Slot::secondaryText));
    }
}

// Meters from -60 dB (empty) to 0 dB (full); a mono output shows channel 1 twice. Then the clip
// light.
void TopBar::paintMeters(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    const Area meter = layout.meter;
    const float levels[2] = {meterDb[0], stereo ? meterDb[1] : meterDb[0]};
    for (int i = 0; i < 2; ++i) {
        // Two bars 5 px high, starting 2 and 11 px from the top, with 4 px between them.
        const float y = meter.getY() + (i == 0 ? 2.0f : 11.0f);
        g.setColour(colour(Slot::track));
        g.fillRoundedRectangle({meter.getX(), y, meter.getWidth(), 5.0f}, 2.0f);
        const float level = meterFill(levels[i]);
        if (level > 0.0f) {
            g.setColour(colour(Slot::accent));
            // At least 2 px wide, so a level just above empty can still be seen.
            g.fillRoundedRectangle({meter.getX(), y, std::max(meter.getWidth() * level, 2.0f), 5.0f}, 2.0f);
        }
    }

    g.setColour(colour(clipLit ? Slot::warning : Slot::track));
    g.fillEllipse(Area(8.0f, 8.0f).withCentre(layout.clip.getCentre()));
}

void TopBar::paintMenuButton(juce::Graphics& g) const
{
    const auto colour = inks(*this);
    const auto c = layout.menu.getCentre();
    g.setColour(colour(Slot::secondaryText));
    for (const float dy : {-6.0f, 0.0f, 6.0f}) g.drawLine(c.x - 8.0f, c.y + dy, c.x + 8.0f, c.y + dy, 1.8f);
}

// ---- Mouse ----

void TopBar::mouseMove(const juce::MouseEvent& e)
{
    switch (hitAt(e.position)) {
    case Zone::none: setMouseCursor(juce::MouseCursor::NormalCursor); break;
    case Zone::slider: setMouseCursor(juce::MouseCursor::LeftRightResizeCursor); break;
    // The compact value is dragged like the slider. In the wide layout the value does not drag; a
    // double-click opens the typed field in both.
    case Zone::value:
        setMouseCursor(layout.compact ? juce::MouseCursor::LeftRightResizeCursor
                                      : juce::MouseCursor::PointingHandCursor);
        break;
    default: setMouseCursor(juce::MouseCursor::PointingHandCursor); break;
    }
}

float draggedGainDb(float startDb, int dx, int dy, bool compact, bool fine)
{
    // The slider's whole travel used to span the 72 dB range, some 0.7 dB a pixel: a gain could not
    // be set to a tenth of a decibel by hand. The vertical move counts only on the compact value.
    const float perPixel = (compact ? 0.1f : 0.2f) * (fine ? 0.1f : 1.0f);
    const float moved = float(compact ? dx - dy : dx);
    return juce::jlimit(kMinGainDb, kMaxGainDb, startDb + perPixel * moved);
}

void TopBar::setGainDuringGesture(float db)
{
    db = juce::jlimit(kMinGainDb, kMaxGainDb, db);
    const float target = gainParameter.convertTo0to1(db);
    const float now = gainParameter.getValue();
    // Sends nothing when the parameter already holds the value, as when a drag continues past the
    // end of the range. The comparison is made on the 0 to 1 scale that getValue uses, with a
    // tolerance relative to the larger value.
    const float d = std::abs(target - now);
    if (d > FLT_EPSILON * std::max(std::abs(target), std::abs(now)) && d > FLT_MIN)
        gainAttachment.setValueAsPartOfGesture(db);
}

void TopBar::mouseDown(const juce::MouseEvent& e)
{
    const Zone zone = hitAt(e.position);
    if (zone != Zone::slider && !(zone == Zone::value && layout.compact))
        return;
    // From here until mouseUp a gesture is open. dragging records that, so that each beginGesture
    // gets its endGesture, and dragStartDb is the base for every later move. The other zones act
    // on release.
    dragging = true;
    dragStartDb = gainDb;
    gainAttachment.beginGesture();
}

void TopBar::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    setGainDuringGesture(draggedGainDb(dragStartDb, e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY(),
                                       layout.compact, e.mods.isShiftDown()));
}

void TopBar::mouseUp(const juce::MouseEvent& e)
{
    // The gesture is closed even if the pointer did not move. Returning here keeps a drag that
    // ends over a button from pressing it.
    if (dragging) {
        gainAttachment.endGesture();
        dragging = false;
        return;
    }
    // A press that turned into a drag does not count as a click, wherever it is released.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    switch (hitAt(e.position)) {
    case Zone::circuit: showSchematicMenu(); break;
    case Zone::preset: showPresetMenu(); break;
    case Zone::compensate:
        if (onCompensate)
            onCompensate();
        break;
    case Zone::memoryA:
        if (onMemoryChosen)
            onMemoryChosen(0);
        repaintZone(layout.memories);
        break;
    case Zone::memoryB:
        if (onMemoryChosen)
            onMemoryChosen(1);
        repaintZone(layout.memories);
        break;
    case Zone::clip:
        if (onClearClip)
            onClearClip();
        // Put out here as well as reported, so the light goes dark whether or not a callback is
        // set.
        clipLit = false;
        repaintZone(layout.clip);
        break;
    case Zone::menu: {
        // Filled again at each click, so its entries can follow the state at that moment. The
        // chosen id comes back through onMainMenuResult.
        juce::PopupMenu menu;
        if (onFillMainMenu)
            onFillMainMenu(menu);
        showMenu(menu, Zone::menu);
        break;
    }
    case Zone::snapshots:
        if (onToggleSnapshots)
            onToggleSnapshots();
        break;
    case Zone::about:
        if (onAbout)
            onAbout();
        break;
    // A press on the slider or the compact value has already been dealt with as a drag. The wide
    // value waits for a double-click.
    case Zone::slider:
    case Zone::value:
    case Zone::none: break;
    }
}

void TopBar::mouseDoubleClick(const juce::MouseEvent& e)
{
    // JUCE reports a double-click after the second release, so a gesture begun by that press on
    // the compact value has already ended when the field opens.
    if (hitAt(e.position) == Zone::value)
        editGain();
}

// ---- Menus ----

std::function<void(int)> TopBar::menuResult(Zone zone)
{
    // The bar may be deleted while the menu is open, so the callback holds a SafePointer and tests
    // it before use. A result of 0 means the menu was closed without a choice.
    juce::Component::SafePointer<TopBar> bar(this);
    return [bar, zone](int result) {
        auto* b = bar.getComponent();
        if (result == 0 || b == nullptr)
            return;
        switch (zone) {
        case Zone::circuit: b->schematicChosen(result); break;
        case Zone::preset: b->presetChosen(result); break;
        case Zone::menu:
            if (result > 0 && b->onMainMenuResult)
                b->onMainMenuResult(result);
            break;
        default: break;
        }
    };
}

void TopBar::showMenu(const juce::PopupMenu& menu, Zone zone)
{
    // Without any display (a headless run) there is nowhere to put a menu.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    const Area area = zone == Zone::circuit ? layout.schematic : (zone == Zone::preset ? layout.preset : layout.menu);
    // Copied because setting the look and feel changes the menu, and the argument is const.
    juce::PopupMenu shown(menu);
    shown.setLookAndFeel(&getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(getTopLevelComponent())
                             .withTargetComponent(this)
                             .withTargetScreenArea(localAreaToGlobal(area).getSmallestIntegerContainer());
    shown.showMenuAsync(options, menuResult(zone));
}

juce::PopupMenu TopBar::schematicMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader(text("top.schematicMenu"));
    const Circuits circuits = readCircuits ? readCircuits() : Circuits{};
    // Ids start at 1 because 0 stands for no choice; schematicChosen takes the 1 off again. The
    // current circuit is ticked. Without a readCircuits callback the menu holds only its header.
    for (int i = 0; i < circuits.names.size(); ++i) menu.addItem(i + 1, circuits.names[i], true, i == circuits.current);
    return menu;
}

void TopBar::schematicChosen(int result)
{
    // Whoever changes the circuit refuses an index beyond its list.
    if (onCircuitChosen)
        onCircuitChosen(result - 1);
}

juce::PopupMenu TopBar::presetMenu() const
{
    const Shown state = shown();
    const Strings& strings = Strings::get();
    juce::PopupMenu menu;
    menu.addSectionHeader(text("top.sourceLoadMenu"));
    // Rows get the ids 1 upwards, in table order, and presetChosen turns them back into indices.
    // The custom entry uses 100, so the table has to stay below 100 rows.
    for (std::size_t i = 0; i < qrn::kSourceLoadPresets.size(); ++i) {
        const auto& row = qrn::kSourceLoadPresets[i];
        const juce::String label = text(row.key) + "    " +
                                   Strings::replaceArgs(text("preset.values"), strings.resistance(row.source),
                                                        strings.resistance(row.load));
        menu.addItem(int(i) + 1, label, true, qrn::matchesPreset(row, state.source, state.load));
    }
    menu.addSeparator();
    menu.addItem(100, text("preset.customEntry"), true, false);
    return menu;
}

void TopBar::presetChosen(int result)
{
    if (result == 100) {
        if (onCustomSourceLoad)
            onCustomSourceLoad(layout.preset);
        return;
    }
    // Guards the table access below: an id that is not a row's is ignored.
    if (result < 1 || result > int(qrn::kSourceLoadPresets.size()))
        return;
    const auto& row = qrn::kSourceLoadPresets[std::size_t(result - 1)];
    if (onSourceLoadChosen)
        onSourceLoadChosen(row.source, row.load);
    repaintZone(layout.preset);
}

void TopBar::showSchematicMenu() { showMenu(schematicMenu(), Zone::circuit); }

void TopBar::showPresetMenu() { showMenu(presetMenu(), Zone::preset); }

// ---- Typed gain ----

void TopBar::editGain()
{
    if (gainEditor != nullptr) {
        // Replaced, not committed: the old field's callbacks must not run while it goes.
        gainEditor->onReturnKey = nullptr;
        gainEditor->onEscapeKey = nullptr;
        gainEditor->onFocusLost = nullptr;
        gainEditor.reset();
    }
    const Palette& colours = paletteOf(*this);
    gainEditor = std::make_unique<juce::TextEditor>();
    auto& field = *gainEditor;
    field.setFont(fonts::mono(12.0f));
    field.setJustification(juce::Justification::centred);
    field.setColour(juce::TextEditor::backgroundColourId, colours[Slot::raised]);
    field.setColour(juce::TextEditor::textColourId, colours[Slot::text]);
    field.setColour(juce::TextEditor::outlineColourId, colours[Slot::accentDark]);
    field.setColour(juce::TextEditor::focusedOutlineColourId, colours[Slot::accent]);
    field.setColour(juce::TextEditor::highlightColourId, colours[Slot::accentDark]);
    // The false argument sets the text without a change notification. The text carries the
    // language's decimal mark and U+2212, which closeGainEditor turns back, so an untouched value
    // is read again to the hundredth.
    field.setText(Strings::get().number(double(gainDb), 2), false);
    field.setBounds(roundedForChild(layout.gainValue));
    juce::Component::SafePointer<TopBar> bar(this);
    // Return and the loss of focus both commit what was typed; only Escape discards it.
    field.onReturnKey = [bar] {
        if (auto* b = bar.getComponent())
            b->closeGainEditor(true);
    };
    field.onFocusLost = [bar] {
        if (auto* b = bar.getComponent())
            b->closeGainEditor(true);
    };
    field.onEscapeKey = [bar] {
        if (auto* b = bar.getComponent())
            b->closeGainEditor(false);
    };
    addAndMakeVisible(field);
    field.selectAll();
    // closeGainEditor ignores calls until this is set, so it has to be in place before the field
    // can be closed by the user.
    editing = true;
    field.grabKeyboardFocus();
}

// Return or Escape may be followed by a loss of focus when the field goes, which leads here a
// second time. Clearing editing lets only the first call act, so a value is committed once and
// Escape is not undone by a late commit.
void TopBar::closeGainEditor(bool commit)
{
    if (gainEditor == nullptr || !editing)
        return;
    editing = false;
    if (commit) {
        // The language's decimal comma and the minus sign U+2212 are read as "." and "-".
        juce::String typed =
            gainEditor->getText().replaceCharacter(juce::juce_wchar(0x2212), '-').replaceCharacter(',', '.');
        // Drops spaces and units, so "-3.5 dB" is read as -3.5. A text without digits leaves the
        // gain as it was, and 60 is clamped to 48.
        typed = typed.retainCharacters("+-.0123456789");
        if (typed.containsAnyOf("0123456789"))
            gainAttachment.setValueAsCompleteGesture(
                juce::jlimit(kMinGainDb, kMaxGainDb, float(typed.getDoubleValue())));
    }
    // The field is deleted later: this runs inside its own key or focus handler. Only that field
    // goes: one opened again meanwhile stays.
    juce::Component::SafePointer<TopBar> bar(this);
    juce::Component::SafePointer<juce::TextEditor> closing(gainEditor.get());
    // The bar or the field may be gone by the time this message is handled, so both are held
    // through SafePointers.
    juce::MessageManager::callAsync([bar, closing] {
        auto* b = bar.getComponent();
        if (b == nullptr || closing == nullptr || b->gainEditor.get() != closing.getComponent())
            return;
        b->gainEditor.reset();
    });
}

}  // namespace ui
