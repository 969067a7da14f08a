// The plug-in factory: every format's wrapper calls it once per instance.

#include "plugin/processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new QuarnelProcessor(plugin::builtInDescriptions()); }
