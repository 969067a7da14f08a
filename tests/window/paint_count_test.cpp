// What the editor paints on a real display while nothing changes, while one thing changes, and
// while its window is off the screen. Every component of the window is painted through a stand-in
// for JUCE's cached image, installed by the test only, that paints it as usual and notes what it
// painted: nothing at rest; after a host moves a parameter, only the parts that show it; nothing
// at all while the window is minimised, hidden, or unmapped by its host around the editor.

#include "on_screen.h"

#include "ui/strings.h"

#include <atomic>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

using qrn_test::pump;

// The components painted, each with the area it painted in the window's coordinates.
struct PaintLog {
    struct Paint {
        juce::Component::SafePointer<juce::Component> component;
        juce::String name;
        juce::Rectangle<int> area;
    };
    std::vector<Paint> paints;
    juce::Component* root = nullptr;

    // What a paint of a whole window looked like, for the messages.
    juce::String describe() const
    {
        std::map<std::string, int> counts;
        for (const auto& p : paints) ++counts[(p.name + " " + p.area.toString()).toStdString()];
        juce::String text;
        for (const auto& [what, n] : counts) text << what << " x" << n << "\n";
        return text;
    }
};

// Paints its component as JUCE does without a cached image, and notes it.
struct PaintSpy : juce::CachedComponentImage {
    PaintSpy(juce::Component& c, PaintLog& l) : owner(c), log(l) {}
    void paint(juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        if (!clip.isEmpty()) {
            const auto area = log.root != nullptr ? log.root->getLocalArea(&owner, clip) : clip;
            const juce::String name = owner.getName().isNotEmpty() ? owner.getName()
                                                                   : juce::String(typeid(owner).name());
            log.paints.push_back({&owner, name, area});
        }
        owner.paintEntireComponent(g, false);
    }
    bool invalidateAll() override { return true; }
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
    juce::Component& owner;
    PaintLog& log;
};

// Puts a spy on every component under `root` that has none yet (views made since included).
void spyOn(juce::Component& root, PaintLog& log)
{
    for (auto* child : root.getChildren()) {
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage(new PaintSpy(*child, log));
        spyOn(*child, log);
    }
}

void removeSpies(juce::Component& root)
{
    for (auto* child : root.getChildren()) {
        if (dynamic_cast<PaintSpy*>(child->getCachedComponentImage()) != nullptr)
            child->setCachedComponentImage(nullptr);
        removeSpies(*child);
    }
}

// Runs the message loop until half a second passes without a paint (three seconds at most), then
// forgets the paints.
void settle(PaintLog& log)
{
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < end) {
        log.paints.clear();
        pump(500);
        if (log.paints.empty())
            break;
    }
    log.paints.clear();
}

// The paints of `root` over `ms` milliseconds of the message loop, `during` run every 10 ms. A spy
// put on repaints its component once: the count starts after half a second without paints (a
// loaded machine may paint late).
void paintsOver(juce::Component& root, PaintLog& log, int ms, const std::function<void()>& during)
{
    spyOn(root, log);
    settle(log);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
    while (juce::Time::getMillisecondCounter() < end) {
        if (during)
            during();
        pump(10);
    }
}

bool isAncestorOf(const juce::Component* parent, const juce::Component* child)
{
    return parent != nullptr && child != nullptr && (parent == child || parent->isParentOf(child));
}

// The editor of the kit (three sections) on the display, and the paints of its window.
struct Painted {
    explicit Painted(bool nativeTitleBar = false, std::unique_ptr<QuarnelProcessor> processor = nullptr)
    {
        qrn_test::writeSettings(R"({"format": 1, "width": 1200, "height": 720})");
        if (processor == nullptr)
            processor = qrn_test::kitProcessor();
        screen = std::make_unique<qrn_test::OnScreen>(std::move(processor), nativeTitleBar);
        // The worker's first answers, the window's first paints and its repaints after its first
        // sizes.
        pump(3000);
        log.root = screen->editor;
    }
    ~Painted()
    {
        if (screen != nullptr && screen->window != nullptr)
            removeSpies(*screen->window);
        screen.reset();
        qrn_test::removeSettings();
    }
    QuarnelEditor& editor() { return *screen->editor; }
    QuarnelProcessor& processor() { return *screen->processor; }

