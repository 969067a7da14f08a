#pragma once

// The dossier's text lookup. The editor hands over the dossier texts of the interface language;
// a key missing there falls back to the built-in French text, and a key unknown to both prints as
// itself, so a forgotten translation shows up on the page instead of vanishing. A key present
// with an empty text prints nothing.

#include <map>
#include <string>

namespace qrn {

struct Texts {
    const std::map<std::string, std::string>* texts = nullptr;

    // The key's text with every "%1" replaced by a1, then every "%2" of the result by a2.
    std::string operator()(const char* key, const std::string& a1 = {}, const std::string& a2 = {}) const;
};

// Every occurrence of `from` (never empty) replaced by `to`; the search resumes after the inserted
// text, so a `to` that contains `from` is not replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace qrn
