// The editor's top bar over a real processor, as the editor wires it: its zones, the gain gesture
// on the slider and on the compact value, the typed gain, the click actions and the two menus of
// its own, and the bar painted wide and compact for a look.

#include "tests/plugin/processor_fixture.h"
#include "tests/ui/view_events.h"

#include <cmath>

#include "core/description_reader.h"
#include "plugin/editor.h"
#include "plugin/parameters.h"
#include "sim/curve.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/strings.h"

namespace juce {
// JUCE's own message pump step (its modal loops are off in this build): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

using qrn_test::mouseAt;
using Zone = ui::TopBar::Zone;

// The bar of an editor on fresh settings, laid out here for a width of its own.
struct Bar {
    // Declared before the editor, which holds a reference to it: members are destroyed in reverse
    // order, so the processor outlives its editor.
    std::unique_ptr<QuarnelProcessor> p;
    std::unique_ptr<QuarnelEditor> editor;
    // Points into the editor and owns nothing; it dangles once the editor is reset.
    ui::TopBar* bar = nullptr;

    // The settings file is deleted and the language set before the editor is built, so it starts
    // from neither a previous test's settings nor another language. Tests below rely on French for
    // "2,00" and the menu texts.
    explicit Bar(float width = 1280.0f, std::unique_ptr<QuarnelProcessor> processor = qrn_test::kitProcessor())
        : p(std::move(processor))
    {
        ui::Prefs::file().deleteFile();
        ui::Strings::get().setLanguage("fr");
        editor = std::make_unique<QuarnelEditor>(*p);
        bar = &editor->topBar;
        layoutFor(width);
    }
    ~Bar()
    {
        // Destroyed before the settings file is deleted, so the editor cannot leave a file behind
        // for the next test.
        editor.reset();
        ui::Prefs::file().deleteFile();
    }
    // Replaces the layout the editor gave the bar. Tests read positions from this same layout, so
    // their points follow the width; a later layout by the editor would undo it.
    void layoutFor(float width)
    {
        ui::LayoutInput input;
        input.width = width;
        bar->layout = ui::computeLayout(input);
        bar->setBounds(ui::roundedForChild(bar->layout.bar));
    }
    // Reads the host's parameter, turned from its 0 to 1 form back into dB, so the tests check
    // what the host holds and not the bar's own copy in gainDb.
    float gain() const
    {
        auto* parameter = p->hostParameter(plugin::kGainId);
        return parameter->convertFrom0to1(parameter->getValue());
    }
    // Goes through the host notification, so the bar hears of it as it would of automation; it
    // opens no gesture, which keeps the gesture counts below to the bar's own.
    void setGain(float db)
    {
        auto* parameter = p->hostParameter(plugin::kGainId);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(db));
    }
    // Press and release at one point with no drag between them, which the bar takes as a click.
    void click(juce::Point<float> at)
    {
        bar->mouseDown(mouseAt(*bar, at.x, at.y));
        bar->mouseUp(mouseAt(*bar, at.x, at.y));
    }
    // Runs the calls posted to the message thread (the gain field's deletion, menu results).
    static void settle()
    {
        // The argument makes the call return false on an empty queue instead of waiting, which
        // ends the loop; messages posted by the ones being run are run too.
        while (juce::dispatchNextMessageOnSystemQueue(true)) {}
    }
};

// Counts what the host would be told. It removes itself from the parameter when destroyed, so it
// must be declared after the Bar whose processor owns that parameter.
struct TopBarGestures : juce::AudioProcessorParameter::Listener {
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;

