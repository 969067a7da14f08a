#pragma once

// The XML inside the plug-in state that the host keeps, read and written with nothing but the
// framework's core module, so that the whole reading (the binary wrapper, the XML and what the
// root carries) can be fuzzed without the audio side of the framework.
//
// A state comes from outside: a shared host project, a preset, a damaged disk. Its reading must
// neither crash, freeze nor take time out of proportion to its size, whatever the bytes.

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string_view>

#include "session/host_state.h"

namespace plugin {

// The XML of a state in the framework's binary wrapper ("VC2!", a length field, the XML text),
// or nothing when it cannot be read. The text is parsed by pugixml, a parser made for input from
// anywhere (in time linear in its size, within its buffer), never by the framework's: that one
// reads past its buffer, overflows and hangs on texts a few bytes long. A text that is no
// well-formed XML, is not UTF-8, nests more than a few dozen levels, repeats an attribute or holds
// a document type or entity declaration (this plug-in never writes one) is no XML. Every state
// the framework writes reads back as the framework's own parser reads it.
std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int size);

// An XML text from outside (UTF-8) as the framework's elements, read exactly as readStateXml
// reads the text inside its wrapper, or nothing when it refuses it. The Standalone's settings file
// is read through here too.
std::unique_ptr<juce::XmlElement> readXmlText(std::string_view text);

// The framework's binary wrapper around `xml`, byte for byte what its audio processor writes.
void writeStateXml(const juce::XmlElement& xml, juce::MemoryBlock& destination);

// A parameter element's "value" text as a number, read whatever the process locale: blanks and a
// "+" may lead, the number may be followed by anything, a text that starts with no number reads
// 0 (as the framework always read it). Nothing for a value that is no finite number once
// narrowed to the parameter's float ("nan", "inf", 1e39, an exponent of any number of digits).
std::optional<double> parameterValue(std::string_view text);

// Every root child's "value" read by parameterValue: a child whose value is no finite number is
// removed (a parameter restored from it would keep a value that silences the engine and is saved
// again; without its element it takes its default), every other value is written back as the
// parameter tree writes a number, so the framework's own conversion later sees only such a text.
void settleParameterValues(juce::XmlElement& root);

// The root's "schematic", "session" and old "setup" texts, each empty when missing.
qrn::StateTexts stateTexts(const juce::XmlElement& root);

}  // namespace plugin
