/*
 * Computes the response view's curves and builds the keys that tell when a costly result is out of
 * date. A curve is the analysis of a setup as heard, on one common frequency list, with the output
 * gain added to its levels afterwards. The key builders copy what a result depends on into plain
 * values that can be compared whole, turning doubles into their bits.
 */
#include "ui/response_curves.h"

#include <bit>

#include "sim/curve.h"

namespace ui {
namespace {

// The levels are in dB, so a gain is a plain addition: -12 dB with a gain of 6 dB gives -6 dB. The
// phases do not pass through here.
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

// Equal bits mean an unchanged value, even for a NaN, which == would report as changed at each
// comparison. In return 0.0 and -0.0 count as different.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

HeardKey heardKey(const qrn::Setup& heard)
{
    HeardKey key;
    key.values.reserve(heard.values.size());
    for (double value : heard.values) key.values.push_back(bits(value));
    key.source = bits(heard.source);
    key.load = bits(heard.load);
    key.seriesMode = heard.seriesMode;
    return key;
}

}  // namespace

ResponseCurves computeResponseCurves(const qrn::Schematic& schematic, const qrn::Setup& working,
                                     const qrn::SeriesSet& series, double gainDb, bool withReference)
{
    ResponseCurves out;
    const auto heard = heardCurve(schematic, working, series);
    if (heard.ok) {
        // The second curve costs a whole further analysis, so it is made only when the two modes
        // would differ.
        if (qrn::anyOutOfSeries(schematic, working, series)) {
            // With the series mode on the heard curve is the snapped one, so the other is exact.
            qrn::Setup inverted = working;
            inverted.seriesMode = !working.seriesMode;
            const auto other = heardCurve(schematic, inverted, series);
            // The other curve has no frequency list of its own: it is kept only when its points
            // match the heard curve's one for one.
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

    // The reference is drawn against the heard curve's frequencies, so when that curve failed the
    // list is empty and the reference stays invalid too.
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

CurveKey curveKey(const void* schematic, int editCounter, double gainDb, bool withReference, const qrn::Setup& heard,
                  int resistors, int capacitors, int inductors)
{
    CurveKey key;
    key.schematic = schematic;
    key.editCounter = editCounter;
    key.gainDb = bits(gainDb);
    key.withReference = withReference;
    for (std::size_t i = 0; i < key.knobs.size(); ++i) key.knobs[i] = bits(heard.knobs[i]);
    key.switches = heard.switches;
    key.heard = heardKey(heard);
    key.resistors = resistors;
    key.capacitors = capacitors;
    key.inductors = inductors;
    return key;
}

RequestKey requestKey(const qrn::Schematic& schematic, int editCounter, const qrn::Setup& heard, int resistors,
                      int capacitors, int inductors)
{
    RequestKey key;
    key.schematic = &schematic;
    key.editCounter = editCounter;
    // Positions are stored in the order of the schematic's controls, skipping knobs, so two keys
    // of one schematic compare switch by switch.
    for (const auto& control : schematic.controls)
        if (control.isSwitch)
            key.positions.push_back(qrn::effectivePosition(schematic, heard, control.slot));
    key.resistors = resistors;
    key.capacitors = capacitors;
    key.inductors = inductors;
    key.heard = heardKey(heard);
    return key;
}

PictureKey pictureKey(const void* schematic, int editCounter, const qrn::Setup& setup)
{
    return {schematic, editCounter, setup.switches};
}

}  // namespace ui
