#pragma once

// The processor as a host runs it: the block routine on an audio thread of its own for thousands
// of blocks (varying sizes, now and then the bypassed routine), while this thread (the message
// thread) does everything a user and an automating host do at once: moves knobs, switches, gain
// and bypass, turns the audio preview on and off, switches memories and circuits (structures of
// other sizes), edits, undoes and redoes, changes the language and ticks the timer, which rebuilds,
// hands structures over and frees the retired ones; and a host thread saves the state and restores
// good and damaged ones. `watched` runs one block call; the caller brackets it with whatever
// checks the audio thread.

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plugin/processor.h"
#include "tests/plugin/processor_fixture.h"

namespace qrn_test {

inline juce::String switchIdOf(int slot) { return "switch" + juce::String(slot + 1); }

struct Scenario {
    int blocks = 4000;
    double sampleRate = 48000.0;
    int channels = 2;        // 1: the mono layout
    bool session = true;     // memories, circuits, preview, edits, undo, language
    bool hostThread = true;  // a host thread saving and restoring states meanwhile
    bool timer = true;       // the message thread ticks the timer (not during an offline render)
};

// States a host thread gives back while the audio runs: two good ones (another circuit, many
// snapshots) and damaged ones (cut short, bytes flipped, a hostile document type).
inline std::vector<juce::MemoryBlock> restoredStates()
{
    std::vector<juce::MemoryBlock> states;
    auto source = kitProcessor();
    source->addStoredSetting("Voix");
    juce::MemoryBlock kit;
    source->getStateInformation(kit);
    source->selectSchematic("briquecloche");
    source->selectMemory(1);
    juce::MemoryBlock bell;
    source->getStateInformation(bell);
    states.push_back(kit);
    states.push_back(bell);

    states.emplace_back(bell.getData(), bell.getSize() / 2);
    juce::MemoryBlock flipped = kit;
    for (std::size_t i = 16; i < flipped.getSize(); i += 97) static_cast<char*>(flipped.getData())[i] ^= 0x5a;
    states.push_back(flipped);
    const std::string hostile = R"(<!DOCTYPE Quarnel [<!ENTITY a "&&a;">]><Quarnel schematic="&a;"/>)";
    juce::MemoryBlock dtd;
    const std::uint32_t header[2] = {juce::ByteOrder::swapIfBigEndian(std::uint32_t(0x21324356)),
                                     juce::ByteOrder::swapIfBigEndian(std::uint32_t(hostile.size()))};
    dtd.append(header, sizeof header);
    dtd.append(hostile.c_str(), hostile.size() + 1);
    states.push_back(dtd);
    return states;
}

// Prepares the processor for the scenario's layout and rate, as a host does before it starts the
// audio (never while blocks run).
inline void prepareFor(QuarnelProcessor& p, const Scenario& s)
{
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!p.setBusesLayout(layout))
        ADD_FAILURE() << "layout refused: " << s.channels << " channels";
    p.prepareToPlay(s.sampleRate, 512);
}

// One step of the user's session, `tick` counting them: every operation that replaces the live
// memory, the circuit or the heard structure comes round every few dozen ticks.
inline void sessionStep(QuarnelProcessor& p, int tick)
{
    switch (tick % 16) {
    case 1: {
        qrn::Setup preview = p.currentSetup();
        for (double& v : preview.values) v *= 1.0 + 0.1 * double(tick % 3);
        p.setAudioPreview(preview);
        break;
    }
    case 3: p.clearAudioPreview(); break;
    case 5: p.selectMemory((tick / 16) % 2); break;
    case 7: {
        // The host thread may change the circuit meanwhile: both read in one hold.
        const auto [description, setup] = p.currentCircuit();
        for (std::size_t i = 0; i < description->components.size() && i < setup.values.size(); ++i) {
            if (description->components[i].kind == qrn::Kind::Resistor) {
                p.setComponent(int(i), setup.values[i] * (tick % 2 == 0 ? 1.5 : 0.75), qrn::Taper::lin, 0.0);
                break;
            }
        }
        break;
    }
    case 9: p.undo(); break;
    case 10: p.redo(); break;
    case 11: p.addStoredSetting("Instantané " + std::to_string(tick)); break;
    case 13: {
        // Circuits of other sizes, the kit and the bell included.
        std::vector<std::string> ids;
        for (const auto& d : p.descriptionList()) ids.push_back(d->id);
        p.selectSchematic(ids[std::size_t(tick / 16) % ids.size()]);
        break;
    }
    case 15: p.useLanguage((tick / 16) % 2 == 0 ? "en" : "fr"); break;
    default: break;
    }
}

// Ticks of the message thread that the blocks of one scenario wait for: three rounds of the
// session's sixteen steps.
constexpr int kPacedTicks = 48;

template <typename Watched>
int runThreadedScenario(QuarnelProcessor& p, const Scenario& s, Watched watched)
{
    prepareFor(p, s);
    const std::vector<juce::MemoryBlock> states = s.hostThread ? restoredStates() : std::vector<juce::MemoryBlock>{};
    std::atomic<bool> done{false};
    // The audio thread keeps pace with the message thread: block b waits (outside the watched
    // call) until a share of kPacedTicks ticks as large as its share of the blocks has run, so that
    // the session's steps come round during the blocks however the machine schedules the threads.
    std::atomic<int> ticksRun{0};

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(s.channels, 512);
        juce::MidiBuffer midi;
        const int sizes[] = {512, 1, 33, 256, 0, 480};
        long n = 0;
        for (int b = 0; b < s.blocks; ++b) {
            while (ticksRun.load() < int(long(b) * kPacedTicks / s.blocks))
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            const int size = sizes[b % 6];
            buffer.setSize(s.channels, size, false, false, true);  // never grows: 512 is the largest
            for (int i = 0; i < size; ++i) {
                const float x = float(0.5 * std::sin(0.031 * double(n++)));
                for (int c = 0; c < s.channels; ++c) buffer.setSample(c, i, c == 0 ? x : -x);
            }
            watched([&] {
                if (b % 97 == 50)
                    p.processBlockBypassed(buffer, midi);
                else
                    p.processBlock(buffer, midi);
            });
        }
        done.store(true);
    });

    // The host's own thread: saves, and restores a good or a damaged state, in turn.
    std::thread host;
    if (s.hostThread) {
        host = std::thread([&] {
            for (std::size_t k = 0; !done.load(); ++k) {
                juce::MemoryBlock saved;
                p.getStateInformation(saved);
                const auto& state = k % 3 == 0 ? saved : states[k % states.size()];
                p.setStateInformation(state.getData(), int(state.getSize()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    int tick = 0;
    while (!done.load()) {
        setParameter(p, switchIdOf(tick % 4), float(1 + tick % 3));
        setParameter(p, "knob" + juce::String(1 + tick % 6), float(tick % 11) / 10.0f);
        setParameter(p, "gain", float(tick % 13) - 6.0f);
        if (tick % 7 == 0)
            setParameter(p, "bypass", float((tick / 7) % 2));
        if (s.session)
            sessionStep(p, tick);
        else if (tick % 10 == 0)
            p.addStoredSetting("Instantané");  // an edit the timer builds for
        else if (tick % 10 == 5)
            p.deleteStoredSetting(0);
        if (s.timer)
            p.timerCallback();
        ticksRun.store(++tick);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    audio.join();
    if (host.joinable())
        host.join();
    if (s.timer)
        p.timerCallback();
    return tick;
}

}  // namespace qrn_test
