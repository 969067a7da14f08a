/*
 * Drives the engine through its ownership hand-offs: a submitted structure waits in one incoming
 * slot, processing or a direct takeIncoming makes it current, and the structure it displaces sits
 * in a retire slot until it is collected. The tests read that state through view() after each step
 * instead of judging the sound. Two conditions delay a take: a crossfade still running and retire
 * slots that are all full. Structures that failed to build pass through the same slots without
 * becoming current. The last test leaves a structure in every one of these places for the
 * destructor.
 */
#include "sim/engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/engine_circuits.h"

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;

int occupiedRetireSlots(const QuarnelEngine& engine) { return engine.view().occupiedRetireSlots(); }

// Feeds one constant value to both channels in a single process call and drops the output, since
// these tests look at engine state. A non-zero value is needed where the circuit's states must
// differ from their cleared zeros.
void render(QuarnelEngine& engine, int samples, float value = 0.0f)
{
    std::vector<float> left(static_cast<std::size_t>(samples), value);
    std::vector<float> right(static_cast<std::size_t>(samples), value);
    float* data[] = {left.data(), right.data()};
    engine.process(data, 2, samples);
}

TEST(EngineHandover, NullSubmitChangesNothing)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    // With no render in between, this structure is still waiting when the null arrives. A null
    // treated as a replacement would empty the incoming slot or reset the positions to zeros.
    engine.submit(circuits::failed({1, 2, 3, 0, 0}));
    engine.submit(nullptr);
    EXPECT_EQ(engine.latestPositions(), (std::array<int, 5>{1, 2, 3, 0, 0}));
    EXPECT_NE(engine.view().incoming(), nullptr);
}

TEST(EngineHandover, PositionsAreZeroBeforeTheFirstSubmit)
{
    QuarnelEngine engine;
    EXPECT_EQ(engine.latestPositions(), (std::array<int, 5>{0, 0, 0, 0, 0}));
}

TEST(EngineHandover, SecondSubmitReplacesAWaitingStructure)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    auto first = circuits::rcLowPass();
    auto second = circuits::rlcBandPass();
    const qrn::Structure* secondRaw = second.get();
    engine.submit(std::move(first));
    engine.submit(std::move(second));  // frees the first (ASan would report a leak otherwise)
    render(engine, 1);
    EXPECT_EQ(engine.view().current(), secondRaw);
    EXPECT_EQ(engine.view().incoming(), nullptr);
    // The low-pass was replaced while still waiting, so submit could free it directly; retire
    // slots are for structures that processing has taken out of the incoming slot.
    EXPECT_EQ(occupiedRetireSlots(engine), 0);
    EXPECT_FALSE(engine.view().crossfading());  // the first structure ever fades in through the bypass ramp
}

TEST(EngineHandover, FailedStructureNeverPlaysButReportsItsPositions)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::rcLowPass());
    render(engine, 32);
    const qrn::Structure* playing = engine.view().current();
    const int stateCount = engine.view().model().n;

    // The positions change as soon as submit returns, before any processing. The render that
    // follows takes the failed structure out of the incoming slot straight into a retire slot,
    // leaving the low-pass and its one-state model in place and starting no crossfade.
    engine.submit(circuits::failed({2, 1, 0, 0, 4}));
    EXPECT_EQ(engine.latestPositions(), (std::array<int, 5>{2, 1, 0, 0, 4}));
    render(engine, 32);
    EXPECT_EQ(engine.view().current(), playing);
    EXPECT_EQ(engine.view().model().n, stateCount);
    EXPECT_FALSE(engine.view().crossfading());
    EXPECT_EQ(occupiedRetireSlots(engine), 1);
    engine.collectRetired();
    EXPECT_EQ(occupiedRetireSlots(engine), 0);
}

