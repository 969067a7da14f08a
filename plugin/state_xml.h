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
#include <utility>
#include <vector>

#include "session/host_state.h"

namespace plugin {

// The thirteen host parameters' ids, in host order: the only parameters a state brings back.
inline constexpr std::array<std::string_view, 13> kStateParameterIds{
    "knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
    "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};

// The order a saved state writes its parameters in: their ids' byte order. The framework's
// parameter tree makes its elements in that order (it keeps its parameters in a map by id), so
// that every state saved before holds them so, and is saved again with the same bytes.
inline constexpr std::array<std::string_view, 13> kSavedParameterOrder{
    "bypass", "gain",    "knob1",   "knob2",   "knob3",   "knob4",  "knob5",
    "knob6",  "switch1", "switch2", "switch3", "switch4", "switch5"};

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

// An XML element read from outside, as our own record: its name, its attributes in the text's
// order, and its children in order, each an element or a text. A text is a run of character data
// (the comments and processing instructions inside it left out, as the framework's parser leaves
// them out) or one CDATA section; blank runs are left out.
struct XmlNode {
    std::string name;  // empty for a text
    std::string text;  // a text's characters
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlNode> children;
    bool isText() const { return name.empty(); }
};

// An XML text from outside (UTF-8) as our record, or nothing when it refuses it: the Standalone's
// settings file is read through here. The text is parsed by pugixml, a parser made for input from
// anywhere, never by the framework's: that one reads past its buffer, overflows and hangs on texts
// a few bytes long. A text that is no well-formed XML, is not UTF-8, nests more than a few dozen
// levels, repeats an attribute, holds a name the framework's elements cannot take, a document type
// or entity declaration, or more elements, attributes or texts than kMaxXmlElements,
// kMaxXmlAttributes and kMaxXmlTexts is refused. Time and memory are linear in the text's size,
// whatever its nodes (texts, comments and CDATA sections included).
inline constexpr int kMaxXmlElements = 1024;
inline constexpr int kMaxXmlAttributes = 1024;
inline constexpr int kMaxXmlTexts = 1024;
std::optional<XmlNode> readXmlRecord(std::string_view text);

// The framework's elements for a record read, when a framework writer or caller needs them: built
// from the record, never from the outside text. The record's counts bound the work (the
// framework's elements take time with the square of their attributes, and keep every attribute
// name in a pool for the life of the process).
std::unique_ptr<juce::XmlElement> frameworkXml(const XmlNode& node);

// readXmlRecord, then frameworkXml: every text the framework writes within the counts reads back
// as the framework's own parser reads it.
std::unique_ptr<juce::XmlElement> readXmlText(std::string_view text);

// The framework's binary wrapper around `xml`, byte for byte what its audio processor writes.
void writeStateXml(const juce::XmlElement& xml, juce::MemoryBlock& destination);

// A parameter element's "value" text as a number, read whatever the process locale: blanks and a
// "+" may lead, the number may be followed by anything, a text that starts with no number reads
// 0 (as the framework always read it). Nothing for a value that is no finite number once
// narrowed to the parameter's float ("nan", "inf", 1e39, an exponent of any number of digits).
std::optional<double> parameterValue(std::string_view text);

}  // namespace plugin
