#pragma once

// The Standalone's settings file (its devices, the input's muting, the plug-in's state, the
// window's place), in the format and place the framework's PropertiesFile kept it, so that a file
// of an earlier version reads as it always did. It is read by the XML reader made for outside text
// (plugin/state_xml.h), never by the framework's parser, and replaced through the one writer of
// whole files (core/file_replace.h). Only the framework's juce_core is needed: the reading is
// fuzzed without the rest.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

namespace plugin {

// The properties of a settings file's text, as the framework's PropertiesFile read them: each
// VALUE element's "name" with its element child written on one line, else its "val". Nothing for a
// text the reader refuses or whose root is no PROPERTIES. The framework's Standalone parses some
// values again with its own reader, which is not safe on outside text; what may reach it is made
// safe here:
// - a value holding "<" (the framework reads the device setup with its XML parser) is kept only as
//   the framework's own writing of what the reader makes of it, and dropped when the reader
//   refuses it or when it holds text beside elements (the framework's one-line writer fails on
//   it);
// - the plug-in's state ("filterState") is dropped unless it is a base64 text as the framework
//   writes it: its decoder allocates the byte count written before the dot on trust.
std::optional<juce::StringPairArray> readSettingsText(std::string_view text);

// The file's text for these properties, byte for byte as the framework's PropertiesFile writes
// it; a value the reader takes as XML is written as an element.
std::string settingsText(const juce::StringPairArray& properties);

// The largest settings file read: far more than the devices, the window's place and the largest
// plug-in state the Standalone keeps take (a session of 20,000 snapshots is about 9 MB as the
// file's base64). A larger file is no settings file: it is not read whole, and is set aside as an
// unreadable one.
inline constexpr juce::int64 kMaxSettingsBytes = juce::int64(64) << 20;

// True when a settings file's text is read back whole at the next start: within `maxBytes` (the
// reader's bound), taken by readSettingsText, with the plug-in state these properties hold (if
// any) as it is.
bool readsBackWhole(const std::string& text, const juce::StringPairArray& properties,
                    juce::int64 maxBytes = kMaxSettingsBytes);

class SettingsStore : public juce::PropertySet {
public:
    enum class Reading {
        none,      // no file yet
        read,      // the file was read
        setAside,  // the file was unreadable: it was moved beside itself (asideFile()), defaults used
        kept,      // the file was unreadable and could not be moved: it is left as it is and never
                   // written over, defaults used
    };

    // Reads `file`, at most kMaxSettingsBytes of it. A file that is unreadable (larger than that,
    // no XML the reader takes, no properties) is never overwritten: it is moved aside to a name of
    // its own (Quarnel.settings.unreadable), and the settings start from their defaults.
    explicit SettingsStore(const juce::File& file);

    // Writes the properties when they changed since the file was read or last written, in a file
    // the next start reads whole (readsBackWhole): a plug-in state that would make it too large to
    // read is replaced by the last one read or written whole (or left out when there was none).
    // False when the file could not be written: the old file is left as it was, and what the store
    // holds is written at the next call.
    bool saveIfNeeded();

    const juce::File& file() const { return target; }
    Reading reading() const { return how; }
    const juce::File& asideFile() const { return aside; }

private:
    void propertyChanged() override { changed = true; }
    void keepPluginState() noexcept;

    juce::File target;
    juce::File aside;
    Reading how = Reading::none;
    bool changed = false;
    std::optional<juce::String> wholePluginState;  // as last read or written
};

// What the window says once of the file's reading, as the key of an interface text and the file
// the text names: a file moved aside (that file), or one left where it was (the settings file),
// the defaults in use either way. Nothing when the file was read or there was none.
struct ReadingNotice {
    const char* key;
    juce::File file;
};
std::optional<ReadingNotice> readingNotice(const SettingsStore& store);

}  // namespace plugin