    // The paints of the whole window over `ms` milliseconds, `during` run every 10 ms.
    const PaintLog& paintsOver(int ms, const std::function<void()>& during = {})
    {
        ::paintsOver(*screen->window, log, ms, during);
        return log;
    }

    // Expects every paint within `allowed` (window coordinates), but for the components that hold
    // an allowed part, whose clip is the bounding box of every part painted at once.
    void expectOnlyWithin(const juce::RectangleList<int>& allowed, const std::vector<juce::Component*>& parts,
                          const char* what)
    {
        for (const auto& p : log.paints) {
            const auto* c = p.component.getComponent();
            // The overlay lies over the whole window and draws nothing of its own: its clip is
            // that of everything painted under it.
            bool holder = c == &screen->editor->overlay;
            for (const auto* part : parts) holder = holder || isAncestorOf(c, part);
            if (holder)
                continue;
            EXPECT_TRUE(allowed.containsRectangle(p.area))
                << what << ": " << p.name << " painted " << p.area.toString() << "\n"
                << log.describe();
        }
    }

    std::unique_ptr<qrn_test::OnScreen> screen;
    PaintLog log;
};

// A window's area, in the editor's coordinates, of a part of it.
juce::Rectangle<int> inEditor(QuarnelEditor& editor, juce::Component& part)
{
    return editor.getLocalArea(&part, part.getLocalBounds());
}

TEST(PaintCount, AnEditorAtRestPaintsNothing)
{
    Painted painted;
    const int layouts = painted.editor().relayoutCount();
    const int rooms = painted.editor().roomCheckCount();
    const int ticks = painted.editor().displayTicks();
    const auto& log = painted.paintsOver(1000);
    EXPECT_TRUE(log.paints.empty()) << log.describe();
    // The display runs on the screen's blanks, and keeps the processor's house meanwhile: the
    // processor's own timer does not wake the program on top of them.
    EXPECT_GT(painted.editor().displayTicks(), ticks + 5);
    EXPECT_FALSE(painted.processor().ownTimerKeepsHouse());
    // Nor does it lay itself out or work out its room on the screen again.
    EXPECT_EQ(painted.editor().relayoutCount(), layouts);
    EXPECT_EQ(painted.editor().roomCheckCount(), rooms);
    // The check sees paints at all: the whole window painted is noted.
    bool asked = false;
    const auto& whole = painted.paintsOver(300, [&] {
        if (!std::exchange(asked, true))
            painted.editor().repaint();
    });
    EXPECT_FALSE(whole.paints.empty());
}

TEST(PaintCount, AKnobAHostMovesRepaintsTheKnobItsValueAndTheCurveOnly)
{
    Painted painted;
    auto& editor = painted.editor();
    const ui::Knob* knob = editor.view().knob(0);
    ASSERT_NE(knob, nullptr);
    // The switches' frequencies may follow the knob: a column whose shown frequencies change shows
    // it too.
    std::vector<std::vector<double>> before;
    for (auto& section : editor.sectionViews)
        for (auto* column : section->columns) before.push_back(column->frequencies);

    auto* parameter = painted.processor().hostParameter("knob1");
    ASSERT_NE(parameter, nullptr);
    bool moved = false;
    painted.paintsOver(1000, [&] {
        if (!std::exchange(moved, true))
            parameter->setValueNotifyingHost(parameter->getValue() > 0.5f ? 0.2f : 0.8f);
    });

    juce::RectangleList<int> allowed;
    std::vector<juce::Component*> parts{const_cast<ui::Knob*>(knob), &editor.curveView};
    allowed.add(inEditor(editor, *const_cast<ui::Knob*>(knob)));
    allowed.add(inEditor(editor, editor.curveView));
    std::size_t i = 0;
    for (auto& section : editor.sectionViews)
        for (auto* column : section->columns)
            if (i < before.size() && before[i++] != column->frequencies) {
                allowed.add(inEditor(editor, *column));
                parts.push_back(column);
            }
    bool knobPainted = false, curvePainted = false;
    for (const auto& p : painted.log.paints) {
        knobPainted = knobPainted || p.component == knob;
        curvePainted = curvePainted || p.component == &editor.curveView;
    }
    EXPECT_TRUE(knobPainted) << painted.log.describe();
    EXPECT_TRUE(curvePainted) << painted.log.describe();
    painted.expectOnlyWithin(allowed, parts, "a knob moved by the host");

    // Then still again.
    const auto& after = painted.paintsOver(1000);
    EXPECT_TRUE(after.paints.empty()) << after.describe();
}

