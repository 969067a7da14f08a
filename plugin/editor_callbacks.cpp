// The editor's callbacks that do more than one processor command: opening the three pop-over
// editors beside what was clicked, the audio preview a pop-over asks for, recalling and adding
// snapshots, choosing a circuit in the top bar. Message thread only.

#include "plugin/editor.h"

#include "core/value_text.h"
#include "ui/fonts.h"
#include "ui/placement.h"
#include "ui/popover_style.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ui::fromUtf8;

// A pop-over opened by `box` of `view` (the view's own coordinates), placed in the part of the
// window the screen shows: the overlay's coordinates, which the pop-overs lie in.
void placeBy(juce::Component& popover, const juce::Component& view, juce::Rectangle<float> box, ui::Anchoring how,
             const juce::Component& overlay, juce::Rectangle<int> visible)
{
    // The box goes from the view's coordinates to the overlay's, taking in the zoom and scroll
    // between them. The pop-over needs its final size before this runs, because placePopover is
    // given its width and height and only the position is taken back.
    const auto anchor = overlay.getLocalArea(&view, box);
    const auto placed = ui::placePopover(anchor, {popover.getWidth(), popover.getHeight()}, how, visible);
    popover.setTopLeftPosition(placed.bounds.getPosition());
}

// A panel's card in whole pixels.
juce::Point<int> cardOf(float width, float height)
{
    // Rounded up so that a fractional card does not lose its last row or column: 300.2 by 200
    // gives 301 by 200.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

}  // namespace

// ---- Pop-overs ----

void QuarnelEditor::wirePopovers()
{
    // The bubble only reports what was typed. The processor holds the circuit, and updateNow pulls
    // the result back into the views.
    valueBubble.onApply = [this](int component, double value, qrn::Taper taper, double dcr) {
        processorRef.setComponent(component, value, taper, dcr);
        updateNow();
    };
    valueBubble.onReset = [this](int component) {
        processorRef.resetComponent(component);
        updateNow();
    };
    valueBubble.onPreview = [this](const qrn::Setup* setup) { previewValue(setup); };
    sourceLoadBubble.onApply = [this](double source, double load) {
        processorRef.setSourceLoad(source, load);
        updateNow();
    };
    sourceLoadBubble.onPreview = [this](const double* source, const double* load) { previewSourceLoad(source, load); };
    textBubble.onApply = [this](int field, const juce::String& text) {
        processorRef.setTitleField(field, text.toStdString());
        updateNow();
    };

    // Each pop-over's one entry: what closing it ends, where it opens, where the typing goes.
    ui::Popovers::Entry value{&valueBubble, [this] {
                                  // Ends the preview by the path that started it: a null setup
                                  // goes through previewValue, which clears the audio preview and
                                  // redraws the curve. The test is there because calling an empty
                                  // std::function throws.
                                  if (valueBubble.onPreview)
                                      valueBubble.onPreview(nullptr);
                              }};
    value.place = [this](juce::Rectangle<float> box) {
        placeBy(valueBubble, schematicView, box, ui::Anchoring::beside, overlay, visiblePart());
    };
    // The field is made by makeFields in openValueEditor's fill step, so this must run after that.
    // With the whole text selected, the first key typed replaces the old value.
    value.shown = [this] {
        valueBubble.valueField->grabKeyboardFocus();
        valueBubble.valueField->selectAll();
    };
    // The hooks are set before the entry is moved away. They capture only the editor, so they stay
    // good once this local is gone.
    popovers.add(std::move(value));

    ui::Popovers::Entry sourceLoad{&sourceLoadBubble, [this] {
                                       if (sourceLoadBubble.onPreview)
                                           sourceLoadBubble.onPreview(nullptr, nullptr);
                                   }};
    // This box is in the top bar's coordinates, not the schematic view's, so the view passed here
    // must match the one that reports the click.
    sourceLoad.place = [this](juce::Rectangle<float> box) {
        placeBy(sourceLoadBubble, topBar, box, ui::Anchoring::below, overlay, visiblePart());
    };
    sourceLoad.shown = [this] {
        sourceLoadBubble.sourceField->grabKeyboardFocus();
        sourceLoadBubble.sourceField->selectAll();
    };
    popovers.add(std::move(sourceLoad));

    // The closing action is empty because title text has no audio preview to end.
    ui::Popovers::Entry title{&textBubble, {}};
    title.place = [this](juce::Rectangle<float> box) {
        placeBy(textBubble, schematicView, box, ui::Anchoring::below, overlay, visiblePart());
    };
    title.shown = [this] {
        textBubble.textField->grabKeyboardFocus();
        textBubble.textField->selectAll();
        textBubble.repaint();
    };
    popovers.add(std::move(title));

    // Closing hands the keyboard back to the editor, so that its keyPressed gets the keys again
    // instead of a hidden panel.
    ui::Popovers::Entry about{&aboutView, [this] { grabKeyboardFocus(); }, true};
    // The box is ignored: a panel is centred in the visible part of the window rather than placed
    // beside what was clicked.
    about.place = [this](juce::Rectangle<float>) {
        placePanel(aboutView, aboutScroller, cardOf(ui::AboutView::kWidth, ui::AboutView::kHeight));
    };
    about.shown = [this] {
        aboutView.toFront(true);
        aboutView.repaint();
        // A panel scrolled down when it was last closed opens at its top again.
        aboutScroller.setViewPosition(0, 0);
        aboutScroller.toFront(false);
        aboutView.grabKeyboardFocus();
    };
    popovers.add(std::move(about));

    ui::Popovers::Entry preferences{&preferencesView,
                                    [this] {
                                        takeUserDetails();
                                        grabKeyboardFocus();
                                    },
                                    true};
    preferences.place = [this](juce::Rectangle<float>) {
        placePanel(preferencesView, preferencesScroller,
                   cardOf(ui::PreferencesView::kWidth, ui::PreferencesView::kHeight));
    };
    preferences.shown = [this] {
        preferencesScroller.setViewPosition(0, 0);
        preferencesScroller.toFront(false);
        preferencesView.toFront(true);
        // JUCE calls resized by itself only when the size changes, so a panel reopened at the same
        // size would keep its old layout without this call.
        preferencesView.resized();
        preferencesView.repaint();
    };
    popovers.add(std::move(preferences));
}

