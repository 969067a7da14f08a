#include "plugin/processor.h"

#include <algorithm>
#include <cmath>

#include "sim/curve.h"
#include "sim/structure.h"
#include "ui/strings.h"

QuarnelProcessor::QuarnelProcessor(qrn::DescriptionList list, const qrn::SeriesSet& series)
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      bench(std::move(list), series),
      parameters(*this, nullptr, juce::Identifier("Quarnel"), startParameters())
{
    for (int i = 0; i < qrn::kKnobSlots; ++i)
        knobValues[std::size_t(i)] = parameters.getRawParameterValue(plugin::knobId(i));
    for (int i = 0; i < qrn::kSwitchSlots; ++i)
        switchValues[std::size_t(i)] = parameters.getRawParameterValue(plugin::switchId(i));
    gainValue = parameters.getRawParameterValue(plugin::kGainId);
    bypassParameter = parameters.getParameter(plugin::kBypassId);
    bypassValue = parameters.getRawParameterValue(plugin::kBypassId);
    for (auto& p : peak) p.store(0.0f);

    for (int i = 0; i < qrn::kSwitchSlots; ++i) lastSwitch[std::size_t(i)].store(switchParameter(i));

    storeEngineInputs();
    rebuild();
    // From the start, a save that cannot complete has a whole state to give.
    keepWholeState();
    startTimerHz(kHousekeepingHz);
}

QuarnelProcessor::~QuarnelProcessor()
{
    // First, so that no tick runs on a half-destroyed processor.
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout QuarnelProcessor::startParameters()
{
    refreshParameterNames();
    const auto& description = *bench.description();
    return plugin::parameterLayout(*this, description, qrn::compensationGainDb(description, bench.setup()));
}

// createEditor: editor.cpp, beside the editor it makes.

// getStateInformation and setStateInformation: host_state.cpp.

bool QuarnelProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto out = layout.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layout.getMainInputChannelSet() == out;
}

// ---- Host parameter names ----------------------------------------------------------------------

void QuarnelProcessor::refreshParameterNames()
{
    std::shared_ptr<const qrn::Schematic> current;
    {
        const juce::ScopedLock lock(stateLock);
        current = bench.description();
    }
    auto names = plugin::parameterNamesFor(*current, ui::Strings::get());
    {
        const juce::SpinLock::ScopedLockType lock(nameLock);
        // Hosts rescan every parameter when told: they are told only of names that changed.
        if (names == parameterNames)
            return;
        parameterNames.swap(names);
    }
    // The old map is freed here, outside the spin lock.
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
}

juce::String QuarnelProcessor::parameterName(const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock(nameLock);
    const auto found = parameterNames.find(id);
    return found == parameterNames.end() ? id : found->second;
}

// ---- Audio path --------------------------------------------------------------------------------

void QuarnelProcessor::prepareToPlay(double sampleRate, int)
{
    const int outputs = getMainBusNumOutputChannels();
    engine.prepare(sampleRate, outputs < 2 ? 1 : outputs);
    if (engine.latency != getLatencySamples())
        setLatencySamples(engine.latency);
    storeEngineInputs();
    rebuild();
    // JUCE's LV2 wrapper prepares the processor once, as the host instantiates the plug-in, after
    // it listens to the parameters.
    announceValuesToLv2Host();
}

void QuarnelProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters()) {
        // The bypass is the host's port, not a property the host is offered.
        if (parameter == bypassParameter)
            continue;
        // The same value again: the wrapper marks it changed and sends it with the next block.
        parameter->setValueNotifyingHost(parameter->getValue());
    }
}

void QuarnelProcessor::storeEngineInputs()
{
    for (int i = 0; i < qrn::kKnobSlots; ++i) {
        engine.setKnobTarget(i, double(knobValues[std::size_t(i)]->load()));
    }
    engine.setGainDb(double(gainValue->load()));
    // In LV2 the bypass is the host's port alone (processBlockBypassed): a bypass parameter a
    // restored state left on would leave the host no control to turn it off.
    engine.setBypass(wrapperType != wrapperType_LV2 && plugin::bypassOn(bypassValue->load()));
}

void QuarnelProcessor::run(juce::AudioBuffer<float>& buffer, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;
    const int length = buffer.getNumSamples();

    const int outputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int c = getTotalNumInputChannels(); c < outputs; ++c) buffer.clear(c, 0, length);

    storeEngineInputs();
    if (bypassed)
        engine.setBypass(true);

    // Offline, the message thread's timer may never run during the render: this thread empties
    // the retire slots (so that the engine can take a new structure at once) and rebuilds a stale
    // circuit itself. Both allocate or free, which is allowed only here.
    const bool offline = isNonRealtime();
    engine.setOfflineRendering(offline);
    if (offline) {
        engine.collectRetired();
        if (structureIsStale())
            rebuild();
    }

    const int n = std::min(buffer.getNumChannels(), getMainBusNumOutputChannels());
    engine.process(buffer.getArrayOfWritePointers(), n, length);

    for (int c = 0; c < std::min(n, 2); ++c) {
        const float magnitude = buffer.getMagnitude(c, 0, length);
        auto& meter = peak[std::size_t(c)];
        float seen = meter.load();
        while (magnitude > seen && !meter.compare_exchange_weak(seen, magnitude)) {}
        if (magnitude >= 1.0f)
            clip.store(true);
    }
}