    explicit TopBarGestures(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~TopBarGestures() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    // A gesture is a begin and end pair around the changes; counting the two apart shows one left
    // open or opened twice.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
};

TEST(TopBar, StartsFromTheGainParameter)
{
    Bar b;
    EXPECT_EQ(b.bar->getName(), juce::String("TopBar"));
    EXPECT_FLOAT_EQ(b.bar->gainDb, b.gain());
    b.setGain(7.5f);
    // No message is pumped between the two lines, so the bar must take the new gain within the
    // parameter's notification.
    EXPECT_FLOAT_EQ(b.bar->gainDb, 7.5f);
    EXPECT_FLOAT_EQ(b.bar->meterDb[0], -100.0f);
    EXPECT_FLOAT_EQ(b.bar->meterDb[1], -100.0f);
    EXPECT_TRUE(b.bar->stereo);
    EXPECT_FALSE(b.bar->clipLit || b.bar->dragging || b.bar->editing || b.bar->storedShown);
}

TEST(TopBar, Zones)
{
    // One width on each side of the compact layout: the slider is there at 1280 and empty at 1100,
    // while the other zones must answer alike at both.
    for (const float width : {1280.0f, 1100.0f}) {
        Bar b(width);
        const auto& l = b.bar->layout;
        const auto centre = [](juce::Rectangle<float> r) { return r.getCentre(); };
        struct Case {
            juce::Point<float> at;
            Zone zone;
            const char* what;
        };
        // Points are derived from the layout, so they hold at both widths. The edge cases sit
        // close to their limits: 3.5 px outside the clip light is still inside its 4 px margin,
        // and the circuit's chevron room takes 23 px past its right edge but not 25.
        const Case cases[] = {
            {centre(l.menu), Zone::menu, "menu"},
            {centre(l.logo), Zone::about, "logo"},
            {centre(l.title), Zone::about, "title"},
            {centre(l.maker), Zone::about, "maker"},
            {{l.logo.getRight() + 4.0f, l.logo.getCentreY()}, Zone::about, "between logo and title"},
            {centre(l.clip), Zone::clip, "clip"},
            {l.clip.getTopLeft() - juce::Point<float>(3.5f, 3.5f), Zone::clip, "clip grown by 4"},
            {{l.memories.getX() + 16.0f, l.memories.getCentreY()}, Zone::memoryA, "A"},
            {{l.memories.getX() + 46.0f, l.memories.getCentreY()}, Zone::memoryB, "B"},
            {{l.memories.getX() + 31.0f, l.memories.getCentreY()}, Zone::none, "between A and B"},
            {centre(l.compensate), Zone::compensate, "compensate"},
            {centre(l.stored), Zone::snapshots, "snapshots"},
            {centre(l.gainValue), Zone::value, "value"},
            {centre(l.preset), Zone::preset, "preset"},
            {centre(l.schematic), Zone::circuit, "circuit"},
            {{l.schematic.getRight() + 23.0f, l.schematic.getCentreY()}, Zone::circuit, "chevron room"},
            {{l.schematic.getRight() + 25.0f, l.schematic.getCentreY()}, Zone::none, "beyond it"},
            {{l.menu.getRight(), l.menu.getCentreY()}, Zone::none, "right edge is outside"},
            {{5.0f, 48.0f}, Zone::none, "empty corner"},
        };
        for (const auto& c : cases) EXPECT_EQ(b.bar->hitAt(c.at), c.zone) << c.what << " at width " << width;
        if (l.compact)
            EXPECT_TRUE(l.gainSlider.isEmpty());
        else
            EXPECT_EQ(b.bar->hitAt(centre(l.gainSlider)), Zone::slider);
    }

    // A compact bar never hits its slider, even one that a stale layout still holds.
    Bar b(1100.0f);
    // The point tested is the centre of this rectangle, so only the layout's compact state can
    // keep it from being the slider.
    b.bar->layout.gainSlider = {600.0f, 16.0f, 80.0f, 20.0f};
    EXPECT_NE(b.bar->hitAt({640.0f, 26.0f}), Zone::slider);
}

TEST(TopBar, TheGainDragsAtTheResolutionOfAGainControl)
{
    struct Case {
        float start;
        int dx, dy;
        bool compact, fine;
        float expected;
    };
    // The slider gives 0.2 dB per pixel of dx: 14.54 - 46 x 0.2 = 5.34. The compact value gives
    // 0.1 dB per pixel of dx - dy: 10 - (-10) = 20 px, so 1 + 2 = 3. Fine dragging divides either
    // by ten. Results are held to -24 and 48, so 47 + 20 ends at 48.
    const Case cases[] = {
        {14.54f, -46, 0, false, false, 5.34f},  // a 46-px drag moved it 31.75 dB
        {14.54f, -10, 0, false, false, 12.54f},  {0.0f, 1, 0, false, false, 0.2f},
        {0.0f, 1, 0, false, true, 0.02f},        {0.0f, 10, -40, false, false, 2.0f},   // along the slider only
        {1.0f, 10, -10, true, false, 3.0f},                                             // the compact value both ways
        {1.0f, 10, -10, true, true, 1.2f},       {47.0f, 100, 0, false, false, 48.0f},  // the range's ends hold
        {-23.0f, -100, 0, false, false, -24.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::draggedGainDb(c.start, c.dx, c.dy, c.compact, c.fine), c.expected, 1e-4f)
            << c.start << " " << c.dx << " " << c.dy << " compact " << c.compact << " fine " << c.fine;
}

TEST(TopBar, ThePressOnTheSliderKeepsTheGainAndTheDragMovesItFromThere)
{
    Bar b;
    b.setGain(14.54f);
    // Rectangles placed by hand, so the fixed coordinates below hit the slider (600 to 712) and
    // the value (722 to 798) whatever the computed layout.
    b.bar->layout.gainSlider = {600.0f, 16.0f, 112.0f, 20.0f};
    b.bar->layout.gainValue = {722.0f, 12.0f, 76.0f, 28.0f};
    TopBarGestures count(*b.p->hostParameter(plugin::kGainId));

    b.bar->mouseDown(mouseAt(*b.bar, 604.0f, 26.0f));  // the slider's left end
    EXPECT_TRUE(b.bar->dragging);
    EXPECT_NEAR(b.gain(), 14.54f, 0.005f) << "a press does not jump to where it is";
    // 10 px to the right give 10 x 0.2 = 2 dB; the 26 px upwards count for nothing on the slider.
    b.bar->mouseDrag(mouseAt(*b.bar, 614.0f, 0.0f, 604.0f, 26.0f));
    EXPECT_NEAR(b.gain(), 16.54f, 0.005f);
    // Shift is taken up in mid-drag, and the gain is worked out from the press, not from the last
    // position: 14.54 + 10 x 0.02 = 14.74, where adding to 16.54 would give 16.74.
    b.bar->mouseDrag(mouseAt(*b.bar, 614.0f, 26.0f, 604.0f, 26.0f, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(b.gain(), 14.74f, 0.005f);
    b.bar->mouseUp(mouseAt(*b.bar, 614.0f, 26.0f, 604.0f, 26.0f));
    EXPECT_FALSE(b.bar->dragging);
    // The press, two moves and release make a single gesture, so a host can record them as one
    // change.
    EXPECT_EQ(count.begins, 1);
    EXPECT_EQ(count.ends, 1);

    // The value box of a wide bar takes no drag.
    const float before = b.gain();
    b.bar->mouseDown(mouseAt(*b.bar, 730.0f, 26.0f));
    EXPECT_FALSE(b.bar->dragging);
    b.bar->mouseDrag(mouseAt(*b.bar, 780.0f, 26.0f, 730.0f, 26.0f));
    b.bar->mouseUp(mouseAt(*b.bar, 780.0f, 26.0f, 730.0f, 26.0f));
    EXPECT_FLOAT_EQ(b.gain(), before);
}

TEST(TopBar, CompactValueDragsTheGain)
{
    struct Case {
        float dx;
        float dy;
        bool shift;
        float change;
    };
    const Case cases[] = {
        {10.0f, -10.0f, false, 2.0f},  // right and up both raise, 1 dB per 10 px
        {10.0f, -10.0f, true, 0.2f},
        {0.0f, 30.0f, false, -3.0f},
        {-10.0f, 10.0f, false, -2.0f},
    };
    // A new bar for each case, so every drag starts from 1 dB with no state left by the one
    // before.
    for (const auto& c : cases) {
        Bar b(1100.0f);
        b.setGain(1.0f);
        const auto at = b.bar->layout.gainValue.getCentre();
        b.bar->mouseDown(mouseAt(*b.bar, at.x, at.y));
        EXPECT_TRUE(b.bar->dragging);
        b.bar->mouseDrag(
            mouseAt(*b.bar, at.x + c.dx, at.y + c.dy, at.x, at.y, c.shift ? juce::ModifierKeys::shiftModifier : 0));
        // The release carries no shift even in the fine case, so it must not work the gain out
        // again: 20 px without shift would give 3 dB in place of 1.2.
        b.bar->mouseUp(mouseAt(*b.bar, at.x + c.dx, at.y + c.dy, at.x, at.y));
        EXPECT_NEAR(b.gain(), 1.0f + c.change, 0.006f) << c.dx << " " << c.dy << " " << c.shift;
    }
}

TEST(TopBar, TypedGain)
{
    struct Case {
        const char* typed;
        float expected;
    };
    // The first text is split in two literals because a hexadecimal escape takes in every hex
    // digit after it: the 3 would otherwise join the \x92. Numbers beyond the range are held to
    // its ends, so 100 gives 48 and -80 gives -24.
    const Case cases[] = {
        {"\xe2\x88\x92"
         "3,5",
         -3.5f},  // minus sign U+2212 and a decimal comma
        {"12.25", 12.25f},
        {"+6 dB", 6.0f},
        {"100", 48.0f},
        {"-80", -24.0f},
        {"abc", 2.0f},  // no digit: left alone
        {"", 2.0f},
    };
    for (const auto& c : cases) {
        Bar b(1100.0f);
        b.setGain(2.0f);
        const auto at = b.bar->layout.gainValue.getCentre();
        b.bar->mouseDoubleClick(mouseAt(*b.bar, at.x, at.y));
        ASSERT_NE(b.bar->gainEditor, nullptr);
        EXPECT_TRUE(b.bar->editing);
        // The field opens on the current gain with two decimals and the decimal comma of the
        // French set in Bar.
        EXPECT_EQ(b.bar->gainEditor->getText(), juce::String("2,00"));
        b.bar->gainEditor->setText(juce::String::fromUTF8(c.typed));
        b.bar->gainEditor->onReturnKey();
        // Editing ends at once, but the field itself is still there: its deletion is posted, since
        // the callback running belongs to the field and must not destroy it under itself.
        EXPECT_FALSE(b.bar->editing);
        EXPECT_NEAR(b.gain(), c.expected, 0.005f) << c.typed;
        Bar::settle();
        EXPECT_EQ(b.bar->gainEditor, nullptr) << c.typed;
    }

    // Escape closes without a change; Return then a loss of focus commits once.
    Bar b;
    b.setGain(2.0f);
    const auto at = b.bar->layout.gainValue.getCentre();
    b.bar->mouseDoubleClick(mouseAt(*b.bar, at.x, at.y));  // the wide bar's value opens it too
    ASSERT_NE(b.bar->gainEditor, nullptr);
    b.bar->gainEditor->setText("9");
    b.bar->gainEditor->onEscapeKey();
    EXPECT_FLOAT_EQ(b.gain(), 2.0f);
    Bar::settle();
    EXPECT_EQ(b.bar->gainEditor, nullptr);

    TopBarGestures count(*b.p->hostParameter(plugin::kGainId));
    b.bar->editGain();
    b.bar->gainEditor->setText("5");
    b.bar->gainEditor->onReturnKey();
    // The field outlives Return until the queue is pumped, so it can still lose its focus. The bar
    // must ignore that, or 7 would replace 5 and open a second gesture.
    b.bar->gainEditor->setText("7");
    b.bar->gainEditor->onFocusLost();
    EXPECT_NEAR(b.gain(), 5.0f, 0.005f);
    EXPECT_EQ(count.begins, 1);

    // A field opened again before the first one's posted deletion runs is not the one deleted.
    b.bar->editGain();
    b.bar->gainEditor->onEscapeKey();
    b.bar->editGain();
    // Runs the deletion posted by the first Escape. It has to tell the old field from the one now
    // open, or the user would lose the field being typed in.
    Bar::settle();
    ASSERT_NE(b.bar->gainEditor, nullptr);
    EXPECT_TRUE(b.bar->editing);
    b.bar->gainEditor->onEscapeKey();
    Bar::settle();
    EXPECT_EQ(b.bar->gainEditor, nullptr);

    // A double click elsewhere opens nothing.
    b.bar->mouseDoubleClick(mouseAt(*b.bar, b.bar->layout.compensate.getCentreX(), 20.0f));
    EXPECT_EQ(b.bar->gainEditor, nullptr);
}

TEST(TopBar, ClickActions)
{
    Bar b;
    const auto& l = b.bar->layout;
    int filled = 0, snapshots = 0, about = 0;
    b.bar->onFillMainMenu = [&](juce::PopupMenu& menu) {
        ++filled;
        menu.addItem(1, "x");
    };
    b.bar->onToggleSnapshots = [&] { ++snapshots; };
    b.bar->onAbout = [&] { ++about; };

    // Compensate: the kit's compensation gain for the positions the host holds.
    b.setGain(10.0f);
    b.click(l.compensate.getCentre());
    const float expected = float(qrn::compensationGainDb(*b.p->currentDescription(), b.p->setupWithParameters()));
    // The compensation can fall outside what the parameter holds, so the expected value is limited
    // to the same -24 to 48 dB.
    EXPECT_NEAR(b.gain(), juce::jlimit(-24.0f, 48.0f, expected), 0.006f);

    b.click({l.memories.getX() + 46.0f, l.memories.getCentreY()});
    EXPECT_EQ(b.p->liveMemory(), 1);
    b.click({l.memories.getX() + 16.0f, l.memories.getCentreY()});
    EXPECT_EQ(b.p->liveMemory(), 0);

    // Full-scale samples raise the processor's clip flag. The bar's light is a state of its own,
    // lit by hand here, and one click must clear both.
    qrn_test::playBypassed(*b.p, 1.0f, 1.0f);
    ASSERT_TRUE(b.p->clipped());
    b.bar->clipLit = true;
    b.click(l.clip.getCentre());
    EXPECT_FALSE(b.p->clipped());
    EXPECT_FALSE(b.bar->clipLit);

    b.click(l.stored.getCentre());
    b.click(l.logo.getCentre());
    b.click(l.title.getCentre());
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(about, 2);

    b.click(l.menu.getCentre());
    EXPECT_EQ(filled, 1);

    // A press dragged off a button and released does nothing, on the button or off it.
    const auto on = l.stored.getCentre();
    b.bar->mouseDown(mouseAt(*b.bar, on.x, on.y));
    // The event carries the press point as well, 8 px to the left, so the bar can tell this
    // release from a click.
    b.bar->mouseUp(mouseAt(*b.bar, on.x + 8.0f, on.y, on.x, on.y));
    EXPECT_EQ(snapshots, 1);

    // Empty callbacks are skipped.
    b.bar->onToggleSnapshots = nullptr;
    b.bar->onAbout = nullptr;
    b.bar->onFillMainMenu = nullptr;
    // These clicks have no expectation of their own: getting through them with the callbacks empty
    // is the check.
    b.click(l.stored.getCentre());
    b.click(l.logo.getCentre());
    b.click(l.menu.getCentre());
}

TEST(TopBar, MenuResultsGoWhereTheyBelongWhileTheBarLives)
{
    Bar b;
    std::vector<int> results;
    b.bar->onMainMenuResult = [&](int id) { results.push_back(id); };
    // The handlers are taken without showing a menu and called directly with the id a menu would
    // return, 0 being a menu closed without a choice.
    const auto mainMenu = b.bar->menuResult(Zone::menu);
    const auto circuitMenu = b.bar->menuResult(Zone::circuit);
    const auto presetMenu = b.bar->menuResult(Zone::preset);

    mainMenu(0);  // dismissed
    mainMenu(1004);
    EXPECT_EQ(results, std::vector<int>{1004});
    presetMenu(0);
    circuitMenu(0);
    EXPECT_EQ(b.p->currentDescription(), b.p->descriptionList()[0]);
    // Item 4 is the preset with a 600 ohm source.
    presetMenu(4);
    EXPECT_DOUBLE_EQ(b.p->currentSetup().source, 600.0);
    // Item ids start at 1 because 0 means dismissed, so id 2 is index 1 of the list.
    circuitMenu(2);
    EXPECT_EQ(b.p->currentDescription(), b.p->descriptionList()[1]);

    // The answer of a menu that outlived its bar (and its editor) is dropped.
    const double source = b.p->currentSetup().source;  // the second circuit's own
    // The processor stays alive without its editor, so the checks below can show that late answers
    // change nothing in it.
    b.editor.reset();
    b.bar = nullptr;
    mainMenu(1001);
    circuitMenu(1);
    presetMenu(3);
    EXPECT_EQ(results, std::vector<int>{1004});
    EXPECT_EQ(b.p->currentDescription(), b.p->descriptionList()[1]);
    EXPECT_DOUBLE_EQ(b.p->currentSetup().source, source);
    // Preset 3 would set the source to 100. Were that already the circuit's own value, the check
    // above would pass even if the late answer had gone through.
    EXPECT_NE(source, 100.0);
}

juce::Array<juce::PopupMenu::Item> itemsOf(const juce::PopupMenu& menu)
{
    // Items are copied out, so the list stays valid after a temporary menu passed in is gone. The
    // iterator does not enter submenus.
    juce::Array<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) items.add(it.getItem());
    return items;
}

TEST(TopBar, CircuitMenu)
{
    Bar b;
    const auto items = itemsOf(b.bar->schematicMenu());
    // A header and seven circuits; the header takes index 0, so each circuit's index equals its
    // item id.
    ASSERT_EQ(items.size(), 8);
    EXPECT_TRUE(items[0].isSectionHeader);
    EXPECT_EQ(items[0].text, ui::Strings::get().lookup("top.schematicMenu"));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(items[i].itemID, i);
        EXPECT_EQ(items[i].text, juce::String::fromUTF8(b.p->descriptionList()[std::size_t(i - 1)]->name.c_str()));
        EXPECT_TRUE(items[i].isEnabled);
        EXPECT_EQ(items[i].isTicked, i == 1) << i;
    }

    // Another circuit without a gain of its own: its compensation gain.
    b.bar->schematicChosen(3);
    EXPECT_EQ(b.p->currentDescription(), b.p->descriptionList()[2]);
    EXPECT_NEAR(b.gain(), qrn::compensationGainDb(*b.p->currentDescription(), b.p->setupWithParameters()), 0.006);
    // The menu is built anew on each call, so its tick follows the current circuit.
    EXPECT_TRUE(itemsOf(b.bar->schematicMenu())[3].isTicked);

    // The current circuit again, or an id out of range: nothing, the gain left alone.
    b.setGain(5.0f);
    // 3 is already current, and 0 and 8 lie just outside the ids 1 to 7. The gain of 5 dB would be
    // lost if any of them applied the compensation again.
    b.bar->schematicChosen(3);
    b.bar->schematicChosen(0);
    b.bar->schematicChosen(8);
    EXPECT_EQ(b.p->currentDescription(), b.p->descriptionList()[2]);
    EXPECT_FLOAT_EQ(b.gain(), 5.0f);
}

TEST(TopBar, CircuitWithItsOwnGain)
{
    std::string json = qrn_test::kBenchJson;
    const std::string header = R"("id": "banc", "name": "Banc", )";
    // Gives the copy its own id and name and adds the gain. If the bench text no longer held this
    // header, find would return npos and replace would throw, so the test cannot go on with an
    // unchanged circuit.
    json.replace(json.find(header), header.size(), R"("id": "banc2", "name": "Banc 2", "gain": 6.5, )");
    auto read = qrn::loadSchematic(json);
    ASSERT_TRUE(read.ok) << read.error;
    auto own = std::make_shared<const qrn::Schematic>(std::move(read.schematic));
    ASSERT_TRUE(own->hasGain);
    // The list holds just these two circuits, so item 2 is the one with a gain.
    Bar b(1280.0f, std::make_unique<QuarnelProcessor>(qrn::DescriptionList{qrn_test::bench(), own}));
    b.setGain(-3.0f);
    b.bar->schematicChosen(2);
    EXPECT_EQ(b.p->currentDescription(), own);
    EXPECT_NEAR(b.gain(), 6.5f, 0.005f);
}

TEST(TopBar, SourceAndLoadMenu)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double source;
        double load;
        int ticked;
        const char* what;
    };
    // 10000.005 is 0.005 ohm off the preset and still ticks it; 10000.02 is 0.02 off and does not.
    // The ideal load needs more than a difference check, as infinity minus infinity is not a
    // number. 0 means no item is ticked.
    const Case cases[] = {
        {0.0, 1e6, 1, "the kit's defaults"},
        {0.0, inf, 2, "ideal"},
        {100.0, 10000.005, 3, "modern line within 0.01 ohm"},
        {100.0, 10000.02, 0, "modern line beyond it"},
        {600.0, 600.0, 4, "vintage"},
        {100.0, 1e6, 5, "instrument"},
        {50.0, 1e6, 0, "no preset"},
    };
    for (const auto& c : cases) {
        Bar b;
        b.p->setSourceLoad(c.source, c.load);
        const auto items = itemsOf(b.bar->presetMenu());
        ASSERT_EQ(items.size(), 8) << c.what;  // header, five presets, separator, custom entry
        EXPECT_TRUE(items[0].isSectionHeader);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(items[i].itemID, i);
            EXPECT_EQ(items[i].isTicked, i == c.ticked) << c.what << " item " << i;
        }
        EXPECT_TRUE(items[6].isSeparator);
        EXPECT_EQ(items[7].itemID, 100);
        // The custom entry stays unticked even when the values match no preset.
        EXPECT_FALSE(items[7].isTicked);
    }

    Bar b;
    const auto items = itemsOf(b.bar->presetMenu());
    EXPECT_EQ(items[3].text, juce::String::fromUTF8("Ligne moderne    100 \xce\xa9 \xc2\xb7 10 k\xce\xa9"))
        << items[3].text;

    b.bar->presetChosen(3);
    EXPECT_DOUBLE_EQ(b.p->currentSetup().source, 100.0);
    EXPECT_DOUBLE_EQ(b.p->currentSetup().load, 10000.0);
    // Choosing a preset is an edit of the circuit, so it can be undone.
    EXPECT_TRUE(b.p->canUndo());
    b.bar->presetChosen(2);
    EXPECT_TRUE(std::isinf(b.p->currentSetup().load));

    juce::Rectangle<float> custom;
    b.bar->onCustomSourceLoad = [&](juce::Rectangle<float> r) { custom = r; };
    const int counter = b.p->editCount();
    // The custom entry changes no values; it only hands the preset's rectangle to the callback.
    // The edit count checked at the end covers this choice and the two unknown ids after it.
    b.bar->presetChosen(100);
    EXPECT_EQ(custom, b.bar->layout.preset);
    b.bar->presetChosen(6);
    b.bar->presetChosen(-1);
    EXPECT_EQ(b.p->editCount(), counter);
}

