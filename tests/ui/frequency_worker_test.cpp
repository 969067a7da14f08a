// The frequency worker on real circuits: what one request gives (the kit's switch frequencies and
// activity, a circuit without switches), and the thread's request handling: only the latest
// request is computed, every answer carries its own generation, a null description gives no
// answer, and destruction during a computation returns.

#include "headless.h"

#include "ui/frequency_worker.h"

#include <BinaryData.h>

#include "core/description_reader.h"
#include "core/setup.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

std::shared_ptr<const qrn::Schematic> load(const char* data, int size)
{
    auto read = qrn::loadSchematic(std::string(data, static_cast<std::size_t>(size)));
    EXPECT_TRUE(read.ok) << read.error;
    return std::make_shared<const qrn::Schematic>(std::move(read.schematic));
}

std::shared_ptr<const qrn::Schematic> kit()
{
    static const auto description = load(BinaryData::quarnelkit_json, BinaryData::quarnelkit_jsonSize);
    return description;
}

// A level pot after an RC low-pass: a knob and no switch.
const char* const kNoSwitchJson = R"({
  "format": 1,
  "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd", "ground": true}, {"id": "a"}],
  "schematic": {"id": "rc", "name": "RC", "version": "1", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 10000},
    {"id": "C1", "type": "capacitor", "pins": ["a", "gnd"], "value": 1e-8},
    {"id": "P1", "type": "pot", "pins": ["a", "out", "gnd"], "value": 100000}
  ],
  "controls": [
    {"parameter": "knob1", "label": "LEVEL", "role": "level", "elements": ["P1"], "default": 0.7}
  ]
})";

// Waits for the worker's next answer; false after the timeout.
bool awaitResult(ui::FrequencyWorker& worker, ui::FrequencyWorker::Result& result, int& generation,
                 std::chrono::seconds timeout = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (worker.take(result, generation))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(FrequencyWorkerResult, KitSwitchPositionsShowOrderedAudioFrequencies)
{
    const auto description = kit();
    const auto setup = qrn::defaultSetup(*description);
    const auto r = ui::FrequencyWorker::compute(*description, setup);

    ASSERT_EQ(r.frequencies.size(), 5u);
    ASSERT_EQ(r.active.size(), description->controls.size());
    int switches = 0;
    for (const auto& control : description->controls) {
        if (!control.isSwitch)
            continue;
        ++switches;
        const auto& list = r.frequencies[static_cast<std::size_t>(control.slot)];
        SCOPED_TRACE("switch slot " + std::to_string(control.slot));
        ASSERT_EQ(static_cast<int>(list.size()), control.positionCount);
        for (double f : list) {
            EXPECT_TRUE(std::isfinite(f));
            EXPECT_GT(f, 10.0);
            EXPECT_LT(f, 30000.0);
        }
        // A frequency switch selects its band position by position: the frequencies run one way.
        bool rising = true, falling = true;
        for (std::size_t i = 1; i < list.size(); ++i) {
            rising = rising && list[i] > list[i - 1];
            falling = falling && list[i] < list[i - 1];
        }
        EXPECT_TRUE(rising || falling);
    }
    EXPECT_EQ(switches, 4);
    EXPECT_TRUE(r.frequencies[4].empty());
}

TEST(FrequencyWorkerResult, CircuitWithoutSwitchesGivesEmptyListsAndActivity)
{
    const auto description = load(kNoSwitchJson, static_cast<int>(std::strlen(kNoSwitchJson)));
    const auto r = ui::FrequencyWorker::compute(*description, qrn::defaultSetup(*description));
    ASSERT_EQ(r.frequencies.size(), 5u);
    for (const auto& list : r.frequencies) EXPECT_TRUE(list.empty());
    ASSERT_EQ(r.active.size(), 1u);
    EXPECT_TRUE(r.active[0]);  // the level pot changes the output
}

TEST(FrequencyWorkerThreads, OnlyTheLatestOfTwoWaitingRequestsIsComputed)
{
    const auto description = kit();
    auto first = qrn::defaultSetup(*description);
    auto second = first;
    // A different capacitor in the first band moves its switch frequencies.
    for (std::size_t i = 0; i < description->components.size(); ++i)
        if (description->components[i].kind == qrn::Kind::Capacitor) {
            second.values[i] *= 2.0;
            break;
        }

    ui::FrequencyWorker worker;
    worker.post(description, first, 1);
    worker.post(description, second, 2);  // replaces the first before the thread runs
    worker.startThread(juce::Thread::Priority::low);

    ui::FrequencyWorker::Result result;
    int generation = -1;
    ASSERT_TRUE(awaitResult(worker, result, generation));
    EXPECT_EQ(generation, 2);
    EXPECT_EQ(worker.published(), 1);
    const auto expected = ui::FrequencyWorker::compute(*description, second);
    EXPECT_EQ(result.frequencies, expected.frequencies);
    EXPECT_EQ(result.active, expected.active);

    // Nothing further is published while no request waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(worker.take(result, generation));
}

TEST(FrequencyWorkerThreads, AnswersCarryTheirOwnGenerationUpToTheLatest)
{
    const auto description = kit();
    const auto setup = qrn::defaultSetup(*description);
    ui::FrequencyWorker worker;
    worker.startThread(juce::Thread::Priority::low);

    // Posted while the thread may be busy with the previous one: the last answer is the latest
    // generation, and no answer claims a generation it was not computed for.
    for (int g = 1; g <= 5; ++g) worker.post(description, setup, g);
    ui::FrequencyWorker::Result result;
    int generation = -1;
    int last = 0;
    while (last != 5) {
        ASSERT_TRUE(awaitResult(worker, result, generation));
        EXPECT_GT(generation, last);
        EXPECT_LE(generation, 5);
        last = generation;
    }
    EXPECT_LE(worker.published(), 5);
}

TEST(FrequencyWorkerThreads, NullDescriptionGivesNoAnswer)
{
    ui::FrequencyWorker worker;
    worker.startThread(juce::Thread::Priority::low);
    worker.post(nullptr, qrn::Setup{}, 1);
    ui::FrequencyWorker::Result result;
    int generation = -1;
    EXPECT_FALSE(awaitResult(worker, result, generation, std::chrono::seconds(1)));
    // The thread still answers the next real request.
    worker.post(kit(), qrn::defaultSetup(*kit()), 2);
    ASSERT_TRUE(awaitResult(worker, result, generation));
    EXPECT_EQ(generation, 2);
}

TEST(FrequencyWorkerThreads, DestructionDuringAComputationReturns)
{
    const auto start = std::chrono::steady_clock::now();
    {
        ui::FrequencyWorker worker;
        worker.startThread(juce::Thread::Priority::low);
        worker.post(kit(), qrn::defaultSetup(*kit()), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The destructor waits for the pass in progress, at most 4 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
