// The editor's pop-overs on the kit, headless: their sizes and places beside what was clicked, the
// audio preview they drive (never started by opening, always ended before an apply), and the
// snapshot list's recall and add.

#include "session_fixture.h"

#include "tests/ui/view_events.h"

#include "core/values.h"
#include "plugin/editor.h"
#include "ui/response_curves.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using qrn_test::kitProcessor;

// An editor on fresh settings over the kit (or another processor), with the settings' series.
struct Window {
    // Declared ahead of the editor, which is built on *p: members are destroyed in reverse order,
    // so the processor outlives the editor even without the destructor's reset.
    std::unique_ptr<QuarnelProcessor> p;
    std::unique_ptr<QuarnelEditor> editor;

    explicit Window(int inductors = 0, std::unique_ptr<QuarnelProcessor> processor = kitProcessor())
        : p(std::move(processor))
    {
        // Settings left on disk by an earlier run would change sizes and views, so the file goes
        // before the editor is built. The language is shared by the whole process and is set here
        // because the expected labels are French.
        ui::Prefs::file().deleteFile();
        ui::Strings::get().setLanguage("fr");
        editor = std::make_unique<QuarnelEditor>(*p);
        // A copy of the settings in force: only the inductor series is changed before the whole
        // set is applied, so the rest stays at the defaults.
        auto settings = editor->view().prefs;
        settings.inductors = inductors;
        editor->applySettings(settings);
    }
    ~Window()
    {
        // The editor goes first, so that the file is deleted after its last chance to write
        // settings, and the next test starts from none.
        editor.reset();
        ui::Prefs::file().deleteFile();
    }
    // Returns the index of the first component of that kind, the same index that values[] and
    // openValueEditor take. When there is none, the failure is recorded but the test goes on with
    // -1.
    int componentOf(qrn::Kind kind) const
    {
        const auto description = p->currentDescription();
        const auto& components = description->components;
        for (std::size_t i = 0; i < components.size(); ++i)
            if (components[i].kind == kind)
                return static_cast<int>(i);
        ADD_FAILURE() << "no such component";
        return -1;
    }
    // Asks the processor's workbench rather than the bubble: a bubble that closed without ending
    // its preview would still show up here.
    bool previewing() const { return p->view().workbench().previewActive(); }
    // A box in the schematic view's coordinates whose place over the window is given.
    juce::Rectangle<float> schematicBox(float x, float y, float w, float h) const
    {
        // The pop-overs lie over the window, in its content units: the box given there.
        return editor->schematicView.getLocalArea(&editor->overlay, juce::Rectangle<float>(x, y, w, h));
    }
};

// The height depends on the kind and, for an inductor, on whether a series is set: 196 with series
// 12, 162 with 0. The width stays at 330 throughout.
TEST(ValueEditor, SizeFollowsTheKindAndItsSeries)
{
    struct Case {
        qrn::Kind kind;
        int inductors;
        int height;
    };
    const Case cases[] = {
        {qrn::Kind::Resistor, 0, 162}, {qrn::Kind::Capacitor, 0, 162}, {qrn::Kind::Inductor, 12, 196},
        {qrn::Kind::Inductor, 0, 162}, {qrn::Kind::Pot, 0, 196},
    };
    for (const auto& c : cases) {
        // A new window for each case, because the inductor series is applied in its constructor.
        Window w(c.inductors);
        const int component = w.componentOf(c.kind);
        w.editor->openValueEditor(component, w.schematicBox(200, 200, 20, 10));
        auto& bubble = w.editor->valueBubble;
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + ", inductors " + std::to_string(c.inductors));
        EXPECT_TRUE(bubble.isVisible());
        EXPECT_EQ(bubble.getWidth(), 330);
        EXPECT_EQ(bubble.getHeight(), c.height);
        EXPECT_EQ(bubble.component, component);
        // exists() guards the dereference, as a bubble for another kind may have no such field.
        // The field is expected for an inductor with or without a series.
        EXPECT_EQ(bubble.dcrField.exists() && bubble.dcrField->isVisible(), c.kind == qrn::Kind::Inductor);
        EXPECT_TRUE(bubble.valid) << bubble.valueField.text();
        // The whole text is selected on opening, so the first key typed replaces the value.
        EXPECT_EQ(bubble.valueField->getHighlightedRegion().getLength(), bubble.valueField.text().length());
        EXPECT_FALSE(w.previewing()) << "opening alone is never heard";
    }
}