TEST(TopBar, PaintedBar)
{
    Bar b;
    const juce::File svg(juce::String(QRN_SOURCE_DIR) + "/resources/orvell-logo.svg");
    b.bar->logo = juce::Drawable::createFromImageFile(svg);
    // Loading gives null when the file is missing or unreadable; stopping here keeps the next line
    // from using it.
    ASSERT_NE(b.bar->logo, nullptr);
    b.bar->logo->replaceColour(juce::Colours::black, juce::Colours::white);
    // Levels, clip light and stored mark are set by hand, as no sound is played; the picture is
    // for looking at and its pixels are not checked.
    b.bar->meterDb[0] = -12.0f;
    b.bar->meterDb[1] = -59.9f;
    b.bar->clipLit = true;
    b.bar->storedShown = true;
    b.setGain(3.5f);
    b.p->setSourceLoad(100.0, 10000.0);
    qrn_test::render(*b.bar, "top_bar_wide");

    // The compact picture takes the other branches: mono meter, second memory, negative gain, and
    // a source and load that match no preset.
    Bar compact(1100.0f);
    compact.bar->stereo = false;
    compact.bar->meterDb[0] = -6.0f;
    compact.p->selectMemory(1);
    compact.setGain(-3.5f);
    compact.p->setSourceLoad(50.0, 1e6);
    qrn_test::render(*compact.bar, "top_bar_compact");

    Bar custom(1400.0f);
    custom.p->setSourceLoad(50.0, 1e6);
    const auto image = qrn_test::render(*custom.bar, "top_bar_custom");
    // The image is as wide as the layout asked for, so the bar was painted at its own width and
    // not at its editor's.
    EXPECT_EQ(image.getWidth(), 1400);
}

}  // namespace
