#pragma once

#include <juce_core/juce_core.h>

// A framework string from a UTF-8 literal: handed a plain char*, the framework takes it as ASCII.
inline juce::String u8(const char* text) { return juce::String::fromUTF8(text); }