TEST(ValueEditor, OpensBesideTheBoxAndStaysInsideTheWindow)
{
    Window w;
    const int resistor = w.componentOf(qrn::Kind::Resistor);
    const int W = w.editor->overlay.getWidth(), H = w.editor->overlay.getHeight();
    // The first box below needs 140 + 330 + 8 = 478 px of width to keep its bubble on the right;
    // in a narrow window the expected places would be different ones.
    ASSERT_GT(W, 800);
    auto& bubble = w.editor->valueBubble;

    // The left edge is 100.4 + 30 + 10 = 140.4, giving 140, and the top is 300.7 - 8 = 292.7,
    // giving 292: positions are truncated, since rounding would give 293.
    w.editor->openValueEditor(resistor, w.schematicBox(100.4f, 300.7f, 30, 12));
    EXPECT_EQ(bubble.getPosition(), juce::Point<int>(140, 292)) << "right of the box, 8 above its top";

    // At the right edge: on the box's left.
    w.editor->openValueEditor(resistor, w.schematicBox(static_cast<float>(W) - 40.0f, 300.0f, 30, 12));
    // The box ends at W - 10, so a bubble on its right would start at W and lie wholly outside. On
    // the left it ends 10 px before the box, which starts at W - 40.
    EXPECT_EQ(bubble.getX(), W - 40 - 10 - 330);

    // Near the top-left corner and near the bottom: 8 px from the edges.
    w.editor->openValueEditor(resistor, w.schematicBox(-50.0f, -50.0f, 20, 10));
    // Unclamped, the bubble would be at x = -50 + 20 + 10 = -20 and y = -50 - 8 = -58.
    EXPECT_EQ(bubble.getPosition(), juce::Point<int>(8, 8));
    w.editor->openValueEditor(resistor, w.schematicBox(100.0f, static_cast<float>(H) - 20.0f, 20, 10));
    // Eight above the box's top would be H - 28, too low for the bubble's height, so it is moved
    // up until its bottom is 8 px from the edge.
    EXPECT_EQ(bubble.getBottom(), H - 8);
}

// Follows one value from typing to applying. setupToHear() gives what is audible, preview
// included, while currentSetup() gives what is applied; the two differ between the typing and the
// click.
TEST(ValueEditor, TypingIsHeardAndApplyingEndsThePreviewFirst)
{
    Window w;
    const int resistor = w.componentOf(qrn::Kind::Resistor);
    auto& bubble = w.editor->valueBubble;
    // A copy of the curve before anything is typed, to show later that the preview really changed
    // it.
    const auto applied = w.editor->curveView.data.curve;
    w.editor->openValueEditor(resistor, w.schematicBox(100, 100, 20, 10));
    EXPECT_FALSE(w.previewing());

    // The false argument keeps setText from sending its change message, so textChanged() is called
    // by hand and the preview has started by the next line.
    bubble.valueField->setText("3k3", false);
    bubble.textChanged();
    ASSERT_TRUE(w.previewing());
    // The k stands in place of the decimal point: 3k3 is 3.3 times 1000, or 3300.
    EXPECT_DOUBLE_EQ(w.p->setupToHear().values[std::size_t(resistor)], 3300.0);
    EXPECT_NE(w.p->currentSetup().values[std::size_t(resistor)], 3300.0) << "not applied yet";
    // The curve shows the circuit as heard at once: the processor's, the editor keeps no copy.
    const auto previewed = ui::computeResponseCurves(*w.p->currentDescription(), w.p->setupToHear(),
                                                     w.p->currentSeries(), w.p->outputGainDb(), true);
    EXPECT_EQ(w.editor->curveView.data.curve, previewed.curve);
    EXPECT_NE(w.editor->curveView.data.curve, applied);

    // Starts as true, so that the check below fails as well if the callback is never called.
    bool previewAtApply = true;
    // The editor's own callback is kept and called from the wrapper: the value is still applied,
    // and the preview's state is read at the moment just before.
    const auto apply = bubble.onApply;
    ASSERT_TRUE(apply);
    bubble.onApply = [&](int component, double value, qrn::Taper taper, double dcr) {
        previewAtApply = w.previewing();
        apply(component, value, taper, dcr);
    };
    const auto button = bubble.applyBounds().getCentre();
    bubble.mouseUp(qrn_test::mouseAt(bubble, button.x, button.y));
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(previewAtApply);
    EXPECT_DOUBLE_EQ(w.p->currentSetup().values[std::size_t(resistor)], 3300.0);
    EXPECT_FALSE(w.previewing());

    EXPECT_EQ(w.editor->curveView.data.curve, ui::computeResponseCurves(*w.p->currentDescription(), w.p->setupToHear(),
                                                                        w.p->currentSeries(), w.p->outputGainDb(), true)
                                                  .curve)
        << "the applied value heard";

    // A preview asked for by a hidden bubble is ignored; an end of preview never is.
    auto setup = w.p->currentSetup();
    setup.values[std::size_t(resistor)] = 1000.0;
    // The bubble was hidden by the apply, so this request must start nothing.
    w.editor->previewValue(&setup);
    EXPECT_FALSE(w.previewing());
    // Started on the processor directly, since the editor would refuse it with the bubble hidden;
    // the null call then has a preview to end.
    w.p->setAudioPreview(setup);
    w.editor->previewValue(nullptr);
    EXPECT_FALSE(w.previewing());
}