TEST(PaintCount, TheGainAHostMovesRepaintsTheGainZonesAndTheCurveOnly)
{
    Painted painted;
    auto& editor = painted.editor();
    auto* gain = painted.processor().hostParameter("gain");
    ASSERT_NE(gain, nullptr);
    const float target = gain->convertTo0to1(gain->convertFrom0to1(gain->getValue()) + 3.0f);
    bool moved = false;
    painted.paintsOver(1000, [&] {
        if (!std::exchange(moved, true))
            gain->setValueNotifyingHost(target);
    });

    // The gain's slider and value, and what lies between them.
    const auto& bar = editor.topBar;
    const auto zones = bar.layout.gainValue.getUnion(bar.layout.gainSlider);
    juce::RectangleList<int> allowed;
    allowed.add(editor.getLocalArea(&bar, zones.expanded(2.0f).getSmallestIntegerContainer()));
    allowed.add(inEditor(editor, editor.curveView));
    bool barPainted = false;
    for (const auto& p : painted.log.paints) barPainted = barPainted || p.component == &bar;
    EXPECT_TRUE(barPainted) << painted.log.describe();
    // The bar holds nothing shown here: its own paints are checked.
    painted.expectOnlyWithin(allowed, {&editor.curveView}, "the gain moved by the host");
}

// Blocks of a steady level played on an audio thread of their own, as a host's.
struct SteadySound {
    explicit SteadySound(QuarnelProcessor& p, float left, float right) : processor(p)
    {
        qrn_test::playBypassed(processor, left, right);  // bypassed: the level passes as it is
        thread = std::thread([this, left, right] {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load()) {
                juce::FloatVectorOperations::fill(buffer.getWritePointer(0), left, 256);
                juce::FloatVectorOperations::fill(buffer.getWritePointer(1), right, 256);
                processor.processBlock(buffer, midi);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~SteadySound()
    {
        stop.store(true);
        thread.join();
    }
    QuarnelProcessor& processor;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST(PaintCount, AMeterAtASteadyLevelStopsPainting)
{
    Painted painted;
    painted.paintsOver(300);
    SteadySound sound(painted.processor(), 0.5f, 0.25f);
    // The meters rise to the level: they paint.
    pump(300);
    bool meters = false;
    for (const auto& p : painted.log.paints) meters = meters || p.component == &painted.editor().topBar;
    EXPECT_TRUE(meters) << painted.log.describe();
    // At the level, held: nothing more.
    const auto& steady = painted.paintsOver(1000);
    EXPECT_TRUE(steady.paints.empty()) << steady.describe();
}

// The display's ticks keep the processor's house: a switch the host moves is followed by the
// switch linked to it at the next tick, as the processor's own timer would.
TEST(PaintCount, ALinkedSwitchTheHostMovesFollowsAtTheDisplaysTick)
{
    qrn_test::writeSettings(R"({"format": 1, "width": 1200, "height": 720})");
    Painted painted(false, qrn_test::benchProcessor());
    auto& processor = painted.processor();
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return !processor.ownTimerKeepsHouse(); }, 3000));
    auto* moved = processor.hostParameter("switch2");
    auto* linked = processor.hostParameter("switch1");
    ASSERT_NE(linked->convertFrom0to1(linked->getValue()), 1.0f);
    moved->setValueNotifyingHost(moved->convertTo0to1(1.0f));
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return linked->convertFrom0to1(linked->getValue()) == 1.0f; }, 1000));
}

