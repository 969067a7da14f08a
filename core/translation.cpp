/*
 * Builds a copy of a schematic in another language by walking its translation table and
 * overwriting single texts in the copy. Each table key is a path of words separated by bars, such
 * as "control|2|label"; it is split, its first word picks a kind of text, and index words pick
 * list elements. Paths that lead nowhere are skipped silently, so a stale entry leaves the base
 * text in place. Section headings are settled last, because they are derived from the already
 * translated controls.
 */
#include "core/translation.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace qrn {
namespace {

// Empty words are kept, so "a||b" gives three words and an empty path gives one empty word. The
// result therefore has at least one element, which apply() relies on when it reads words[0]. The
// words are views into the path and must not outlive it.
std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = path.find('|', start);
        words.push_back(path.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return words;
        start = bar + 1;
    }
}

// A list index word; anything that is not a plain unsigned decimal number matches no element.
bool readIndex(const std::vector<std::string_view>& words, std::size_t at, std::size_t& out)
{
    if (at >= words.size() || words[at].empty())
        return false;
    const std::string_view w = words[at];
    const auto result = std::from_chars(w.data(), w.data() + w.size(), out);
    // The pointer test refuses trailing characters: "12x" parses as 12 but stops before the "x". A
    // number too large for the type fails through the error code.
    return result.ec == std::errc() && result.ptr == w.data() + w.size();
}

// Null for a missing, malformed or out-of-range index. The pointer goes into the list itself, so
// it holds only until the list is resized.
template <typename T>
T* element(std::vector<T>& list, const std::vector<std::string_view>& words, std::size_t at)
{
    std::size_t index = 0;
    if (!readIndex(words, at, index) || index >= list.size())
        return nullptr;
    return &list[index];
}

std::string_view wordAt(const std::vector<std::string_view>& words, std::size_t at)
{
    return at < words.size() ? words[at] : std::string_view();
}

// Words beyond those a branch reads are ignored, so "name|x" still sets the name.
// "control|2|scale|0" takes the third control, then the first text of its scale.
void apply(Schematic& copy, std::string_view path, const std::string& text)
{
    const std::vector<std::string_view> words = splitPath(path);
    const std::string_view what = words[0];
    if (what == "name") {
        copy.name = text;
    } else if (what == "description") {
        copy.description = text;
    } else if (what == "notes") {
        if (std::string* note = element(copy.notes, words, 1))
            *note = text;
    } else if (what == "wire") {
        if (Wire* wire = element(copy.wires, words, 1))
            wire->label = text;
    } else if (what == "component") {
        if (Component* component = element(copy.components, words, 1))
            component->description = text;
    } else if (what == "control") {
        Control* control = element(copy.controls, words, 1);
        if (!control)
            return;
        const std::string_view field = wordAt(words, 2);
        if (field == "label") {
            control->label = text;
        } else if (field == "section") {
            control->section = text;
        } else if (field == "hostName") {
            control->hostName = text;
        } else if (field == "scale") {
            if (std::string* scale = element(control->scale, words, 3))
                *scale = text;
        }
    } else if (what == "dossier") {
        Schematic::DossierGraph* graph = element(copy.dossier, words, 1);
        if (!graph)
            return;
        const std::string_view field = wordAt(words, 2);
        if (field == "title") {
            graph->title = text;
        } else if (field == "series") {
            if (Schematic::DossierSeries* series = element(graph->series, words, 3))
                series->label = text;
        }
    }
}

}  // namespace

Schematic localizedSchematic(const Schematic& schematic, const std::string& language)
{
    Schematic copy = schematic;
    for (const auto& [path, texts] : schematic.translations) {
        const auto found = texts.find(language);
        if (found != texts.end())
            apply(copy, path, found->second);
    }

    // A section is named by the translation given for the section of the first control that
    // names it, so the panel heading and that control agree.
    for (std::size_t s = 0; s < schematic.sections.size() && s < copy.sections.size(); ++s) {
        for (std::size_t c = 0; c < schematic.controls.size(); ++c) {
            // The match uses the base texts on both sides, since the copy's control may already be
            // translated. If control 0 has section "Tone" translated as "Ton", the heading "Tone"
            // becomes "Ton"; a section that no control names keeps its base text.
            if (schematic.controls[c].section == schematic.sections[s]) {
                copy.sections[s] = copy.controls[c].section;
                break;
            }
        }
    }
    return copy;
}

std::vector<std::string> schematicLanguages(const Schematic& schematic)
{
    std::vector<std::string> codes;
    for (const auto& entry : schematic.translations)
        for (const auto& language : entry.second)
            if (std::find(codes.begin(), codes.end(), language.first) == codes.end())
                codes.push_back(language.first);
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace qrn