TEST(SourceLoadEditor, OpensBelowTheButtonWithTheCurrentValuesAndClosesTheValueEditor)
{
    Window w;
    // Set before opening, so the bubble has values of its own to show. An infinite load is kept as
    // infinity and shown as the sign ∞.
    w.p->setSourceLoad(600.0, std::numeric_limits<double>::infinity());
    auto& value = w.editor->valueBubble;
    auto& bubble = w.editor->sourceLoadBubble;

    w.editor->openValueEditor(w.componentOf(qrn::Kind::Resistor), w.schematicBox(100, 100, 20, 10));
    value.valueField->setText("3k3", false);
    value.textChanged();
    ASSERT_TRUE(w.previewing());

    // The button's box is given in the top bar's coordinates and the bubble lies in the overlay's,
    // so the bar's position is added to the expected place.
    const auto bar = w.editor->topBar.getPosition().toFloat();
    w.editor->openSourceLoadEditor({300.0f, 10.0f, 90.0f, 24.4f});
    EXPECT_FALSE(value.isVisible());
    EXPECT_FALSE(w.previewing()) << "the value editor's preview ended";
    EXPECT_TRUE(bubble.isVisible());
    // The left edges line up, and the top is the button's bottom, 10 + 24.4 = 34.4 within the bar,
    // plus a gap of 6.
    EXPECT_EQ(bubble.getPosition(),
              juce::Point<int>(static_cast<int>(300.0f + bar.x), static_cast<int>(bar.y + 34.4f + 6.0f)));
    EXPECT_TRUE(bubble.valid);
    EXPECT_DOUBLE_EQ(bubble.source, 600.0);
    EXPECT_TRUE(std::isinf(bubble.load));
    EXPECT_EQ(bubble.loadField.text(), juce::String::fromUTF8("∞"));
    EXPECT_FALSE(bubble.sourceField.text().containsChar(0x00A0));
    EXPECT_FALSE(w.previewing()) << "opening alone is never heard";

    // At the right edge the panel stays 8 px inside.
    const int W = w.editor->overlay.getWidth();
    // With the bar's offset taken off, the button starts at W - 20 in the overlay; a panel aligned
    // with it would run past the right edge.
    w.editor->openSourceLoadEditor({static_cast<float>(W) - 20.0f - bar.x, 10.0f, 90.0f, 24.0f});
    EXPECT_EQ(bubble.getRight(), W - 8);

    // Typing is heard with the setup's circuit and the typed source and load.
    bubble.sourceField->setText("1k", false);
    bubble.textChanged();
    EXPECT_TRUE(w.previewing());
    EXPECT_DOUBLE_EQ(w.p->setupToHear().source, 1000.0);
    EXPECT_TRUE(std::isinf(w.p->setupToHear().load));
    // Null for both arguments ends the preview, as previewValue(nullptr) does for the value
    // editor.
    w.editor->previewSourceLoad(nullptr, nullptr);
    EXPECT_FALSE(w.previewing());
}

