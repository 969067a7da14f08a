// The editor window on a real processor, headless: its size from the settings and the zoom, the
// undo and redo keys, the level meters and the settings saving of its tick, showing and hiding
// views, the front panel built from the description with the worker's frequencies, the response
// curves following the gain. One test renders the window into a PNG to look at (not compared).

#include "processor_fixture.h"

#include "plugin/editor.h"
#include "tests/ui/view_events.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using qrn_test::benchProcessor;
using qrn_test::kitProcessor;

// The settings file as a user left it; removed again by each test that writes it.
void writeSettings(const juce::String& json)
{
    const auto file = ui::Prefs::file();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(json));
}

void removeSettings() { ui::Prefs::file().deleteFile(); }

// Ticks until the worker's answer reaches the front panel, or gives up after ten seconds.
bool tickUntilFrequencies(QuarnelEditor& editor)
{
    for (int i = 0; i < 1000; ++i) {
        editor.tick();
        bool all = !editor.sectionViews.empty();
        for (auto& view : editor.sectionViews)
            for (auto* column : view->columns) all = all && !column->frequencies.empty();
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The window's minimum is the one without the front panel (ui::windowMinimum), which scrolls.
TEST(EditorWindow, OpensAtTheStoredSizeNeverBelowTheScaledMinimum)
{
    struct Case {
        int zoom;
        int width, height;
    };
    for (const auto c : {Case{100, 1280, 800}, Case{150, 1280, 800}, Case{125, 3000, 2000}}) {
        removeSettings();
        writeSettings("{\"format\": 1, \"zoom\": " + juce::String(c.zoom) + ", \"width\": " + juce::String(c.width) +
                      ", \"height\": " + juce::String(c.height) + "}");
        auto processor = benchProcessor();
        QuarnelEditor editor(*processor);
        const float scale = static_cast<float>(c.zoom) / 100.0f;
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        const auto minimum = ui::windowMinimum(editor.windowState().input.layout);
        EXPECT_EQ(editor.getWidth(), std::max(c.width, static_cast<int>(std::ceil(minimum.x * scale))));
        EXPECT_EQ(editor.getHeight(), std::max(c.height, static_cast<int>(std::ceil(minimum.y * scale))));
        // The content is the window in content units, less the bar down where the views scroll
        // down: its room comes from their margins, never from a bar across.
        const bool down = editor.windowState().shown.scrollsDown;
        const float visible = static_cast<float>(editor.getWidth() -
                                                 (down ? editor.scroller.getScrollBarThickness() : 0));
        EXPECT_FALSE(editor.windowState().shown.scrollsAcross);
        EXPECT_EQ(editor.content.getWidth(), static_cast<int>(std::ceil(visible / scale)));
        EXPECT_FLOAT_EQ(editor.view().layout.bar.getWidth(), visible / scale);
        EXPECT_FALSE(editor.view().constructing);
    }
    removeSettings();
}

// The resize grip lies in the editor's corner from the first open, with or without a stored size.
// With none (or the default one), the editor had its size before its grip joined it, and a host's
// wrapper that hands the editor its own size back (JUCE's LV2 one) resizes nothing: the grip stayed
// unplaced, drawn nowhere and the corner not draggable.
TEST(EditorWindow, TheGripLiesInTheCornerFromTheFirstOpen)
{
    for (const char* stored : {"", "{\"format\": 1, \"width\": 1280, \"height\": 800}",
                               "{\"format\": 1, \"width\": 1100, \"height\": 600}"}) {
        SCOPED_TRACE(std::string("settings: ") + (*stored != 0 ? stored : "none"));
        removeSettings();
        if (*stored != 0)
            writeSettings(stored);
        auto processor = benchProcessor();
        QuarnelEditor editor(*processor);
        const juce::Component* grip = nullptr;
        for (const auto* child : editor.getChildren())
            if (child->getName() == "ResizeGrip")
                grip = child;
        ASSERT_NE(grip, nullptr);
        const auto corner = [&] {
            return juce::Rectangle<int>(editor.getWidth() - 22, editor.getHeight() - 22, 22, 22).toString();
        };
        EXPECT_EQ(grip->getBounds().toString(), corner());
        EXPECT_TRUE(grip->isVisible());
        // A host's wrapper gives the editor its own size back, then another.
        editor.setBounds(editor.getLocalBounds());
        EXPECT_EQ(grip->getBounds().toString(), corner());
        editor.setSize(editor.getWidth() + 40, editor.getHeight() + 30);
        EXPECT_EQ(grip->getBounds().toString(), corner());
    }
    removeSettings();
}

TEST(EditorWindow, AtZoom150TheMinimumWidthWins)
{
    removeSettings();
    writeSettings("{\"format\": 1, \"zoom\": 150, \"width\": 1280, \"height\": 800}");
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    EXPECT_EQ(editor.getWidth(), 1500);  // 1000 x 1.5
    removeSettings();
}

TEST(EditorKeys, CommandZUndoesCommandYAndShiftZRedoOthersDoNothing)
{
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    const auto value = [&] { return processor->currentSetup().values[0]; };
    const double original = value();
    processor->setComponent(0, 4700.0, qrn::Taper::lin, 0.0);
    ASSERT_DOUBLE_EQ(value(), 4700.0);

    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case {
        const char* what;
        juce::KeyPress key;
        bool handled;
        double after;
    };
    const Case cases[] = {
        {"option-Z", juce::KeyPress('z', juce::ModifierKeys(juce::ModifierKeys::altModifier), 0), false, 4700.0},
        {"command-option-Z", juce::KeyPress('z', juce::ModifierKeys(command | juce::ModifierKeys::altModifier), 0),
         false, 4700.0},
        {"plain Z", juce::KeyPress('z'), false, 4700.0},
        {"command-Z undoes", juce::KeyPress('z', juce::ModifierKeys(command), 0), true, original},
        {"command-Y redoes", juce::KeyPress('y', juce::ModifierKeys(command), 0), true, 4700.0},
        {"command-Z in upper case", juce::KeyPress('Z', juce::ModifierKeys(command), 0), true, original},
        {"command-shift-Z redoes", juce::KeyPress('Z', juce::ModifierKeys(command | shift), 0), true, 4700.0},
        {"a key code above 255", juce::KeyPress(0x17a, juce::ModifierKeys(command), 0), false, 4700.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor.keyPressed(c.key), c.handled) << c.what;
        EXPECT_DOUBLE_EQ(value(), c.after) << c.what;
    }
    removeSettings();
}

TEST(EditorTick, MetersJumpUpAndFall1Point5DbPerTick)
{
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    qrn_test::playBypassed(*processor, 1.0f, 0.5e-6f);
    editor.tick();
    EXPECT_FLOAT_EQ(editor.view().meterLevels[0], 0.0f);
    EXPECT_FLOAT_EQ(editor.view().meterLevels[1], -101.5f);  // 1e-6 or less reads -120: the meter falls
    EXPECT_FLOAT_EQ(editor.topBar.meterDb[0], 0.0f);
    for (const float expected : {-1.5f, -3.0f, -4.5f}) {
        editor.tick();
        EXPECT_FLOAT_EQ(editor.view().meterLevels[0], expected);
        EXPECT_FLOAT_EQ(editor.topBar.meterDb[0], expected);
    }
    for (int i = 0; i < 100; ++i) editor.tick();
    EXPECT_FLOAT_EQ(editor.view().meterLevels[0], -120.0f);
    EXPECT_TRUE(editor.topBar.stereo);

    // The full-scale block lit the clip flag; cleared, it goes dark at the next tick, and lit
    // again, it shows again and stays lit: only the top bar clears it.
    processor->clearClip();
    editor.tick();
    EXPECT_FALSE(editor.topBar.clipLit);
    qrn_test::playBypassed(*processor, 1.0f, 0.0f);
    editor.tick();
    EXPECT_TRUE(editor.topBar.clipLit);
    EXPECT_TRUE(processor->clipped());
    removeSettings();
}

TEST(EditorTick, SettingsAreSavedOnce31TicksAfterTheLastChange)
{
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    const auto file = ui::Prefs::file();
    ASSERT_FALSE(file.exists());

    for (int change = 0; change < 3; ++change) {
        auto settings = editor.view().prefs;
        settings.scaleDb = 6 * (change + 2);
        editor.applySettings(settings);
        for (int i = 0; i < 10; ++i) editor.tick();
        EXPECT_FALSE(file.exists()) << change;
    }
    for (int i = 10; i < 30; ++i) editor.tick();
    EXPECT_FALSE(file.exists());
    editor.tick();  // the 31st after the third change
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(ui::Prefs::load().scaleDb, 24);
    EXPECT_FALSE(editor.view().settingsDirty);
    removeSettings();
}

TEST(EditorTick, ClosingSavesOnlyChangedSettings)
{
    removeSettings();
    auto processor = benchProcessor();
    {
        QuarnelEditor editor(*processor);
    }
    EXPECT_FALSE(ui::Prefs::file().exists());
    {
        QuarnelEditor editor(*processor);
        auto settings = editor.view().prefs;
        settings.phase = true;
        editor.applySettings(settings);
    }
    ASSERT_TRUE(ui::Prefs::file().exists());
    EXPECT_TRUE(ui::Prefs::load().phase);
    removeSettings();
}

TEST(EditorViews, HidingAViewGivesItsRoomToTheOthersAndShowingItTakesItsHeightBack)
{
    removeSettings();
    writeSettings(
        "{\"format\": 1, \"zoom\": 125, \"width\": 1600, \"height\": 1200, \"views\": {\"schematic\": true}}");
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    const auto size = editor.getBounds();
    const float response = editor.view().layout.responseArea.getHeight();
    const float schematic = editor.view().layout.schematicArea.getHeight();
    ASSERT_GT(response, 0.0f);

    editor.toggleView(ui::View::response);
    EXPECT_FALSE(editor.view().prefs.response);
    EXPECT_EQ(editor.getBounds(), size) << "the window keeps its size";
    EXPECT_NEAR(editor.view().layout.schematicArea.getHeight(), schematic + response + 12.0f, 1.0f);
    EXPECT_TRUE(editor.view().layout.responseArea.isEmpty());
    EXPECT_FALSE(editor.curveView.isVisible());
    EXPECT_FALSE(editor.splitter.isVisible());
    EXPECT_FALSE(editor.viewBar.shown[ui::View::response]);

    editor.toggleView(ui::View::response);
    EXPECT_TRUE(editor.view().prefs.response);
    EXPECT_EQ(editor.getBounds(), size);
    EXPECT_NEAR(editor.view().layout.responseArea.getHeight(), response, 1.0f);
    EXPECT_TRUE(editor.view().settingsDirty);

    // Hiding the last shown view does nothing.
    editor.toggleView(ui::View::controls);
    editor.toggleView(ui::View::schematic);
    const int before = editor.getHeight();
    editor.toggleView(ui::View::response);
    EXPECT_TRUE(editor.view().prefs.response);
    EXPECT_EQ(editor.getHeight(), before);
    removeSettings();
}

TEST(EditorViews, ASizeBelowTheMinimumOnBothSidesFromOutsideIsNeverStored)
{
    // No drag reaches below the resize limits: such a size is a window manager's passing one (as
    // openbox gives while it maps the window), or one that ignores the limits. It is laid out as it
    // comes and looked at again a moment later, when the window takes its minimum
    // (StandaloneWindow.ASizeBelowTheMinimumGivesTheMinimum, under a window manager); it is never
    // stored as the chosen size.
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    const auto opened = editor.getBounds();
    editor.setSize(600, 300);
    EXPECT_EQ(editor.view().prefs.width, opened.getWidth());
    EXPECT_EQ(editor.view().prefs.height, opened.getHeight());
    removeSettings();
}

TEST(EditorUpdate, FrontPanelFollowsTheDescriptionAndTakesTheWorkersFrequencies)
{
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    // Sections of the bench: "Aigu" (a knob and two linked columns), "Élevé" (two knobs), and the
    // unsectioned knob that joins the first.
    ASSERT_EQ(editor.sectionViews.size(), editor.view().facadeSections.size());
    ASSERT_FALSE(editor.sectionViews.empty());
    EXPECT_TRUE(editor.sectionViews[0]->isVisible());
    EXPECT_EQ(editor.sectionViews[0]->getBounds(), ui::roundedForChild(editor.view().layout.sections[0].bounds));
    ASSERT_TRUE(tickUntilFrequencies(editor));
    for (auto& view : editor.sectionViews)
        for (auto* column : view->columns) {
            EXPECT_EQ(column->frequencies.size(), 3u);
            EXPECT_EQ(column->position, 2);
        }

    // Disabling a position rebuilds the panel: the column shows two positions and waits for the
    // worker again.
    const auto oldKey = editor.view().facadeKey;
    ASSERT_EQ(processor->togglePosition(0, 3), qrn::kToggleDone);
    editor.updateNow();
    EXPECT_NE(editor.view().facadeKey, oldKey);
    ASSERT_FALSE(editor.sectionViews[0]->columns.empty());
    EXPECT_EQ(editor.sectionViews[0]->columns[0]->positions, (std::vector<int>{1, 2}));
    ASSERT_TRUE(tickUntilFrequencies(editor));

    // A host move of the leading switch moves the linked follower's effective position too.
    qrn_test::setParameter(*processor, "switch1", 1.0f);
    editor.updateNow();
    for (auto* column : editor.sectionViews[0]->columns) EXPECT_EQ(column->position, 1);
    removeSettings();
}

TEST(EditorUpdate, CurvesFollowTheGainAndStopWhileTheResponseIsHidden)
{
    removeSettings();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    qrn_test::setParameter(*processor, "gain", 0.0f);
    editor.updateNow();
    ASSERT_TRUE(editor.curveView.data.curveValid);
    const auto before = editor.curveView.data.curve;
    qrn_test::setParameter(*processor, "gain", 6.0f);
    editor.updateNow();
    ASSERT_EQ(editor.curveView.data.curve.size(), before.size());
    EXPECT_NEAR(editor.curveView.data.curve[100] - before[100], 6.0, 1e-4);

    editor.toggleView(ui::View::response);
    const auto key = editor.view().curveKey;
    qrn_test::setParameter(*processor, "gain", 0.0f);
    editor.updateNow();
    EXPECT_EQ(editor.view().curveKey, key);  // nothing computed while hidden
    editor.toggleView(ui::View::response);
    editor.updateNow();
    EXPECT_NE(editor.view().curveKey, key);
    removeSettings();
}

TEST(EditorUpdate, SchematicViewDrawsTheCircuitOnlyWhileShownAndKeepsTheUsersZoom)
{
    removeSettings();
    auto processor = kitProcessor();
    QuarnelEditor editor(*processor);
    auto& view = editor.schematicView;
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.schematic, nullptr) << "hidden at first: no picture is built";

    editor.toggleView(ui::View::schematic);
    editor.updateNow();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.getBounds(), ui::roundedForChild(editor.view().layout.schematicArea));
    EXPECT_EQ(view.schematic, processor->currentDescription().get());
    EXPECT_FALSE(view.picture.prims.empty());
    EXPECT_EQ(view.productText, "Quarnel 1.0 (5.9.7)");
    EXPECT_FALSE(view.canUndo);

    // An edit redraws and can be undone; a title-block text reaches the drawing.
    const auto key = view.pictureKey;
    processor->setComponent(0, 4700.0, qrn::Taper::lin, 0.0);
    processor->setTitleField(0, "Banc");
    editor.updateNow();
    EXPECT_NE(view.pictureKey, key);
    EXPECT_TRUE(view.canUndo);
    EXPECT_EQ(view.titleBlock.title, "Banc");

    // Hidden, the drawing is left alone; shown again, it catches up once.
    editor.toggleView(ui::View::schematic);
    const auto hiddenKey = view.pictureKey;
    processor->undo();
    editor.updateNow();
    EXPECT_EQ(view.pictureKey, hiddenKey);
    EXPECT_TRUE(view.canRedo) << "undo and redo follow even while hidden";
    editor.toggleView(ui::View::schematic);
    editor.updateNow();
    EXPECT_NE(view.pictureKey, hiddenKey);

    // The user's zoom is never overridden by an update; the stored view of a circuit comes back
    // when the circuit is chosen again.
    view.view = qrn::SchematicView{2.0, 3.0, 4.0};
    editor.updateNow();
    EXPECT_EQ(view.view, (qrn::SchematicView{2.0, 3.0, 4.0}));
    processor->setSchematicView(qrn::SchematicView{1.5, 10.0, 20.0});
    const auto kit = processor->currentDescription()->id;
    processor->selectSchematic("briquecloche");
    editor.updateNow();
    EXPECT_EQ(view.schematic, processor->currentDescription().get());
    EXPECT_EQ(view.view, qrn::SchematicView{}) << "a circuit never zoomed is fitted";
    processor->selectSchematic(kit);
    editor.updateNow();
    EXPECT_EQ(view.view, (qrn::SchematicView{1.5, 10.0, 20.0}));
    removeSettings();
}

