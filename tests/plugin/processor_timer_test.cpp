// The processor's timer, ticked by hand: what makes it build a new structure and what does not,
// linked switches following each other, the audio preview, and offline renders that never hear
// a stale circuit although no tick runs.

#include "tests/plugin/processor_fixture.h"

#include <cmath>

namespace {

using qrn_test::benchProcessor;
using qrn_test::setParameter;

// A prepared bench processor whose first structure the audio thread has taken, so that the
// incoming slot is empty: a build shows as a structure waiting there.
struct Ticking {
    std::unique_ptr<QuarnelProcessor> p = benchProcessor();
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;

    Ticking()
    {
        p->prepareToPlay(48000.0, 64);
        block();
    }
    // Blocks until the audio thread has taken whatever structure waits and faded it in.
    void block() { qrn_test::playUntilTaken(*p, buffer, midi); }
    // One tick; true when it handed a structure over. The block after it takes the structure.
    bool tickBuilds()
    {
        p->timerCallback();
        const bool built = p->view().engine().view().incoming() != nullptr;
        block();
        return built;
    }
    int switchPosition(int slot) const
    {
        return int(p->view().parameters().getRawParameterValue("switch" + juce::String(slot + 1))->load());
    }
};

TEST(ProcessorTimer, BuildsOnlyForSwitchesAndCommittedEdits)
{
    Ticking t;
    EXPECT_EQ(t.p->view().engine().view().incoming(), nullptr);
    EXPECT_FALSE(t.tickBuilds()) << "nothing changed since construction";
    EXPECT_FALSE(t.tickBuilds());

    for (int i = 0; i < 30; ++i) {
        setParameter(*t.p, "knob1", float(i) / 30.0f);
        setParameter(*t.p, "gain", float(i) - 10.0f);
        EXPECT_FALSE(t.tickBuilds()) << "knobs and gain reach the engine without a structure";
    }

    setParameter(*t.p, "switch1", 3.0f);
    EXPECT_TRUE(t.tickBuilds());
    EXPECT_EQ(t.p->view().engine().view().current()->switchPositions[0], 3);
    EXPECT_FALSE(t.tickBuilds()) << "once";

    t.p->addStoredSetting("Voix");  // an edit committed by a command that did not build
    EXPECT_TRUE(t.tickBuilds());
    EXPECT_EQ(t.p->view().builtCounter(), t.p->editCount());
    EXPECT_FALSE(t.tickBuilds());

    setParameter(*t.p, "switch3", 7.0f);  // no control in that slot
    EXPECT_FALSE(t.tickBuilds());
}

TEST(ProcessorTimer, DisabledPositionResolvingToTheBuiltOneBuildsNothing)
{
    Ticking t;
    t.p->editStructure([](const qrn::Schematic&, qrn::Setup& s) {
        s.disabled[0] = {false, false, true};  // position 3 of switch 1
        return true;
    });
    EXPECT_TRUE(t.tickBuilds());
    setParameter(*t.p, "switch1", 3.0f);
    EXPECT_FALSE(t.tickBuilds()) << "position 3 is disabled and resolves to the 2 already built";
    EXPECT_EQ(t.p->view().engine().view().current()->switchPositions[0], 2);
}

TEST(ProcessorTimer, LinkedSwitchesFollowTheOneThatMoved)
{
    // switch1 leads switch2 in the bench circuit; both start at 2.
    struct Case {
        const char* what;
        int first, second;  // set before the tick (0: left alone)
        int firstAfter, secondAfter;
    };
    const Case cases[] = {
        {"only the second moved", 0, 3, 3, 3},
        {"only the first moved", 1, 0, 1, 1},
        {"both moved: the first wins", 3, 1, 3, 3},
        {"both moved to the same position", 3, 3, 3, 3},
    };
    for (const auto& c : cases) {
        Ticking t;
        if (c.first != 0)
            setParameter(*t.p, "switch1", float(c.first));
        if (c.second != 0)
            setParameter(*t.p, "switch2", float(c.second));
        t.p->timerCallback();
        EXPECT_EQ(t.switchPosition(0), c.firstAfter) << c.what;
        EXPECT_EQ(t.switchPosition(1), c.secondAfter) << c.what;
        EXPECT_EQ(t.p->view().lastSwitch(0), c.firstAfter) << c.what;
        EXPECT_EQ(t.p->view().lastSwitch(1), c.secondAfter) << c.what;
    }

    Ticking unlinked;
    unlinked.p->editStructure([](const qrn::Schematic&, qrn::Setup& s) {
        s.links[0] = false;
        return true;
    });
    setParameter(*unlinked.p, "switch2", 3.0f);
    unlinked.p->timerCallback();
    EXPECT_EQ(unlinked.switchPosition(0), 2) << "an unlinked pair does not follow";
    EXPECT_EQ(unlinked.switchPosition(1), 3);

    Ticking shortList;
    shortList.p->editStructure([](const qrn::Schematic&, qrn::Setup& s) {
        s.links.clear();  // a setup saved before the link existed
        return true;
    });
    setParameter(*shortList.p, "switch2", 1.0f);
    shortList.p->timerCallback();
    // As the sound hears it: a link the setup has no flag for keeps the description's state, linked.
    EXPECT_EQ(shortList.switchPosition(0), 1) << "a link the setup has no flag for is followed";
}

// An editor whose display runs keeps the house in its ticks: the processor's own timer stops
// meanwhile, and runs again, taking at once whatever came in, when the last such display lets go.
TEST(ProcessorTimer, ADisplayKeepingHouseStopsTheOwnTimerUntilTheLastOneLetsGo)
{
    Ticking t;
    ASSERT_TRUE(t.p->ownTimerKeepsHouse());
    t.p->displayKeepsHouse(true);
    t.p->displayKeepsHouse(true);  // a second editor's display, as a host may open one before closing the first
    EXPECT_FALSE(t.p->ownTimerKeepsHouse());

    setParameter(*t.p, "switch2", 1.0f);  // moved by the host while the displays keep house
    t.p->displayKeepsHouse(false);
    EXPECT_FALSE(t.p->ownTimerKeepsHouse()) << "one display still keeps house";
    EXPECT_EQ(t.switchPosition(0), 2) << "nothing follows until a tick";
    t.p->displayKeepsHouse(false);
    EXPECT_TRUE(t.p->ownTimerKeepsHouse());
    EXPECT_EQ(t.switchPosition(0), 1) << "the linked switch follows as the own timer takes over";

    t.p->displayKeepsHouse(false);  // one let-go too many changes nothing
    EXPECT_TRUE(t.p->ownTimerKeepsHouse());
    t.p->displayKeepsHouse(true);
    EXPECT_FALSE(t.p->ownTimerKeepsHouse());
    t.p->displayKeepsHouse(false);
}

TEST(ProcessorTimer, FollowingTellsTheHostWithoutAGesture)
{
    Ticking t;
    struct Listener : juce::AudioProcessorParameter::Listener {
        int changes = 0, gestures = 0;
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override { ++gestures; }
    } listener;
    auto* first = t.p->hostParameter("switch1");
    first->addListener(&listener);
    setParameter(*t.p, "switch2", 1.0f);
    t.p->timerCallback();
    first->removeListener(&listener);
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.gestures, 0);
}