// ---- Structure rebuild and timer ---------------------------------------------------------------

int QuarnelProcessor::switchParameter(int slot) const
{
    return int(std::lrint(switchValues[std::size_t(slot)]->load()));
}

qrn::ParameterValues QuarnelProcessor::parameterValues() const
{
    qrn::ParameterValues values;
    for (int i = 0; i < qrn::kKnobSlots; ++i) values.knobs[std::size_t(i)] = double(knobValues[std::size_t(i)]->load());
    for (int i = 0; i < qrn::kSwitchSlots; ++i) values.switches[std::size_t(i)] = switchParameter(i);
    values.gain = double(gainValue->load());
    return values;
}

qrn::Setup QuarnelProcessor::currentSetup() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.setup();
}

qrn::Setup QuarnelProcessor::setupWithParameters() const
{
    const qrn::ParameterValues values = parameterValues();
    const juce::ScopedLock lock(stateLock);
    return bench.setupWith(values);
}

qrn::Setup QuarnelProcessor::setupToHear() const
{
    const qrn::ParameterValues values = parameterValues();
    const juce::ScopedLock lock(stateLock);
    return bench.setupToHear(values);
}

// ---- Reads for the views ------------------------------------------------------------------------

std::shared_ptr<const qrn::Schematic> QuarnelProcessor::currentDescription() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.description();
}

QuarnelProcessor::Circuit QuarnelProcessor::currentCircuit() const
{
    const juce::ScopedLock lock(stateLock);
    return {bench.description(), bench.setup()};
}

qrn::DescriptionList QuarnelProcessor::descriptionList() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.descriptions();
}

qrn::SeriesSet QuarnelProcessor::currentSeries() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.series();
}

int QuarnelProcessor::liveMemory() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.memorySlot();
}

void QuarnelProcessor::rebuild()
{
    // Read first: a change committed while this build runs leaves the counters apart, and the
    // next tick builds again.
    const int count = editCounter.load();
    qrn::Setup heard;
    std::shared_ptr<const qrn::Schematic> description;
    qrn::SeriesSet chosen;
    {
        // The setup and the description are copied in one hold of the (recursive) lock: an offline
        // rebuild on the audio thread must never pair one circuit's setup with another's description.
        const qrn::ParameterValues values = parameterValues();
        const juce::ScopedLock lock(stateLock);
        heard = bench.setupToHear(values);
        description = bench.description();
        chosen = bench.series();
    }
    engine.submit(qrn::buildStructure(*description, qrn::heardSetup(*description, heard, chosen)));
    builtCounter.exchange(count);
}

bool QuarnelProcessor::structureIsStale() const
{
    if (builtCounter.load() != editCounter.load())
        return true;
    qrn::Setup live;
    std::shared_ptr<const qrn::Schematic> description;
    {
        const qrn::ParameterValues values = parameterValues();
        const juce::ScopedLock lock(stateLock);
        live = bench.setupWith(values);
        description = bench.description();
    }
    const auto built = engine.latestPositions();
    for (const qrn::Control& c : description->controls) {
        if (!c.isSwitch || c.slot < 0 || c.slot >= qrn::kSwitchSlots)
            continue;
        if (qrn::effectivePosition(*description, live, c.slot) != built[std::size_t(c.slot)])
            return true;
    }
    return false;
}

void QuarnelProcessor::displayKeepsHouse(bool keeps)
{
    displaysKeepingHouse = std::max(0, displaysKeepingHouse + (keeps ? 1 : -1));
    if (displaysKeepingHouse > 0) {
        stopTimer();
    } else if (!isTimerRunning()) {
        // Whatever came in while the display held it is taken at once.
        housekeep();
        startTimerHz(kHousekeepingHz);
    }
}

void QuarnelProcessor::housekeep()
{
    engine.collectRetired();

    // Linked switches the host moved apart: the workbench says which one leads since the last tick.
    const std::array<int, qrn::kSwitchSlots> switches = parameterValues().switches;
    std::array<int, qrn::kSwitchSlots> seen{};
    for (int i = 0; i < qrn::kSwitchSlots; ++i) seen[std::size_t(i)] = lastSwitch[std::size_t(i)].load();
    qrn::ParameterWrites follow;
    {
        const juce::ScopedLock lock(stateLock);
        follow = bench.followWrites(switches, seen);
    }
    for (const qrn::ParameterWrite& w : follow) {
        if (auto* parameter = parameters.getParameter(plugin::switchId(w.slot)))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(float(w.value)));
    }
    for (int i = 0; i < qrn::kSwitchSlots; ++i) lastSwitch[std::size_t(i)].store(switchParameter(i));

    if (structureIsStale())
        rebuild();
}