void QuarnelEditor::openValueEditor(int component, juce::Rectangle<float> box)
{
    // Held to the end: the bubble keeps a plain pointer, which the processor keeps alive for its
    // whole life, language changes included.
    const auto [description, setup] = processorRef.currentCircuit();
    // With five components, only 0 to 4 pass. Returning before popovers.open leaves a pop-over
    // that is already open as it is.
    if (description == nullptr || component < 0 || component >= static_cast<int>(description->components.size()))
        return;
    popovers.open(
        valueBubble,
        [&] {
            const auto& part = description->components[static_cast<std::size_t>(component)];
            const auto index = static_cast<std::size_t>(component);
            const auto series = plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors);

            auto& bubble = valueBubble;
            bubble.schematic = description.get();
            bubble.setup = setup;
            bubble.component = component;
            bubble.series = {series.resistors, series.capacitors, series.inductors};
            bubble.kind = part.kind;
            // The setup's lists may be shorter than the circuit's components. An index past the
            // end of one falls back to the description's own figure: with three tapers, component
            // 4 takes part.taper. Tapers, winding resistances and values are each tested against
            // their own list.
            bubble.taper = index < setup.tapers.size() ? setup.tapers[index] : part.taper;
            bubble.dcr = index < setup.dcr.size() ? setup.dcr[index] : part.dcr;
            // The fields must be made before they are styled and written below. The
            // winding-resistance field is not there for every part, hence the test before it is
            // styled.
            bubble.makeFields();
            ui::styleField(*bubble.valueField);
            if (bubble.dcrField.exists())
                ui::styleField(*bubble.dcrField);

            // Taller with the proposal row (a pot always, a resistor, capacitor or inductor when its series
            // is not free) and with the taper or winding-resistance row.
            const auto kindSeries = [&] {
                switch (part.kind) {
                case qrn::Kind::Resistor: return series.resistors;
                case qrn::Kind::Capacitor: return series.capacitors;
                case qrn::Kind::Inductor: return series.inductors;
                // Kinds without a series setting count as free, so they get no proposal row from
                // this choice. A pot gets its row from its own test below.
                default: return qrn::Series::libre;
                }
            }();
            float rows = 92.0f;
            if (part.kind == qrn::Kind::Pot)
                rows = 126.0f;
            else if ((part.kind == qrn::Kind::Resistor || part.kind == qrn::Kind::Capacitor ||
                      part.kind == qrn::Kind::Inductor) &&
                     kindSeries != qrn::Series::libre)
                rows = 126.0f;
            const float extra = part.kind == qrn::Kind::Inductor || part.kind == qrn::Kind::Pot ? 34.0f : 0.0f;
            // Set before placing, since placeBy reads it. A resistor with a free series gives 92 +
            // 0 + 36 = 128 high, with any other series 126 + 0 + 36 = 162, and a pot 126 + 34 + 36
            // = 196.
            bubble.setSize(330, static_cast<int>(std::ceil(rows + extra + 36.0f)));

            const double value = index < setup.values.size() ? setup.values[index] : part.value;
            bubble.writeField(value, bubble.taper);
            if (part.kind == qrn::Kind::Inductor) {
                // The flag's earlier value is put back, not plain false, so that a write already
                // under way stays marked as one.
                const bool was = bubble.writing;
                bubble.writing = true;
                bubble.dcrField->setText(fromUtf8(qrn::formatSchematicDcr(bubble.dcr)), false);
                bubble.writing = was;
            }
            // Validated while still hidden: the preview this asks for is ignored, so opening alone is never
            // heard.
            bubble.textChanged();
        },
        box);
}