TEST(ProcessorTimer, PreviewOfTheCurrentCircuitIsHeard)
{
    Ticking t;
    const int c1 = t.p->currentDescription()->findComponent("C1");
    auto heardC1 = [&] {
        for (const auto& e : t.p->view().engine().view().current()->reactiveElements) {
            if (e.id == 2 * c1 + 1)
                return e.value;
        }
        return 0.0;
    };
    setParameter(*t.p, "switch1", 1.0f);  // C1 in circuit
    setParameter(*t.p, "switch2", 1.0f);
    EXPECT_TRUE(t.tickBuilds());
    EXPECT_DOUBLE_EQ(heardC1(), 1e-8);

    qrn::Setup preview = t.p->currentSetup();
    preview.values[std::size_t(c1)] = 3.3e-8;
    t.p->setAudioPreview(preview);
    t.block();
    EXPECT_DOUBLE_EQ(heardC1(), 3.3e-8) << "the preview's values";
    EXPECT_EQ(t.p->view().engine().view().current()->switchPositions[0], 1) << "with the live switch positions";

    preview.values.push_back(1.0);  // another circuit's setup
    t.p->setAudioPreview(preview);
    t.block();
    EXPECT_DOUBLE_EQ(heardC1(), 1e-8) << "a preview of another circuit is ignored";

    t.p->clearAudioPreview();
    t.block();
    EXPECT_DOUBLE_EQ(heardC1(), 1e-8);
}

TEST(ProcessorOffline, RenderNeverPlaysAStaleCircuit)
{
    // No tick runs during the whole render: nothing empties the retire slots but the render. The
    // switches change every three blocks of 128 samples (8.7 ms), faster than the 20 ms crossfade:
    // what the render hands over is always the live circuit, and a structure that arrives during
    // a crossfade waits no longer than the crossfade lasts.
    auto p = benchProcessor();
    p->setNonRealtime(true);
    p->prepareToPlay(44100.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    juce::Random random(3);
    const int longestWait = int(std::ceil((0.02 * 44100.0 + qrn::QuarnelEngine::kSubBlock) / 128.0));
    int changes = 0;
    int waited = 0;
    auto render = [&](int b) {
        for (int i = 0; i < 128; ++i) buffer.setSample(0, i, random.nextFloat() - 0.5f);
        buffer.copyFrom(1, 0, buffer, 0, 0, 128);
        p->processBlock(buffer, midi);
        ASSERT_TRUE(std::isfinite(buffer.getSample(0, 127)));

        const auto engine = p->view().engine().view();
        const qrn::Structure* handed = engine.incoming() != nullptr ? engine.incoming() : engine.current();
        ASSERT_NE(handed, nullptr);
        const qrn::Setup live = p->setupWithParameters();
        for (int slot = 0; slot < 2; ++slot) {
            ASSERT_EQ(handed->switchPositions[std::size_t(slot)],
                      qrn::effectivePosition(*p->currentDescription(), live, slot))
                << "block " << b << ", switch " << slot + 1;
        }
        waited = engine.incoming() != nullptr ? waited + 1 : 0;
        ASSERT_LE(waited, longestWait) << "block " << b;
    };
    for (int b = 0; b < 1000; ++b) {
        if (b % 3 == 0) {
            setParameter(*p, "switch1", float(1 + random.nextInt(3)));
            setParameter(*p, "switch2", float(1 + random.nextInt(3)));
            ++changes;
        }
        if (b % 17 == 0)
            setParameter(*p, "knob2", random.nextFloat());
        render(b);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(changes, 300);
    for (int b = 0; b < longestWait; ++b) render(1000 + b);
    const auto engine = p->view().engine().view();
    EXPECT_EQ(engine.incoming(), nullptr) << "the last change plays once the changes stop";

    // The same render in real time does go stale without a tick: the check above can fail.
    auto realtime = benchProcessor();
    realtime->prepareToPlay(44100.0, 128);
    realtime->processBlock(buffer, midi);
    setParameter(*realtime, "switch1", 1.0f);
    realtime->processBlock(buffer, midi);
    EXPECT_EQ(realtime->view().engine().view().current()->switchPositions[0], 2);
}

}  // namespace
