#pragma once

// The XML inside the plug-in state that the host keeps, read and written with nothing but the
// framework's core module, so that the whole reading (the binary wrapper, the XML and what the
// root carries) can be fuzzed without the audio side of the framework.
//
// A state comes from outside: a shared host project, a preset, a damaged disk. Its reading must
// neither crash, freeze nor take time out of proportion to its size, whatever the bytes.

#include <juce_core/juce_core.h>

#include <memory>

#include "session/host_state.h"

namespace plugin {

// The XML of a state in the framework's binary wrapper ("VC2!", a length field, the XML text),
// or nothing when it cannot be read. Besides what the framework's own reader refuses, a text that
// is not UTF-8, nests too deeply, holds a document type or entity declaration (this plug-in never
// writes one, and the framework's parser expands entities without limit), stops inside a
// character reference, or would cost the framework's parser time out of proportion to its size
// is no XML. The root's attribute texts are read in time linear in their length.
std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int size);

// The framework's binary wrapper around `xml`, byte for byte what its audio processor writes.
void writeStateXml(const juce::XmlElement& xml, juce::MemoryBlock& destination);

// Removes the root's children whose "value" is not a finite number ("nan", "inf", 1e999): a
// parameter restored from such an element would keep a value that silences the engine and is
// saved again. A parameter without its element takes its default.
void dropNonFiniteValues(juce::XmlElement& root);

// The root's "schematic", "session" and old "setup" texts, each empty when missing.
qrn::StateTexts stateTexts(const juce::XmlElement& root);

}  // namespace plugin