TEST(EngineHandover, FullRetireSlotsHoldTheNewStructureBackUntilCollected)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    // Failed structures fill the slots quickly: each is retired by the render that takes it, and
    // there is no crossfade to wait out. After kRetireSlots rounds every slot is occupied and
    // nothing has played yet.
    for (int i = 0; i < QuarnelEngine::kRetireSlots; ++i) {
        engine.submit(circuits::failed({i, 0, 0, 0, 0}));
        render(engine, 32);
    }
    ASSERT_EQ(occupiedRetireSlots(engine), QuarnelEngine::kRetireSlots);

    auto good = circuits::rcLowPass();
    const qrn::Structure* goodRaw = good.get();
    engine.submit(std::move(good));
    render(engine, 64);
    // Nothing is playing, so taking the good structure would displace nothing, yet it still waits:
    // a free slot is required before any take. Holding it in the incoming slot means it is
    // delayed, not lost.
    EXPECT_EQ(engine.view().current(), nullptr);
    EXPECT_EQ(engine.view().incoming(), goodRaw);

    engine.collectRetired();
    render(engine, 32);
    EXPECT_EQ(engine.view().current(), goodRaw);
}

TEST(EngineHandover, OfflineRenderingEmptiesFullRetireSlotsItself)
{
    // Offline, the message thread's timer may never run: the rendering thread must not go on
    // playing a stale circuit because nobody collects.
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.setOfflineRendering(true);
    // Every round after the first displaces one structure, so the slots would be full after round
    // kRetireSlots and the following take would stall. Running three times as many rounds without
    // calling collectRetired makes the engine empty them repeatedly.
    for (int round = 0; round < 3 * QuarnelEngine::kRetireSlots; ++round) {
        auto next = (round % 2 == 0) ? circuits::rcLowPass() : circuits::rlcBandPass();
        const qrn::Structure* raw = next.get();
        engine.submit(std::move(next));
        render(engine, 960);  // a whole crossfade (20 ms), so that the next structure is taken at once
        ASSERT_EQ(engine.view().current(), raw) << "round " << round;
    }
    EXPECT_LE(occupiedRetireSlots(engine), QuarnelEngine::kRetireSlots);
}

// An element's id is twice its component index, plus one for a capacitor: index 1 gives 3 and
// index 2 gives 5. The shared capacitor moves from state 1 to state 0, so copying by position
// would hand it the inductor's current.
TEST(EngineHandover, StatesCarryOverByElementId)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    // Old: L (id 0) and C (id 3). New: C with the same id 3 first, then a new C with id 5.
    auto oldStructure = circuits::emptyNetwork(3);
    oldStructure->sourceTerminal = 0;
    circuits::addReactive(*oldStructure, 0, 1, 10e-3, false, 0);
    circuits::addReactive(*oldStructure, 1, 2, 1e-6, true, 1);
    circuits::addResistor(*oldStructure, 2, -1, 1000.0);
    oldStructure->outputTerminal = 2;
    oldStructure->outputScale = 1.0;
    engine.submit(std::move(oldStructure));
    // 320 samples of a steady 0.5 leave both states away from zero; the two asserts below confirm
    // it, as a carried zero would look the same as a cleared state.
    render(engine, 320, 0.5f);
    ASSERT_EQ(engine.view().model().n, 2);
    const double inductorCurrent[2] = {engine.view().states(0)[0], engine.view().states(1)[0]};
    const double capacitorVoltage[2] = {engine.view().states(0)[1], engine.view().states(1)[1]};
    const double lastInput[2] = {engine.view().states(0)[16], engine.view().states(1)[16]};
    ASSERT_NE(capacitorVoltage[0], 0.0);
    ASSERT_NE(inductorCurrent[0], 0.0);

    auto newStructure = circuits::emptyNetwork(3);
    newStructure->sourceTerminal = 0;
    circuits::addResistor(*newStructure, 0, 1, 1000.0);
    circuits::addReactive(*newStructure, 1, -1, 1e-6, true, 1);
    circuits::addReactive(*newStructure, 1, 2, 2e-6, true, 2);
    circuits::addResistor(*newStructure, 2, -1, 1000.0);
    newStructure->outputTerminal = 1;
    newStructure->outputScale = 1.0;
    engine.submit(std::move(newStructure));
    // Taking the structure directly, without process, advances no sample, so the carried values
    // can be compared exactly with those read before.
    engine.takeIncoming();

    ASSERT_EQ(engine.view().model().n, 2);
    EXPECT_EQ(engine.view().model().ids[0], 3);
    EXPECT_EQ(engine.view().model().ids[1], 5);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(engine.view().states(ch)[0], capacitorVoltage[ch]) << "channel " << ch;
        EXPECT_EQ(engine.view().states(ch)[1], 0.0) << "channel " << ch;
        // Entry 16 lies past the two states in use and holds the channel's last input, which must
        // carry over too. The outgoing model keeps its own states, inductor current included,
        // because it goes on sounding during the crossfade.
        EXPECT_EQ(engine.view().states(ch)[16], lastInput[ch]) << "channel " << ch;
        EXPECT_EQ(engine.view().prevStates(ch)[0], inductorCurrent[ch]) << "channel " << ch;
    }
    EXPECT_TRUE(engine.view().crossfading());
    EXPECT_EQ(engine.view().xfadePos(), 0);
    EXPECT_EQ(engine.view().previousModel().n, 2);
    EXPECT_EQ(engine.view().previousModel().ids[0], 0);
}

