// The front panel's views over a real processor (the kit), wired as the editor wires them: knobs
// that move their host parameters inside change gestures, switch cells that set the switch (and
// its linked partner), link buttons that link and unlink, and the panel painted for a look.

#include "tests/plugin/processor_fixture.h"
#include "tests/ui/view_events.h"

#include <functional>
#include <map>

#include "core/setup.h"
#include "plugin/editor.h"
#include "plugin/parameters.h"
#include "ui/facade.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/strings.h"

namespace {

using qrn_test::mouseAt;

// Counts the change gestures and value changes one host parameter reports.
struct GestureCount : juce::AudioProcessorParameter::Listener {
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;

    explicit GestureCount(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~GestureCount() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
};

// An editor on fresh settings, whose wiring of the panel's calls the views here are given.
std::unique_ptr<QuarnelEditor> editorOn(QuarnelProcessor& p)
{
    ui::Prefs::file().deleteFile();
    ui::Strings::get().setLanguage("fr");
    return std::make_unique<QuarnelEditor>(p);
}

struct Panel {
    std::unique_ptr<QuarnelProcessor> p = qrn_test::kitProcessor();
    std::unique_ptr<QuarnelEditor> editor = editorOn(*p);
    std::shared_ptr<const qrn::Schematic> kit = p->currentDescription();
    std::vector<ui::FacadeSection> sections = ui::facadeSections(*kit, p->currentSetup());
    std::vector<std::unique_ptr<ui::SectionView>> views;
    juce::Component content;
    ui::LayoutResult layout;

    Panel()
    {
        for (const auto& section : sections)
            views.push_back(std::make_unique<ui::SectionView>(editor->panelCalls, *kit, section));
        ui::LayoutInput input;
        input.sections = sections;
        input.width = 1280.0f;
        layout = ui::computeLayout(input);
        content.setBounds(0, 0, 1280, int(layout.controlsHeight) + 80);
        for (std::size_t i = 0; i < views.size(); ++i) {
            content.addAndMakeVisible(*views[i]);
            views[i]->place(layout.sections[i]);
        }
    }
    ~Panel()
    {
        views.clear();
        editor.reset();
        ui::Prefs::file().deleteFile();
    }

    juce::RangedAudioParameter& parameter(const juce::String& id) { return *p->hostParameter(id); }
    float value(const juce::String& id) { return parameter(id).convertFrom0to1(parameter(id).getValue()); }
    void set(const juce::String& id, float v) { parameter(id).setValueNotifyingHost(parameter(id).convertTo0to1(v)); }