// Input that comes while the editor is at rest is taken at once. A request that waits for a reply on
// JUCE's X connection (a tick asking whether the window is minimised) reads the waiting input into
// Xlib's queue, where JUCE does not look until more traffic comes, which at rest never does.
TEST(PaintCount, AClickAtRestIsTakenAtOnce)
{
    Painted painted;
    auto& editor = painted.editor();
    painted.paintsOver(300);
    ASSERT_TRUE(editor.displayRuns());
    struct Presses : juce::MouseListener {
        void mouseDown(const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } presses;
    editor.addMouseListener(&presses, true);
    const auto& bar = editor.topBar;
    const auto at = bar.localPointToGlobal(bar.layout.meter.getCentre()).roundToInt();
    for (int i = 0; i < 3; ++i) {
        const int before = presses.count;
        qrn_test::x::click(at.x, at.y);
        // The click waits on JUCE's connection while a step of the display runs first, as a
        // blank's may.
        juce::Thread::sleep(50);
        editor.displayStep(false);
        EXPECT_TRUE(qrn_test::pumpUntil([&] { return presses.count > before; }, 500)) << "click " << i;
    }
    editor.removeMouseListener(&presses);
}

// While the window is off the screen: a knob and the gain moved by the host, a sound playing. No
// paint, no layout, and the display asleep; shown again, the display runs and the knob shows
// where the host left it.
void expectNothingWhileOffScreen(Painted& painted, const std::function<void()>& hide, const std::function<void()>& show,
                                 const char* what)
{
    auto& editor = painted.editor();
    hide();
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return !editor.displayRuns(); }, 3000)) << what;
    // The processor keeps its own house again.
    EXPECT_TRUE(painted.processor().ownTimerKeepsHouse()) << what;
    auto* knob = painted.processor().hostParameter("knob1");
    auto* gain = painted.processor().hostParameter("gain");
    const int layouts = editor.relayoutCount();
    const int ticks = editor.displayTicks();
    float moved = 0.1f;
    const auto& log = painted.paintsOver(1000, [&] {
        moved = moved > 0.8f ? 0.1f : moved + 0.05f;
        knob->setValueNotifyingHost(moved);
        gain->setValueNotifyingHost(moved);
        qrn_test::playBypassed(painted.processor(), moved, moved);
    });
    EXPECT_TRUE(log.paints.empty()) << what << "\n" << log.describe();
    EXPECT_EQ(editor.relayoutCount(), layouts) << what;
    // The screen's blanks still come to the editor: not one of them ran a tick.
    EXPECT_EQ(editor.displayTicks(), ticks) << what;

    // Shown again: the spies are in place from the hidden span.
    painted.log.paints.clear();
    show();
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return editor.displayRuns(); }, 3000)) << what;
    pump(300);
    const auto& shown = painted.log;
    bool knobPainted = false;
    for (const auto& p : shown.paints) knobPainted = knobPainted || p.component == editor.view().knob(0);
    EXPECT_TRUE(knobPainted) << what << "\n" << shown.describe();
    EXPECT_FLOAT_EQ(editor.view().knob(0)->value, knob->convertFrom0to1(moved)) << what;
}

