#pragma once

#include "ui/french_texts.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The one text service of the process: every text the interface shows, looked up by a dotted key
// ("top.gain") in the current language, falling back to the built-in French text and then to
// "[key]". French is built in, English is embedded, further languages are JSON files in
// Documents/Orvell/Quarnel/Langues. All plug-in instances of a host share it, hence one language.
//
// Thread safety: the message thread does nearly everything, but a host may restore a plug-in's
// state (which names its parameters through lookup, tr and replaceArgs) on another thread while
// the message thread changes the language. The mutable state therefore sits behind one mutex,
// held only for map searches and swaps, never while a file is read, and never taken on the audio
// thread (nothing there looks texts up).
class Strings {
public:
    struct Language {
        juce::String code;
        juce::String name;  // display name
        juce::String path;  // the language file; empty for French and for languages without a file
    };

    // Builds the service on first use (thread-safe) and returns it.
    static Strings& get();

    juce::String lookup(std::string_view key) const;
    // The text of key with every "%1" replaced by a and every "%2" removed.
    juce::String tr(std::string_view key, const juce::String& a) const;
    // Replaces "%1" by a and "%2" by b in one pass: a "%2" inside a (a user's designator or title)
    // stays as typed. Other placeholders ("%3") are left alone.
    static juce::String replaceArgs(const juce::String& text, const juce::String& a, const juce::String& b);

    // Makes a language current (white space trimmed; empty, "fr" or unknown give French). Reads the
    // language's files again every time. Raises revision() when the current language changes.
    void setLanguage(const juce::String& code);
    // French first, then every language file of the folder (read again at each call, none cached),
    // then the added languages that no file provides.
    std::vector<Language> availableLanguages() const;
    // Adds or replaces (whole) a language from a language file's text; a text that is not JSON, has
    // no "strings" object, an empty code or the code "fr" changes nothing. When addedCode is given it
    // receives the code that was added, or the empty text.
    void addLanguage(const juce::String& json, juce::String* addedCode = nullptr);

    juce::String current() const;
    int revision() const { return revisionCounter.load(); }
    juce::File folder() const { return languagesFolder; }
    const TextTable& french() const { return frenchTable; }

    // Numbers in the current language's way: its decimal mark, U+2212 for minus. Never depends on the
    // process locale.
    juce::String number(double value, int decimals) const;
    juce::String signedNumber(double value, int decimals) const;
    // An ISO date ("2024-03-07") written in the language's date.format; any other text unchanged.
    juce::String date(const std::string& iso) const;
    // Reads a date typed in the language's field order into ISO form. An empty (or blank) text is
    // accepted and gives an empty iso: no date.
    bool parseDate(const juce::String& text, std::string& iso) const;
    // A file's size as the file dialogs show it: "107 octets", then one decimal in the largest unit
    // that keeps the number at 1 or more below 1024 ("1,5 Ko", "2,0 Mo"), as the framework chooses.
    juce::String fileSize(juce::int64 bytes) const;
    // A file's last change as the file dialogs show it: the date in the language's order, then the
    // time on 24 hours ("13/12/2026 09:05"). Local time.
    juce::String fileTime(const juce::Time& time) const;
    // "4,7 kΩ": the unit chosen by size, at most two decimals, trailing zeros dropped; "∞" when infinite.
    juce::String resistance(double ohms) const;

private:
    Strings();

    void addLanguageFile(const std::string& bytes, juce::String* addedCode);

    const TextTable frenchTable;
    const juce::File languagesFolder;

    mutable std::mutex lock;  // guards languages, displayNames and currentCode
    std::map<std::string, TextTable> languages;
    std::map<std::string, juce::String> displayNames;
    std::string currentCode = "fr";
    std::atomic<int> revisionCounter{0};
};

}  // namespace ui