// The whole window on the kit with every view and the snapshot panel shown: the views share the
// window without overlapping, and each is painted. QRN_VIEW_PNG_DIR=<folder> writes the window, and
// the window with a value editor open, as PNGs to look at.
TEST(EditorPicture, KitWindowWithEveryViewShown)
{
    removeSettings();
    writeSettings(
        "{\"format\": 1, \"showStored\": true, \"width\": 1280, \"height\": 860, "
        "\"views\": {\"controls\": true, \"response\": true, \"schematic\": true}}");
    auto processor = kitProcessor();
    processor->addStoredSetting("Réglage 1");
    QuarnelEditor editor(*processor);
    ASSERT_TRUE(tickUntilFrequencies(editor));

    const juce::Component* views[] = {&editor.topBar,        &editor.curveView, &editor.splitter,
                                      &editor.schematicView, &editor.viewBar,   &editor.storedView};
    std::vector<juce::Rectangle<int>> placed;
    for (const auto* view : views) {
        SCOPED_TRACE(view->getName().toStdString());
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(view->getBounds().isEmpty());
        // In the window: the bars are the editor's own children, the views lie in the scrolled content.
        const auto inWindow = editor.getLocalArea(view, view->getLocalBounds());
        EXPECT_TRUE(editor.getLocalBounds().contains(inWindow)) << inWindow.toString();
        placed.push_back(inWindow);
    }
    for (const auto& section : editor.sectionViews)
        placed.push_back(editor.getLocalArea(section.get(), section->getLocalBounds()));
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(placed[a].intersects(placed[b])) << placed[a].toString() << " and " << placed[b].toString();
    EXPECT_FALSE(editor.schematicView.picture.prims.empty());
    ASSERT_EQ(editor.storedView.items.size(), 1u);

    const auto image = qrn_test::render(editor, "editor-kit");
    EXPECT_EQ(image.getWidth(), editor.getWidth());
    int resistor = 0;
    const auto description = processor->currentDescription();
    while (description->components[std::size_t(resistor)].kind != qrn::Kind::Resistor) ++resistor;
    editor.openValueEditor(resistor, {300, 120, 20, 10});
    qrn_test::render(editor, "editor-kit-value");
    removeSettings();
}

