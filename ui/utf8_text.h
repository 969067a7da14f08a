#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace ui {

// The framework's string of UTF-8 bytes: handed a plain char*, the framework takes it as ASCII.
inline juce::String fromUtf8(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

}  // namespace ui