void QuarnelEditor::openSourceLoadEditor(juce::Rectangle<float> box)
{
    const qrn::Setup setup = processorRef.currentSetup();
    popovers.open(
        sourceLoadBubble,
        [&] {
            auto& bubble = sourceLoadBubble;
            bubble.makeFields();
            ui::styleField(*bubble.sourceField);
            ui::styleField(*bubble.loadField);
            // No-break spaces are taken out of the formatted values, so that the fields hold text
            // which is simple to edit.
            const juce::String noBreak = juce::String::charToString(static_cast<juce::juce_wchar>(0x00A0));
            bubble.sourceField->setText(ui::readableValue(qrn::Kind::Resistor, setup.source).removeCharacters(noBreak),
                                        false);
            // An infinite load has no digits to format, so the field gets the infinity sign alone.
            bubble.loadField->setText(
                std::isinf(setup.load) ? juce::String::charToString(static_cast<juce::juce_wchar>(0x221E))
                                       : ui::readableValue(qrn::Kind::Resistor, setup.load).removeCharacters(noBreak),
                false);
            // As with the value bubble, this runs while the bubble is hidden, so previewSourceLoad
            // drops the preview it asks for.
            bubble.textChanged();
        },
        box);
}

void QuarnelEditor::openTitleEditor(int field, juce::Rectangle<float> box)
{
    // The bound matches the three tables of eight below, which are indexed with this number
    // unchecked.
    if (field < 0 || field > 7)
        return;
    popovers.open(
        textBubble,
        [&] {
            const auto block = processorRef.titleBlock();
            // The three tables run in parallel and must keep one order, which is also the
            // numbering setTitleField receives when the text is applied. Field 5, for example, is
            // the revision, with at most 12 characters.
            const char* const labelKeys[8] = {"titleblock.title",   "titleblock.description", "titleblock.author",
                                              "titleblock.company", "titleblock.site",        "titleblock.revision",
                                              "titleblock.created", "titleblock.revised"};
            // These point into the local copy of the title block, which lives until the fill step
            // ends.
            const std::string* const values[8] = {&block.title, &block.description, &block.author,  &block.company,
                                                  &block.site,  &block.revision,    &block.created, &block.revised};
            const int longest[8] = {120, 240, 120, 120, 120, 12, 20, 20};
            const auto& texts = ui::Strings::get();

            auto& bubble = textBubble;
            bubble.field = field;
            bubble.label = texts.lookup(labelKeys[field]);
            bubble.makeField();
            auto& typed = *bubble.textField;
            ui::styleField(typed);
            typed.applyFontToAllText(ui::fonts::sans(13.0f));
            typed.setInputRestrictions(longest[field]);
            const bool isDate = field == 6 || field == 7;
            const auto value = isDate ? texts.date(*values[field]) : fromUtf8(*values[field]);
            // The input restriction holds back only typing, not text set from code, so a longer
            // stored text is cut here: a revision of 15 characters shows its first 12. For a date,
            // the cut applies to the formatted text.
            typed.setText(value.substring(0, longest[field]), false);
            bubble.validate();
        },
        box);
}