// The about and preferences panels cover the whole content, at a zoom of 125 % on the amber
// palette in English (PNGs on request, as above).
TEST(EditorPicture, PanelsCoverTheContentAtAnyZoom)
{
    removeSettings();
    writeSettings(
        "{\"format\": 1, \"palette\": \"ambre\", \"language\": \"en\", \"zoom\": 125, "
        "\"views\": {\"controls\": true, \"response\": true, \"schematic\": true}}");
    auto processor = kitProcessor();
    QuarnelEditor editor(*processor);
    tickUntilFrequencies(editor);
    qrn_test::render(editor, "editor-kit-amber-125");

    editor.openPreferences();
    EXPECT_TRUE(editor.preferencesView.isVisible());
    // Over the part of the window the screen shows (the whole window here), the card fitting it.
    EXPECT_TRUE(editor.preferencesScroller.isVisible());
    EXPECT_EQ(editor.preferencesScroller.getBounds(), editor.visiblePart());
    EXPECT_EQ(editor.preferencesView.getBounds(), editor.visiblePart().withZeroOrigin());
    qrn_test::render(editor, "editor-kit-preferences");
    editor.preferencesView.onClose();
    EXPECT_FALSE(editor.preferencesView.isVisible());
    EXPECT_FALSE(editor.preferencesScroller.isVisible()) << "a closed panel's scroller takes the views' clicks";

    editor.openAbout();
    EXPECT_TRUE(editor.aboutView.isVisible());
    EXPECT_TRUE(editor.aboutScroller.isVisible());
    EXPECT_EQ(editor.aboutScroller.getBounds(), editor.visiblePart());
    EXPECT_EQ(editor.aboutView.getBounds(), editor.visiblePart().withZeroOrigin());
    qrn_test::render(editor, "editor-kit-about");
    editor.aboutView.onClose();
    EXPECT_FALSE(editor.aboutScroller.isVisible()) << "a closed panel's scroller takes the views' clicks";
    ui::Strings::get().setLanguage("fr");
    ui::setCurrentPalette(0);
    removeSettings();
}

