/*
 * Fetches a dossier text from the caller's map or the built-in French one and fills in its
 * arguments by plain substring replacement.
 */
#include "dossier/texts.h"

#include "texts/dossier_texts.h"

namespace qrn {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty `from` matches at every position, so the loop below would never end.
    if (from.empty())
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Texts::operator()(const char* key, const std::string& a1, const std::string& a2) const
{
    std::string text;
    if (texts != nullptr && texts->count(key) != 0) {
        text = texts->at(key);
    } else {
        const auto& french = dossierFrenchText();
        const auto found = french.find(key);
        text = found != french.end() ? found->second : std::string(key);
    }
    return replaceAll(replaceAll(std::move(text), "%1", a1), "%2", a2);
}

}  // namespace qrn
