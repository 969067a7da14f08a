// Any bytes read as the Standalone's settings file end in no properties or in properties the
// framework's Standalone may read with its own readers: a value it parses as XML is the
// framework's own writing, which its parser goes through safely (it may still refuse a name the
// framework's writer took: the device setup then starts from the defaults), the plug-in's state
// allocates no more than its text carries; written again and read again, the same properties.
// Never a crash, a hang or a leak.
//
// Input: the file's bytes.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = plugin::readSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read)
        return 0;
    for (int i = 0; i < read->size(); ++i) {
        const auto& value = read->getAllValues()[i];
        // As the framework's Standalone reads the device setup.
        if (value.containsChar('<')) {
            juce::parseXML(value);
        }
        // As it reads the plug-in's state.
        if (read->getAllKeys()[i] == "filterState") {
            juce::MemoryBlock block;
            block.fromBase64Encoding(value);
            if (block.getSize() > std::size_t(value.length()))
                std::abort();
        }
    }
    const auto again = plugin::readSettingsText(plugin::settingsText(*read));
    if (!again || *again != *read)
        std::abort();
    return 0;
}
