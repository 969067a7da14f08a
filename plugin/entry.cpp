// The plug-in factory: every format's wrapper calls it once per instance. The user's settings are
// read here, not by the processor: the interface language for the host parameter names, the series
// for the circuit.

#include "plugin/processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuarnelProcessor(plugin::builtInDescriptions(), plugin::takeStartSettings());
}
