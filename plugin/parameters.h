#pragma once

// The thirteen host parameters: their layout (ids, ranges, defaults, value texts), the parameter
// class that asks the processor for its name, and the names themselves, which follow the current
// circuit and the interface language while ids, ranges and defaults stay those of the kit.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/schematic.h"

namespace ui {
class Strings;
}

class QuarnelProcessor;

namespace plugin {

using ParameterNames = std::map<juce::String, juce::String>;

// Host parameter ids, in host order.
juce::String knobId(int slot);    // "knob1" .. "knob6" for slots 0..5
juce::String switchId(int slot);  // "switch1" .. "switch5" for slots 0..4
inline const juce::String kGainId = "gain";
inline const juce::String kBypassId = "bypass";

// A section name as it follows a label inside a parameter name: its first character lower-cased
// ("Grave" -> "grave", "Médium" -> "médium"). The mapping is a fixed table, never the process
// locale, so a host running under any locale shows the same names.
std::string sectionName(const std::string& section);

// The eleven control names of a description in the text service's current language, then
// "gain" and "bypass"; equal control names numbered in host order.
ParameterNames parameterNamesFor(const qrn::Schematic& schematic, const ui::Strings& strings);

// The knob's text: ten times its 0..1 value with two decimals and "." ("5.00" for 0.5), and the
// inverse for typed text, so that text shown by a host reads back as the same value. Neither
// depends on the process locale; the text-to-value direction also accepts "," as decimal mark.
juce::String knobText(float value);
float knobValueFromText(const juce::String& text);

// Bypass is on from 0.5 up: the block routine, the state restore and the parameter's own text
// (the framework writes "On" from 0.5) agree on this one rule.
inline bool bypassOn(float raw) { return raw >= 0.5f; }

// How near a parameter must already be to a value the processor sets: parameters are floats in
// 0..1, so the same plain value may come back a float step away (about 6e-8 just below 1). 1e-7
// takes that rounding for no change and lies far below any move of a knob or a switch.
inline constexpr double kParameterTolerance = 1e-7;

// The parameter holds `normalised` to within `tolerance`: setting it would tell the host of a
// change that is none.
inline bool holdsWithin(const juce::AudioProcessorParameter& parameter, float normalised, double tolerance)
{
    return std::abs(double(normalised) - double(parameter.getValue())) <= tolerance;
}

// A framework parameter whose name is the processor's current name for its id.
template <typename Base>
class QuarnelNamedParameter : public Base {
public:
    template <typename... Args>
    explicit QuarnelNamedParameter(QuarnelProcessor& owner, Args&&... args)
        : Base(std::forward<Args>(args)...), processor(owner)
    {
    }
    ~QuarnelNamedParameter() override = default;

    juce::String getName(int maximumStringLength) const override;

private:
    QuarnelProcessor& processor;
};

// A switch parameter: whole positions 1 to 12. The framework's integer parameter reports itself
// continuous, so hosts drew the switches as 0-1 faders; this one tells the VST3, LV2 and AU wrappers
// that it has twelve steps.
class QuarnelSwitchParameter final : public QuarnelNamedParameter<juce::AudioParameterInt> {
public:
    using QuarnelNamedParameter<juce::AudioParameterInt>::QuarnelNamedParameter;

    bool isDiscrete() const override { return true; }
};

// The layout for the first description (the kit): its control defaults and the given gain
// default, fixed for the life of the processor.
juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout(QuarnelProcessor& owner, const qrn::Schematic& kit,
                                                                    double gainDefault);

}  // namespace plugin