TEST(TitleEditor, ShowsTheFieldAndOpensAboveWhenThereIsNoRoomBelow)
{
    Window w;
    w.p->setTitleField(1, std::string(300, 'd'));
    // Field 1 gets 300 characters, more than the editor shows; field 6 is a date, stored in ISO
    // form.
    w.p->setTitleField(6, "2024-02-29");
    auto& bubble = w.editor->textBubble;
    const int H = w.editor->overlay.getHeight();

    w.editor->openTitleEditor(1, w.schematicBox(100.0f, 200.0f, 150.0f, 14.0f));
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.field, 1);
    EXPECT_EQ(bubble.label, "Description");
    EXPECT_EQ(bubble.textField.text().length(), 240) << "cut to the field's longest text";
    // The top is the box's bottom, 200 + 14, plus a gap of 6; the left edges line up.
    EXPECT_EQ(bubble.getPosition(), juce::Point<int>(100, 220));

    w.editor->openTitleEditor(6, w.schematicBox(100.0f, static_cast<float>(H) - 30.0f, 150.0f, 14.0f));
    // Below, the bubble would end at H - 30 + 14 + 6 + 118 = H + 108, outside the window. It goes
    // above instead: 6 px over the box's top, less its own height of 118.
    EXPECT_EQ(bubble.getY(), H - 30 - 6 - 118);
    EXPECT_EQ(bubble.label, juce::String::fromUTF8("Créé le"));
    // The field shows the date in the language's form, while isoDate keeps the stored form. 29
    // February exists in 2024, so the date counts as valid.
    EXPECT_EQ(bubble.textField.text(), ui::Strings::get().date("2024-02-29"));
    EXPECT_TRUE(bubble.valid);
    EXPECT_EQ(bubble.isoDate, "2024-02-29");
}

TEST(Popovers, APressElsewhereClosesThemAndEndsThePreviewAPressInsideKeepsThem)
{
    Window w;
    auto& editor = *w.editor;
    auto& bubble = editor.valueBubble;
    editor.openValueEditor(w.componentOf(qrn::Kind::Resistor), w.schematicBox(100, 100, 20, 10));
    bubble.valueField->setText("3k3", false);
    bubble.textChanged();
    ASSERT_TRUE(w.previewing());

    // The press reaches the editor's watcher as it would from the window: through the listener
    // registered on the editor for its nested children.
    editor.outsideClicks.mouseDown(qrn_test::mouseAt(*bubble.valueField, 5, 5));
    EXPECT_TRUE(bubble.isVisible()) << "a press in its own field";
    EXPECT_TRUE(w.previewing());
    // The curve view lies outside the bubble, so this press both hides it and ends its preview.
    editor.outsideClicks.mouseDown(qrn_test::mouseAt(editor.curveView, 50, 50));
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(w.previewing());

    // The title-block editor is only hidden; the about panel closes every pop-over.
    editor.openTitleEditor(0, w.schematicBox(100, 100, 80, 16));
    ASSERT_TRUE(editor.textBubble.isVisible());
    editor.outsideClicks.mouseDown(qrn_test::mouseAt(editor.textBubble, 5, 5));
    EXPECT_TRUE(editor.textBubble.isVisible());
    editor.outsideClicks.mouseDown(qrn_test::mouseAt(editor.topBar, 5, 5));
    EXPECT_FALSE(editor.textBubble.isVisible());

    // A preview is started first, so that opening the about panel has something audible to end as
    // well as a bubble to close.
    editor.openSourceLoadEditor({10, 10, 40, 20});
    editor.sourceLoadBubble.sourceField->setText("600", false);
    editor.sourceLoadBubble.textChanged();
    ASSERT_TRUE(w.previewing());
    editor.openAbout();
    EXPECT_FALSE(editor.sourceLoadBubble.isVisible());
    EXPECT_FALSE(w.previewing());
    EXPECT_TRUE(editor.aboutView.isVisible());
}