TEST(PaintCount, AMinimisedEditorPaintsNothing)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    Painted painted(true);
    auto& window = *painted.screen->window;
    // A window the window manager may minimise, as the Standalone's.
    window.setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    pump(500);
    expectNothingWhileOffScreen(
        painted,
        [&] {
            // Asked again until the window manager, which may not have framed the window yet, takes it.
            // (JUCE's own minimised state is not asked: it reads an atom it looks up only once.)
            const auto handle = reinterpret_cast<unsigned long>(window.getWindowHandle());
            auto& editor = painted.editor();
            for (int i = 0; i < 10 && editor.displayRuns(); ++i) {
                qrn_test::x::minimise(handle);
                qrn_test::pumpUntil([&] { return !editor.displayRuns(); }, 500);
            }
        },
        [&] {
            window.setMinimised(false);
            window.toFront(true);
        },
        "minimised");
}

// A host that hides the editor inside its own window, which stays on the screen.
TEST(PaintCount, AHiddenEditorPaintsNothing)
{
    Painted painted;
    auto& editor = painted.editor();
    expectNothingWhileOffScreen(
        painted, [&] { editor.setVisible(false); }, [&] { editor.setVisible(true); }, "hidden");
}

// A paint while the display sleeps is the window shown again: the display wakes at its next tick
// rather than at its next watch.
TEST(PaintCount, APaintWakesASleepingDisplay)
{
    Painted painted;
    auto& window = *painted.screen->window;
    auto& editor = painted.editor();
    window.setVisible(false);
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return !editor.displayRuns(); }, 3000));
    // Without the watch, only the paint of the window shown again can wake the display.
    editor.stopTimer();
    window.setVisible(true);
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return editor.displayRuns(); }, 3000));
}

// A host's window around the editor, as a plug-in host makes one: the editor on a window of its own
// inside the host's. The host closes its window (unmaps it) and keeps the editor alive: JUCE still
// takes the editor as showing.
TEST(PaintCount, AnEditorWhoseHostUnmappedItsWindowPaintsNothing)
{
    qrn_test::x::tolerateErrors();
    qrn_test::writeSettings(R"({"format": 1, "width": 1200, "height": 720})");
    auto processor = qrn_test::kitProcessor();
    auto host = std::make_unique<juce::DocumentWindow>("Host", juce::Colours::grey, 0);
    host->setBounds(0, 0, 1240, 800);
    host->setVisible(true);
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return host->isShowing() && host->getPeer() != nullptr; }));
    auto editor = std::make_unique<QuarnelEditor>(*processor);
    editor->addToDesktop(0, host->getWindowHandle());
    editor->setTopLeftPosition(10, 40);
    editor->setVisible(true);
    pump(1500);
    ASSERT_TRUE(editor->isShowing());
    ASSERT_TRUE(editor->displayRuns());

    PaintLog log;
    log.root = editor.get();
    // The check sees paints at all.
    bool asked = false;
    paintsOver(*editor, log, 300, [&] {
        if (!std::exchange(asked, true))
            editor->repaint();
    });
    EXPECT_FALSE(log.paints.empty());

    host->setVisible(false);
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return !editor->displayRuns(); }, 3000));
    EXPECT_TRUE(editor->isShowing());
    auto* knob = processor->hostParameter("knob1");
    const int layouts = editor->relayoutCount();
    float moved = 0.1f;
    paintsOver(*editor, log, 1000, [&] {
        moved = moved > 0.8f ? 0.1f : moved + 0.05f;
        knob->setValueNotifyingHost(moved);
        qrn_test::playBypassed(*processor, moved, moved);
    });
    EXPECT_TRUE(log.paints.empty()) << log.describe();
    EXPECT_EQ(editor->relayoutCount(), layouts);

    host->setVisible(true);
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return editor->displayRuns(); }, 3000));
    EXPECT_FLOAT_EQ(editor->view().knob(0)->value, knob->convertFrom0to1(moved));
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return !processor->ownTimerKeepsHouse(); }, 3000));

    // The host closes the editor while its display keeps house: the processor's timer takes over.
    removeSpies(*editor);
    editor->removeFromDesktop();
    editor.reset();
    EXPECT_TRUE(processor->ownTimerKeepsHouse());
    host.reset();
    pump(50);
    qrn_test::removeSettings();
}

}  // namespace