// ---- Audio preview ----

void QuarnelEditor::previewValue(const qrn::Setup* setup)
{
    // A hidden bubble is being filled by its opener: what it asks to hear is not the user's.
    if (setup != nullptr && !valueBubble.isVisible())
        return;
    // Null gets here whether or not the bubble is showing, so closing ends the preview even after
    // the bubble was hidden.
    if (setup != nullptr)
        processorRef.setAudioPreview(*setup);
    else
        processorRef.clearAudioPreview();
    previewChanged();
}

void QuarnelEditor::previewSourceLoad(const double* source, const double* load)
{
    // The two pointers count only as a pair: if either is null, the preview ends.
    const bool both = source != nullptr && load != nullptr;
    if (both && !sourceLoadBubble.isVisible())
        return;
    if (both) {
        // The preview is a copy of the current setup with these two values replaced. The circuit's
        // own source and load change only through onApply.
        auto setup = processorRef.currentSetup();
        setup.source = *source;
        setup.load = *load;
        processorRef.setAudioPreview(setup);
    } else
        processorRef.clearAudioPreview();
    previewChanged();
}

// Cheap to call on every keystroke, since updateCurve computes new curves only when its key
// changed.
void QuarnelEditor::previewChanged()
{
    // The curve shows what is heard at once, not at the next tick.
    updateCurve(processorRef.setupToHear());
}

// ---- Snapshots ----

void QuarnelEditor::recallSnapshot(int row)
{
    processorRef.recallStoredSetting(row);
    updateNow();
}

void QuarnelEditor::addSnapshot()
{
    const auto list = processorRef.storedSettings();
    std::string name;
    // Takes the lowest free number: if the default names for 1 and 3 exist, the new one gets 2.
    // Names are compared as worded in the current language, so defaults stored under another
    // language need not block a number.
    for (int n = 1;; ++n) {
        name = ui::Strings::get().tr("stored.defaultName", juce::String(n)).toStdString();
        if (std::none_of(list.begin(), list.end(), [&](const qrn::StoredSetting& s) { return s.name == name; }))
            break;
    }
    const int index = processorRef.addStoredSetting(name);
    // The list must hold the new row before renaming starts, because the index refers to the
    // updated list.
    storedView.setList(processorRef.storedSettings());
    storedView.startRenaming(index);
}

// ---- Circuits ----

void QuarnelEditor::chooseCircuit(int index)
{
    const auto list = processorRef.descriptionList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // Taken before the selection to tell whether the circuit really changed. Choosing the one
    // already current leaves the gain as the user set it.
    const auto before = processorRef.currentDescription();
    processorRef.selectSchematic(list[static_cast<std::size_t>(index)]->id);
    const auto after = processorRef.currentDescription();
    if (after == before || after == nullptr)
        return;
    // A circuit that carries its own gain gets it; any other the gain that makes up its loss.
    if (after->hasGain)
        processorRef.setParameterInGesture(plugin::kGainId, after->gain);
    else
        processorRef.compensate();
}