    ui::Knob& knob(int slot)
    {
        for (auto& view : views)
            for (auto* k : view->knobs)
                if (k->slot == slot)
                    return *k;
        throw std::runtime_error("no knob");
    }
    ui::FreqColumn& column(int slot)
    {
        for (auto& view : views)
            for (auto* c : view->columns)
                if (c->switchIndex == slot)
                    return *c;
        throw std::runtime_error("no column");
    }
    // A press and release in the middle of a column's cell.
    void clickCell(ui::FreqColumn& c, int position)
    {
        const auto at = c.cellOf(position).getCentre();
        c.mouseDown(mouseAt(c, at.x, at.y));
        c.mouseUp(mouseAt(c, at.x, at.y));
    }
};

TEST(ControlPanel, SectionViewsHoldTheKitsControls)
{
    Panel panel;
    ASSERT_EQ(panel.views.size(), 3u);
    EXPECT_EQ(panel.views[0]->title, juce::String("AIGU"));
    EXPECT_EQ(panel.views[1]->title, juce::String::fromUTF8("M\u00c9DIUM"));
    const auto& low = *panel.views[2];
    EXPECT_EQ(low.title, juce::String("GRAVE"));
    EXPECT_EQ(low.knobs.size(), 2u);
    ASSERT_EQ(low.columns.size(), 2u);
    ASSERT_EQ(low.linkButtons.size(), 1u);
    EXPECT_EQ(low.linkPairs[0].first, low.columns[0]);
    EXPECT_EQ(low.linkPairs[0].second, low.columns[1]);
    EXPECT_EQ(low.children.size(), 5u);
    // Items in the section's order: BOOST, FREQ BOOST, FREQ CUT, CUT.
    ASSERT_EQ(low.items.size(), 4u);
    EXPECT_EQ(low.items[0], low.knobs[0]);
    EXPECT_EQ(low.items[1], low.columns[0]);
    EXPECT_EQ(low.items[2], low.columns[1]);
    EXPECT_EQ(low.items[3], low.knobs[1]);
    EXPECT_TRUE(panel.views[0]->linkButtons.empty());

    const auto& boost = *low.knobs[0];
    EXPECT_EQ(boost.label, juce::String("BOOST"));
    EXPECT_EQ(boost.scaleLow, juce::String("0"));
    EXPECT_EQ(boost.scaleHigh, juce::String("max"));
    EXPECT_EQ(boost.slot, 3);
    EXPECT_EQ(panel.column(2).label, juce::String("FREQ BOOST"));
    // The section view lets its children take the clicks.
    bool self = true, children = false;
    low.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST(ControlPanel, KnobGesturesReachTheParameter)
{
    struct Case {
        float start;
        int dx;
        int dy;
        bool shift;
        float expected;
        const char* what;
    };
    const Case cases[] = {
        {0.2f, 110, 0, false, 0.7f, "110 px right moves by 0.5"},
        {0.2f, 110, 0, true, 0.25f, "with shift by 0.05"},
        {0.2f, 0, -22, false, 0.3f, "up raises"},
        {0.5f, 0, 44, false, 0.3f, "down lowers"},
        {0.5f, 300, 0, false, 1.0f, "clamped at 1"},
        {0.5f, -300, 0, false, 0.0f, "clamped at 0"},
    };
    for (const auto& c : cases) {
        Panel panel;
        panel.set("knob1", c.start);
        auto& knob = panel.knob(0);
        EXPECT_FLOAT_EQ(knob.value, c.start) << c.what;
        GestureCount count(panel.parameter("knob1"));
        knob.mouseDown(mouseAt(knob, 50, 150));
        knob.mouseDrag(mouseAt(knob, 50.0f + float(c.dx), 150.0f + float(c.dy), 50, 150,
                               c.shift ? juce::ModifierKeys::shiftModifier : 0));
        EXPECT_TRUE(knob.dragging) << c.what;
        knob.mouseUp(mouseAt(knob, 50.0f + float(c.dx), 150.0f + float(c.dy), 50, 150));
        EXPECT_NEAR(panel.value("knob1"), c.expected, 1e-4) << c.what;
        EXPECT_NEAR(knob.value, c.expected, 1e-4) << c.what;
        EXPECT_EQ(count.begins, 1) << c.what;
        EXPECT_EQ(count.ends, 1) << c.what;
        EXPECT_FALSE(knob.dragging) << c.what;
    }

    // A diagonal drag that cancels out sends nothing inside its gesture.
    Panel panel;
    panel.set("knob1", 0.4f);
    auto& knob = panel.knob(0);
    GestureCount count(panel.parameter("knob1"));
    knob.mouseDown(mouseAt(knob, 50, 150));
    knob.mouseDrag(mouseAt(knob, 60, 160, 50, 150));
    knob.mouseUp(mouseAt(knob, 60, 160, 50, 150));
    EXPECT_EQ(count.changes, 0);
    EXPECT_NEAR(panel.value("knob1"), 0.4f, 1e-4);
}

TEST(ControlPanel, KnobDoubleClickAndWheel)
{
    Panel panel;
    auto& knob = panel.knob(0);  // LEVEL of Aigu, default 0.5
    panel.set("knob1", 0.9f);
    {
        GestureCount count(panel.parameter("knob1"));
        knob.mouseDoubleClick(mouseAt(knob, 50, 150));
        EXPECT_NEAR(panel.value("knob1"), knob.defaultValue, 1e-4);
        EXPECT_FLOAT_EQ(knob.defaultValue, 0.5f);
        EXPECT_EQ(count.begins, 1);
        EXPECT_EQ(count.ends, 1);
    }

    struct Case {
        float start;
        float deltaY;
        bool shift;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.1f, false, 0.52f},  {0.5f, -0.1f, false, 0.48f},
        {0.5f, 0.1f, true, 0.502f},  {0.99f, 1.0f, false, 1.0f},
        {0.01f, -1.0f, false, 0.0f}, {0.5f, 0.0f, false, 0.5f},  // a horizontal wheel leaves the knob alone
    };
    for (const auto& c : cases) {
        panel.set("knob1", c.start);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        GestureCount count(panel.parameter("knob1"));
        knob.mouseWheelMove(mouseAt(knob, 50, 150, 50, 150, c.shift ? juce::ModifierKeys::shiftModifier : 0), wheel);
        EXPECT_NEAR(panel.value("knob1"), c.expected, 1e-4) << c.start << " " << c.deltaY;
        EXPECT_EQ(count.begins, c.deltaY != 0.0f && c.expected != c.start ? 1 : 0);
    }

    // Whoever moves the parameter, the knob shows it.
    panel.set("knob1", 0.123f);
    EXPECT_NEAR(knob.value, 0.123f, 1e-4);
}

TEST(ControlPanel, CellClickSetsTheSwitchAndItsLinkedPartner)
{
    Panel panel;
    ASSERT_TRUE(panel.p->currentSetup().links.at(0));  // FREQ BOOST leads FREQ CUT
    auto& follower = panel.column(3);
    const int target = follower.positions.front() == 1 ? 1 : follower.positions.front();
    ASSERT_NE(int(std::lround(panel.value("switch3"))), target);
    const int counter = panel.p->editCount();

    panel.clickCell(follower, target);
    EXPECT_EQ(std::lround(panel.value("switch4")), target);
    EXPECT_EQ(std::lround(panel.value("switch3")), target);
    EXPECT_EQ(panel.p->view().lastSwitch(3), target);
    EXPECT_EQ(panel.p->view().lastSwitch(2), target);

    // The current position again: the parameter is already there, the host sees nothing.
    {
        GestureCount count(panel.parameter("switch4"));
        panel.clickCell(follower, target);
        EXPECT_EQ(count.begins, 0);
        EXPECT_EQ(count.changes, 0);
    }

    // A click beside every cell does nothing.
    follower.mouseDown(mouseAt(follower, 2, 2));
    EXPECT_EQ(std::lround(panel.value("switch4")), target);

    // Clicks move host parameters only: no edit, nothing to undo.
    EXPECT_EQ(panel.p->editCount(), counter);
    EXPECT_FALSE(panel.p->canUndo());

    // Unlinked, the switches move apart.
    panel.p->setLinked(0, false);
    ASSERT_FALSE(panel.p->currentSetup().links.at(0));
    auto& leader = panel.column(2);
    const int other = leader.positions.back();
    panel.clickCell(leader, other);
    EXPECT_EQ(std::lround(panel.value("switch3")), other);
    EXPECT_EQ(std::lround(panel.value("switch4")), target);
    EXPECT_EQ(panel.p->view().lastSwitch(2), other);
    EXPECT_EQ(panel.p->view().lastSwitch(3), target);
}

TEST(ControlPanel, HoverFollowsTheCells)
{
    Panel panel;
    auto& c = panel.column(0);
    const auto cell = c.cellOf(c.positions.back());
    c.mouseMove(mouseAt(c, cell.getCentreX(), cell.getCentreY()));
    EXPECT_EQ(c.hover, c.positions.back());
    c.mouseMove(mouseAt(c, 1, 1));
    EXPECT_EQ(c.hover, -1);
    c.mouseMove(mouseAt(c, cell.getCentreX(), cell.getCentreY()));
    c.mouseExit(mouseAt(c, 500, 500));
    EXPECT_EQ(c.hover, -1);
    EXPECT_EQ(c.positionAt(cell.getCentre()), c.positions.back());
    EXPECT_EQ(c.positionAt({cell.getRight() + 1.0f, cell.getY()}), -1);
}

TEST(ControlPanel, LinkButtonTogglesTheLinkOnlyWhenReleasedOnIt)
{
    Panel panel;
    auto& button = *panel.views[2]->linkButtons[0];
    ASSERT_GT(button.getWidth(), 0);
    const int counter = panel.p->editCount();

    // Pressed on the button, released beside it: a change of mind.
    button.mouseUp(mouseAt(button, float(button.getWidth()) + 3.0f, 5.0f, 5.0f, 5.0f));
    button.mouseUp(mouseAt(button, 5.0f, -1.0f, 5.0f, 5.0f));
    EXPECT_TRUE(panel.p->currentSetup().links.at(0));
    EXPECT_EQ(panel.p->editCount(), counter);

    button.mouseUp(mouseAt(button, 5, 5));
    EXPECT_FALSE(panel.p->currentSetup().links.at(0));
    EXPECT_TRUE(panel.p->canUndo());

    // The button shows what the setup says, written by the editor's update; until then it asks
    // for the opposite of what it shows.
    button.linked = false;
    panel.set("switch3", 1.0f);
    panel.set("switch4", 3.0f);
    button.mouseUp(mouseAt(button, 5, 5));
    EXPECT_TRUE(panel.p->currentSetup().links.at(0));
    EXPECT_EQ(std::lround(panel.value("switch4")), 1);  // the follower takes the leader's position

    // A button whose link the description does not have does nothing.
    ui::LinkButton stray(7);
    stray.onLinkToggled = panel.editor->panelCalls.onLinkToggled;
    stray.setSize(52, 18);
    const int before = panel.p->editCount();
    stray.mouseUp(mouseAt(stray, 5, 5));
    EXPECT_EQ(panel.p->editCount(), before);
}

// The editor's link buttons show the link as the sound takes it: a setup saved before the link
// existed has no flag for it, and the link keeps the description's state (linked in the kit).
TEST(ControlPanel, TheEditorsLinkButtonShowsTheLinkAsTheSoundTakesIt)
{
    struct Case {
        const char* name;
        std::function<void(qrn::Setup&)> edit;
        bool shown;
    };
    const Case cases[] = {
        {"linked", [](qrn::Setup& s) { s.links.at(0) = true; }, true},
        {"unlinked", [](qrn::Setup& s) { s.links.at(0) = false; }, false},
        {"no flag: the description's default", [](qrn::Setup& s) { s.links.clear(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        ASSERT_TRUE(panel.kit->links.at(0).linked) << "the kit's link is linked by default";
        panel.p->editStructure([&](const qrn::Schematic&, qrn::Setup& s) {
            c.edit(s);
            return true;
        });
        panel.editor->updateNow();
        std::vector<bool> shown;
        for (const auto& view : panel.editor->view().sections)
            for (const auto* button : view->linkButtons) shown.push_back(button->linked);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.shown);
    }
}

TEST(ControlPanel, ColumnsOfAnyShapeIgnoreClicksOutsideTheirSlots)
{
    Panel panel;
    const auto& control = panel.kit->controls[std::size_t(panel.kit->switchControl(0))];
    ui::FacadeItem item{panel.kit->switchControl(0), true, 5, {1, 2, 3}, -1};
    ui::FreqColumn stray(control, item);
    stray.onPositionChosen = panel.editor->panelCalls.onPositionChosen;
    stray.setSize(72, 250);
    GestureCount count(panel.parameter("switch1"));
    panel.clickCell(stray, 1);
    EXPECT_EQ(count.changes, 0);
}

// Every caption of a description's front panel, laid out as the editor lays it, in content units
// (the zoom scales them all alike); none may come within 6 units of another on its line (the line
// boxes themselves keep room above and below the letters).
void expectNoCaptionsTouch(const ui::PanelCalls& calls, const qrn::Schematic& schematic, const std::string& what)
{
    const auto sections = ui::facadeSections(schematic, qrn::defaultSetup(schematic));
    ui::LayoutInput input;
    input.sections = sections;
    const auto layout = ui::computeLayout(input);
    std::vector<ui::Caption> all;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        ui::SectionView view(calls, schematic, sections[i]);
        view.place(layout.sections[i]);
        for (auto caption : view.captions()) {
            caption.box += view.getPosition().toFloat();
            all.push_back(caption);
        }
    }
    ASSERT_FALSE(all.empty()) << what;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].box.expanded(3.0f, 0.0f).intersects(all[j].box.expanded(3.0f, 0.0f)))
                << what << ": \"" << all[i].text << "\" at " << all[i].box.toString() << " touches \"" << all[j].text
                << "\" at " << all[j].box.toString();
}

TEST(ControlPanel, NoTwoCaptionsTouch)
{
    Panel panel;
    for (const auto& description : panel.p->descriptionList())
        expectNoCaptionsTouch(panel.editor->panelCalls, *description, description->name);

    // A description with long names and scale ends: they are set tighter or shortened, never run
    // into their neighbours'.
    auto longNames = *panel.kit;
    for (auto& control : longNames.controls) {
        control.label = "FRÉQUENCE " + control.label + " ÉTENDUE";
        for (auto& end : control.scale) end = "très " + end + " encore";
    }
    expectNoCaptionsTouch(panel.editor->panelCalls, longNames, "long names");
}

TEST(ControlPanel, PaintedPanel)
{
    Panel panel;
    // The worker's frequencies and the update's positions, as the editor would give them.
    for (auto& view : panel.views)
        for (auto* c : view->columns) {
            c->position = c->positions[c->positions.size() / 2];
            for (int p = 1; p <= int(c->positions.size()); ++p) c->frequencies.push_back(15.0 * std::pow(4.2, p));
        }
    panel.column(1).inactive = true;
    panel.column(1).setAlpha(0.38f);
    panel.knob(4).setAlpha(0.38f);
    panel.column(0).hover = 1;
    panel.set("knob1", 0.8f);
    const auto image = qrn_test::render(panel.content, "control_panel");
    EXPECT_EQ(image.getWidth(), 1280);

    ui::QuarnelLookAndFeel onB;
    onB.setMemory(1);
    panel.content.setLookAndFeel(&onB);
    qrn_test::render(panel.content, "control_panel_b");
    panel.content.setLookAndFeel(nullptr);
}

}  // namespace