TEST(EngineHandover, StructureDuringACrossfadeWaitsForItsEndAndTheLatestWins)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::rcLowPass());
    render(engine, 64, 0.25f);
    engine.submit(circuits::rlcBandPass());
    render(engine, 64, 0.25f);
    ASSERT_TRUE(engine.view().crossfading());
    // The crossfade position counts oversampled steps: at 48 kHz the model runs four times per
    // host sample, so 64 samples give 256 of the 3840 steps in 20 ms.
    ASSERT_EQ(engine.view().xfadePos(), 64 * 4);
    const qrn::Structure* fadingIn = engine.view().current();
    const int fadingInStates = engine.view().model().n;

    // Two structures during the crossfade: the first waits, the second replaces it (and frees it).
    engine.submit(circuits::ladder(3));
    render(engine, 32, 0.25f);
    auto latest = circuits::ladder(5);
    const qrn::Structure* latestRaw = latest.get();
    engine.submit(std::move(latest));
    render(engine, 32, 0.25f);
    EXPECT_EQ(engine.view().current(), fadingIn);
    EXPECT_EQ(engine.view().incoming(), latestRaw);
    EXPECT_EQ(engine.view().xfadePos(), 128 * 4) << "the running crossfade goes on undisturbed";
    EXPECT_EQ(engine.view().previousModel().n, 1);

    // 960 samples (20 ms) after it began, the crossfade has ended; the next sub-block takes the
    // latest structure and crossfades to it from the model that has just faded in, whole.
    render(engine, 960 - 128, 0.25f);
    EXPECT_FALSE(engine.view().crossfading());
    EXPECT_EQ(engine.view().current(), fadingIn);
    render(engine, 1, 0.25f);
    EXPECT_EQ(engine.view().current(), latestRaw);
    EXPECT_EQ(engine.view().incoming(), nullptr);
    EXPECT_TRUE(engine.view().crossfading());
    EXPECT_EQ(engine.view().xfadePos(), 4);
    EXPECT_EQ(engine.view().previousModel().n, fadingInStates);
    EXPECT_EQ(engine.view().model().n, 5);
    // The band-pass is already retired although its crossfade has just begun: the fade needs the
    // previous model and states, not the structure. The three-section ladder is missing from the
    // count because submit freed it while it waited.
    EXPECT_EQ(occupiedRetireSlots(engine), 2);  // the low-pass, then the band-pass
    engine.collectRetired();
}

TEST(EngineHandover, DestructorFreesWaitingCurrentAndRetiredStructures)
{
    // Run under AddressSanitizer's leak check: nothing may stay allocated.
    QuarnelEngine engine;
    engine.prepare(44100.0, 2);
    engine.submit(circuits::rcLowPass());
    render(engine, 32);
    engine.submit(circuits::rlcBandPass());
    render(engine, 896);  // its crossfade (882 samples at 44.1 kHz) ends, so the next is taken
    engine.submit(circuits::failed({}));
    render(engine, 32);
    engine.submit(circuits::ladder(4));
    // At this point the band-pass is current, the four-section ladder is waiting, and the low-pass
    // and the failed structure are retired. Nothing is collected here, so leaving the scope makes
    // the destructor free all four.
    EXPECT_NE(engine.view().current(), nullptr);
    EXPECT_NE(engine.view().incoming(), nullptr);
    EXPECT_EQ(occupiedRetireSlots(engine), 2);
}

}  // namespace