TEST(Snapshots, MovingAndDeletingRefreshTheListAtOnce)
{
    Window w;
    auto& list = w.editor->storedView;
    for (const char* name : {"Un", "Deux", "Trois"}) w.p->addStoredSetting(name);
    // Brings the list up to date once by hand. No such call follows the moves below, so the
    // callbacks themselves have to refresh it.
    w.editor->updateNow();
    ASSERT_EQ(list.items.size(), 3u);

    // Un, Deux, Trois becomes Deux, Trois, Un. Deleting row 2 then leaves Deux and Trois, and the
    // selection falls back to row 1.
    list.onMove(0, 2);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[2].name, "Un");
    list.onDelete(2);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.selectedRow, 1) << "the last row left";
    list.onRename(0, "Premier");
    EXPECT_EQ(list.items[0].name, "Premier");
    EXPECT_EQ(w.p->storedSettings()[0].name, "Premier");
}

TEST(Snapshots, RecallSetsTheParametersWithoutAnEdit)
{
    Window w;
    qrn_test::HostListener host(*w.p);
    // The slot is looked up in the circuit rather than fixed; if several switches have four
    // positions, the last one found is used.
    int fourPositions = -1;
    for (const auto& control : w.p->currentDescription()->controls)
        if (control.isSwitch && control.positionCount == 4)
            fourPositions = control.slot;
    ASSERT_GE(fourPositions, 0);

    w.p->addStoredSetting("Essai");
    // Writes into the stored list directly. Position 9 is beyond the switch's four, so the recall
    // has to bring it down to 4.
    w.p->editStored([&](std::vector<qrn::StoredSetting>& list) {
        list[0].switches[std::size_t(fourPositions)] = 9;
        list[0].knobs[0] = 0.25;
        list[0].gain = 2.5;
        return true;
    });
    // Read after the snapshot was added and edited, so that a difference later can come from the
    // recall alone.
    const int counter = w.p->editCount();
    const bool couldUndo = w.p->canUndo();
    host.clear();

    w.editor->recallSnapshot(0);
    const auto id = plugin::switchId(fourPositions);
    auto* parameter = w.p->hostParameter(id);
    EXPECT_EQ(parameter->convertFrom0to1(parameter->getValue()), 4.0f);
    EXPECT_EQ(host.begins[id], 1);
    EXPECT_EQ(host.begins["knob1"], 1);
    EXPECT_EQ(w.p->view().lastSwitch(fourPositions), 4);
    EXPECT_DOUBLE_EQ(w.p->view().engine().knobTarget(0), 0.25);
    // A small tolerance, as the gain reaches the engine through a host parameter held as a float
    // from 0 to 1.
    EXPECT_NEAR(w.p->view().engine().gainDb(), 2.5, 1e-5);
    EXPECT_EQ(w.p->editCount(), counter) << "a recall is no edit";
    EXPECT_EQ(w.p->canUndo(), couldUndo);

    host.clear();
    w.editor->recallSnapshot(0);
    EXPECT_TRUE(host.begins.empty()) << "parameters already there get no second gesture";
    // There is one snapshot, at index 0: 1 is just past the end and -1 before the start. Both must
    // leave the host's parameters untouched.
    w.editor->recallSnapshot(1);
    w.editor->recallSnapshot(-1);
    EXPECT_TRUE(host.changes.empty());
}

TEST(Snapshots, AddTakesTheFirstFreeDefaultNameAndStartsRenamingIt)
{
    Window w;
    // Names 1 and 3 are taken, so the first free one is 2. The new snapshot still goes to the end
    // of the list, at row 2, and that row starts renaming.
    w.p->addStoredSetting("Réglage 1");
    w.p->addStoredSetting("Réglage 3");
    w.editor->addSnapshot();
    const auto list = w.p->storedSettings();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "Réglage 2");
    EXPECT_EQ(w.editor->storedView.items.size(), 3u);
    EXPECT_EQ(w.editor->storedView.renamingRow, 2);
    EXPECT_EQ(w.editor->storedView.renameField.text(), juce::String::fromUTF8("Réglage 2"));

    // The default name follows the language, and the French names do not count against it:
    // numbering starts at 1 again. The language is shared by the process, so it is set back
    // afterwards.
    ui::Strings::get().setLanguage("en");
    w.editor->addSnapshot();
    EXPECT_EQ(w.p->storedSettings().back().name, "Snapshot 1");
    ui::Strings::get().setLanguage("fr");
}

}  // namespace