// A window lower than a panel's card (a host's, or one the user made small): the panel takes the
// part shown and scrolls within itself, down to its close button.
TEST(EditorPicture, APanelTallerThanTheWindowScrollsWithinItself)
{
    removeSettings();
    writeSettings(R"({"format": 1, "width": 1100, "height": 360, )"
                  R"("views": {"controls": false, "response": true, "schematic": false}})");
    auto processor = kitProcessor();
    QuarnelEditor editor(*processor);
    ASSERT_LT(editor.getHeight(), static_cast<int>(ui::PreferencesView::kHeight));
    struct Case {
        const char* name;
        juce::Component& panel;
        juce::Viewport& holder;
        std::function<void()> open;
        std::function<juce::Rectangle<float>()> close;
    };
    Case cases[] = {
        {"preferences", editor.preferencesView, editor.preferencesScroller, [&] { editor.openPreferences(); },
         [&] { return editor.preferencesView.closeBounds(); }},
        {"about", editor.aboutView, editor.aboutScroller, [&] { editor.openAbout(); },
         [&] { return editor.aboutView.closeBounds(); }},
    };
    for (auto& c : cases) {
        c.open();
        EXPECT_EQ(c.holder.getBounds(), editor.visiblePart()) << c.name;
        EXPECT_TRUE(c.holder.canScrollVertically()) << c.name;
        // Scrolled to its end, the close button lies in the part shown.
        c.holder.setViewPosition(0, 100000);
        const auto button = editor.overlay.getLocalArea(&c.panel, c.close()).getSmallestIntegerContainer();
        EXPECT_TRUE(editor.visiblePart().contains(button)) << c.name << ": " << button.toString();
        c.panel.setVisible(false);
    }
    removeSettings();
}

}  // namespace
