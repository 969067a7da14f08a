#pragma once

// The XML inside the plug-in state that the host keeps, read and written with nothing but the
// framework's core module, so that the whole reading (the binary wrapper, the XML and what the
// root carries) can be fuzzed without the audio side of the framework.
//
// A state comes from outside: a shared host project, a preset, a damaged disk. Its reading must
// neither crash, freeze nor take time out of proportion to its size, whatever the bytes.

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/host_state.h"

namespace plugin {

// The thirteen host parameters' ids, in host order: the only parameters a state brings back.
inline constexpr std::array<std::string_view, 13> kStateParameterIds{
    "knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
    "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};

// A parameter a state holds: its id (one of kStateParameterIds) and its plain value, a finite
// number that a float holds.
struct StateParameter {
    std::string id;
    double value = 0.0;
    bool operator==(const StateParameter&) const = default;
};

// What a host state holds, and nothing else: the root's texts (the current circuit's id, the
// session, the old setup), the build that wrote it, and the parameters by id, each once, in the
// state's order.
struct StateRecord {
    qrn::StateTexts texts;
    std::string build;  // "devVersion"
    std::vector<StateParameter> parameters;
};

// The state inside the framework's binary wrapper ("VC2!", a length field, the XML text) as our
// own record, or nothing when it is no state of this plug-in. The wrapper is read here, the text
// parsed by pugixml (linear in its size, within its buffer), and the record taken from the parsed
// document by this rule, so that nothing from outside reaches the framework's readers:
// - the text must be well-formed UTF-8 XML without a document type or entity declaration, and its
//   root element be named "Quarnel" in any letter case;
// - from the root, the attributes "schematic", "session", "setup" and "devVersion" are read (each
//   must be UTF-8 once its references are replaced; one of them twice refuses the state); any
//   other attribute is dropped unread;
// - from the root's children, the elements "PARAM" whose "id" is one of kStateParameterIds and
//   whose "value" reads as a finite number (parameterValue) are kept, the first of each id; a
//   parameter without such an element takes its default. Every other node (other elements, a
//   second element for an id, anything below a PARAM, texts, comments) is dropped unread.
// Time and memory are linear in the text's size; the record is at most the size of its texts.
std::optional<StateRecord> readStateRecord(const void* data, int size);

// The same rule over an XML text already out of its wrapper (UTF-8).
std::optional<StateRecord> readStateRecordText(std::string_view text);

// An XML text from outside (UTF-8) as the framework's elements, or nothing when it refuses it: the
// Standalone's settings file is read through here. The text is parsed by pugixml, a parser made for
// input from anywhere, never by the framework's: that one reads past its buffer, overflows and
// hangs on texts a few bytes long. A text that is no well-formed XML, is not UTF-8, nests more than
// a few dozen levels, repeats an attribute, holds a document type or entity declaration, or holds
// more elements or attributes than kMaxXmlElements and kMaxXmlAttributes is refused: the
// framework's elements take time that grows with the square of their children and attributes, and
// keep every attribute name in a pool for the life of the process. Every text the framework
// writes within those counts reads back as the framework's own parser reads it.
inline constexpr int kMaxXmlElements = 1024;
inline constexpr int kMaxXmlAttributes = 1024;
std::unique_ptr<juce::XmlElement> readXmlText(std::string_view text);

// The framework's binary wrapper around `xml`, byte for byte what its audio processor writes.
void writeStateXml(const juce::XmlElement& xml, juce::MemoryBlock& destination);

// A parameter element's "value" text as a number, read whatever the process locale: blanks and a
// "+" may lead, the number may be followed by anything, a text that starts with no number reads
// 0 (as the framework always read it). Nothing for a value that is no finite number once
// narrowed to the parameter's float ("nan", "inf", 1e39, an exponent of any number of digits).
std::optional<double> parameterValue(std::string_view text);

}  // namespace plugin
