#include "ui/response_curves.h"

#include "sim/curve.h"

namespace ui {
namespace {

std::vector<double> shifted(const std::vector<double>& levels, double gainDb)
{
    std::vector<double> out;
    out.reserve(levels.size());
    for (double v : levels) out.push_back(v + gainDb);
    return out;
}

qrn::Curve heardCurve(const qrn::Schematic& schematic, const qrn::Setup& setup, const qrn::SeriesSet& series)
{
    return qrn::curve(schematic, qrn::heardSetup(schematic, setup, series), qrn::curveFrequencies());
}

// What a preview may change of the circuit heard: its values, terminals and series mode (a double
// in the framework's full-precision text).
juce::String structureKey(const qrn::Setup& heard)
{
    juce::String key;
    for (double value : heard.values) key << juce::String(value) << ",";
    key << juce::String(heard.source) << "," << juce::String(heard.load) << "," << (heard.seriesMode ? "1" : "0");
    return key;
}

}  // namespace

ResponseCurves computeResponseCurves(const qrn::Schematic& schematic, const qrn::Setup& working,
                                     const qrn::SeriesSet& series, double gainDb, bool withReference)
{
    ResponseCurves out;
    const auto heard = heardCurve(schematic, working, series);
    if (heard.ok) {
        if (qrn::anyOutOfSeries(schematic, working, series)) {
            // With the series mode on the heard curve is the snapped one, so the other is exact.
            qrn::Setup inverted = working;
            inverted.seriesMode = !working.seriesMode;
            const auto other = heardCurve(schematic, inverted, series);
            if (other.ok && other.magnitudes.size() == heard.magnitudes.size()) {
                out.hasOther = true;
                out.otherIsExact = working.seriesMode;
                out.other = shifted(other.magnitudes, gainDb);
            }
        }
        out.curveValid = true;
        out.frequencies = heard.frequencies;
        out.phase = heard.phases;
        out.curve = shifted(heard.magnitudes, gainDb);
    }

    if (withReference) {
        // The description's own values, heard with the same knobs, switches, links and terminals.
        qrn::Setup reference = qrn::defaultSetup(schematic);
        reference.knobs = working.knobs;
        reference.switches = working.switches;
        reference.links = working.links;
        reference.source = working.source;
        reference.load = working.load;
        reference.seriesMode = working.seriesMode;
        const auto response = heardCurve(schematic, reference, series);
        if (response.ok && response.magnitudes.size() == out.frequencies.size() && !out.frequencies.empty()) {
            out.referenceValid = true;
            out.reference = shifted(response.magnitudes, gainDb);
        }
    }
    return out;
}

juce::String addressKey(const void* address)
{
    return juce::String::toHexString(static_cast<juce::pointer_sized_int>(reinterpret_cast<std::uintptr_t>(address)));
}

juce::String curveKey(const void* schematic, int editCounter, double gainDb, bool withReference,
                      const qrn::Setup& heard, int resistors, int capacitors, int inductors)
{
    juce::String key = addressKey(schematic) + "|" + juce::String(editCounter) + "|" + juce::String(gainDb) + "|" +
                       (withReference ? "1" : "0") + "|";
    for (double knob : heard.knobs) key << juce::String(knob) << ",";
    for (int position : heard.switches) key << juce::String(position) << ",";
    key << "|" << structureKey(heard) << "|" << juce::String(resistors) << juce::String(capacitors)
        << juce::String(inductors);
    return key;
}

juce::String requestKey(const qrn::Schematic& schematic, int editCounter, const qrn::Setup& heard, int resistors,
                        int capacitors, int inductors)
{
    juce::String key = addressKey(&schematic) + "|" + juce::String(editCounter) + "|";
    for (const auto& control : schematic.controls)
        if (control.isSwitch)
            key << juce::String(qrn::effectivePosition(schematic, heard, control.slot)) << ",";
    key << "|" << juce::String(resistors) << juce::String(capacitors) << juce::String(inductors) << "|"
        << structureKey(heard);
    return key;
}

juce::String pictureKey(const void* schematic, int editCounter, const qrn::Setup& setup)
{
    juce::String key = addressKey(schematic) + "|" + juce::String(editCounter) + "|";
    for (int position : setup.switches) key << juce::String(position) << ",";
    return key;
}

}  // namespace ui
