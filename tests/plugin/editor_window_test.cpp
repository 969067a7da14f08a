// The editor's window class applies each step of the window's state machine to the editor's
// component as the step says, in its order: the limits before the size is asked, the chosen size
// stored only where the step says so, a size the component did not take laid out as it is, and
// the window looked at again once the delay the step asks for has passed. A plain component stands
// in for the editor; the decisions themselves are the step's, tested as tables of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/editor_window.h"

namespace {

std::string text(juce::Point<int> size) { return std::to_string(size.x) + "x" + std::to_string(size.y); }

// The editor, as the window class sees it: a component whose sizes reach the class, and which may
// hold its size below one asked of it (as a host's wrapper holds the editor's window).
struct StandIn : juce::Component {
    void resized() override
    {
        log.push_back("resized " + text({getWidth(), getHeight()}));
        if (holdsAt && (getWidth() > holdsAt->x || getHeight() > holdsAt->y)) {
            setSize(std::min(getWidth(), holdsAt->x), std::min(getHeight(), holdsAt->y));
            return;
        }
        if (window != nullptr)
            window->sized(false, false);
    }
    std::vector<std::string> log;
    std::optional<juce::Point<int>> holdsAt;
    plugin::EditorWindow* window = nullptr;
};

struct Fixture {
    Fixture()
    {
        plugin::EditorWindow::Hooks hooks;
        hooks.layoutInput = [] { return ui::LayoutInput(); };
        hooks.askedZoom = [this] { return zoom; };
        hooks.setLimits = [this](const ui::WindowPlan& plan) {
            editor.log.push_back("limits " + text({plan.minWidth, plan.minHeight}));
        };
        hooks.limitsChanged = [this] { editor.log.push_back("limits told"); };
        hooks.store = [this](juce::Point<int> size) {
            editor.log.push_back("store " + text(size));
            ++stores;
        };
        hooks.layOut = [this](const ui::WindowPlan& shown) {
            editor.log.push_back("layout " + text({shown.width, shown.height}));
            laidOut = {shown.width, shown.height};
        };
        window = std::make_unique<plugin::EditorWindow>(editor, hooks);
        editor.window = window.get();
    }
    ~Fixture() { editor.window = nullptr; }

    // The event the class makes of `kind`, and what the step says of it from the state in force.
    ui::WindowEffects effectsOf(ui::WindowEvent::Kind kind, juce::Point<int> size) const
    {
        ui::WindowEvent e;
        e.kind = kind;
        e.size = size;
        e.zoom = zoom;
        e.screen = window->screenPlace();
        return ui::step(window->state(), e).effects;
    }

    StandIn editor;
    int zoom = 100;
    int stores = 0;
    juce::Point<int> laidOut;
    std::unique_ptr<plugin::EditorWindow> window;
};

TEST(EditorWindow, AStepsEffectsAreAppliedInTheirOrderTheLimitsBeforeTheSize)
{
    Fixture f;
    f.window->open({1280.0, 800.0}, 8);
    const auto& plan = f.window->state().inForce;
    const std::vector<std::string> expected{"limits " + text({plan.minWidth, plan.minHeight}), "resized 1280x800",
                                            "limits told", "layout 1280x800"};
    EXPECT_EQ(f.editor.log, expected);
    EXPECT_EQ(f.window->state().window, juce::Point<int>(1280, 800));
    EXPECT_EQ(f.stores, 0) << "the size opened at is the one stored already";
}

TEST(EditorWindow, ASizeTheComponentDidNotTakeIsLaidOutAsItIs)
{
    Fixture f;
    f.editor.holdsAt = juce::Point<int>(1100, 700);
    f.window->open({1280.0, 800.0}, 8);
    EXPECT_EQ(juce::Point<int>(f.editor.getWidth(), f.editor.getHeight()), juce::Point<int>(1100, 700));
    EXPECT_EQ(f.window->state().window, juce::Point<int>(1100, 700)) << "the state keeps the size asked";
    EXPECT_EQ(f.laidOut, juce::Point<int>(1100, 700)) << "the views were laid out for a size the window does not have";
    EXPECT_EQ(f.editor.log.back(), "layout 1100x700");
}

TEST(EditorWindow, TheChosenSizeIsStoredOnlyWhereTheStepSaysSo)
{
    Fixture f;
    f.window->open({1280.0, 800.0}, 8);
    using Kind = ui::WindowEvent::Kind;
    struct Case {
        const char* what;
        Kind kind;
        int zoom;
        juce::Point<int> size;  // {0, 0}: the component's own
    };
    const Case cases[] = {
        {"the window manager gives a size within the limits", Kind::windowManager, 100, {1200, 760}},
        {"another editor's zoom followed", Kind::zoomFollowed, 125, {}},
        {"a zoom chosen here", Kind::zoomChosen, 150, {}},
        {"a view shown", Kind::views, 150, {}},
    };
    int storing = 0, notStoring = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.zoom = c.zoom;
        const auto size = c.size.x > 0 ? c.size : juce::Point<int>(f.editor.getWidth(), f.editor.getHeight());
        const bool stores = f.effectsOf(c.kind, size).store;
        (stores ? storing : notStoring)++;
        const int before = f.stores;
        if (c.kind == Kind::windowManager)
            f.editor.setSize(size.x, size.y);
        else
            f.window->follow(c.kind);
        EXPECT_EQ(f.stores - before, stores ? 1 : 0);
        if (stores) {
            EXPECT_EQ(f.editor.log.back().rfind("layout", 0), 0u) << "stored, then laid out";
        }
    }
    EXPECT_GT(storing, 0);
    EXPECT_GT(notStoring, 0);
}

TEST(EditorWindow, TheWindowIsLookedAtAgainOnceTheDelayHasPassed)
{
    Fixture f;
    f.window->open({1280.0, 800.0}, 8);
    const auto minimum = juce::Point<int>(f.window->state().inForce.minWidth, f.window->state().inForce.minHeight);
    ASSERT_GT(minimum.x, 128);
    ASSERT_GT(minimum.y, 128);
    // A size the window system reports while the window manager maps the window: laid out as it
    // is, and looked at again a moment later.
    ASSERT_TRUE(f.effectsOf(ui::WindowEvent::Kind::windowManager, {128, 128}).lookAgain);
    f.editor.setSize(128, 128);
    EXPECT_EQ(f.laidOut, juce::Point<int>(128, 128));
    f.window->tick();
    EXPECT_EQ(f.editor.getWidth(), 128) << "looked at again before the delay";
    juce::Thread::sleep(600);
    f.window->tick();
    const juce::Point<int> planned{1280, 800};
    EXPECT_EQ(juce::Point<int>(f.editor.getWidth(), f.editor.getHeight()), planned)
        << "still as small once the delay passed: the planned size is asked again";
    EXPECT_EQ(f.laidOut, planned);
    // Left as small again: the window takes its minimum.
    ASSERT_TRUE(f.effectsOf(ui::WindowEvent::Kind::windowManager, {128, 128}).lookAgain);
    f.editor.setSize(128, 128);
    juce::Thread::sleep(600);
    f.window->tick();
    EXPECT_EQ(juce::Point<int>(f.editor.getWidth(), f.editor.getHeight()), minimum)
        << "as small again once the delay passed: the window takes its minimum";
    EXPECT_EQ(f.laidOut, minimum);
}

}  // namespace
