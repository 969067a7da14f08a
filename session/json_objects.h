#pragma once

// The writers of the setup, memory, session and project texts, and the readers of their parsed
// objects. Readers work on the parsed value itself rather than on a dump of it read again: the
// result is the same, and nothing walks (or copies) nesting that a damaged text may carry.
// Outside these formats, use the text functions of setup_json.h, session_json.h and
// project_json.h.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/schematic.h"
#include "core/session.h"
#include "core/setup.h"
#include "session/session_json.h"

namespace qrn::json_objects {

using Json = nlohmann::json;

// Every text these formats write goes through here: a designator or a title typed by the user may
// hold bytes that are not UTF-8, and the writers cannot fail, so such bytes become U+FFFD.
std::string compactDump(const Json& value);
// A compact text (as these writers give it) indented by two spaces a level, as the library indents.
std::string indentedText(std::string_view compact);

// Every array and object of these texts keeps its first kMaxJsonElements elements or members; the
// rest is parsed and dropped. No list these formats write comes near it (the longest is a memory's
// snapshots, bounded by kMaxSnapshotsPerMemory, the same count), and no reader uses more.
inline constexpr std::size_t kMaxJsonElements = kMaxSnapshotsPerMemory;
// And the whole text its first kMaxJsonValues values (in text order, each element, member and
// nested value counting one): a session whose fourteen memories all hold the most snapshots of
// about sixteen values each holds some 2.3 million. Lists nested in lists, each within its own
// bound, would otherwise keep twenty-five times a text of empty objects.
inline constexpr std::size_t kMaxJsonValues = std::size_t(1) << 22;

// No text of these formats nests deeper (a project, the deepest, nests five levels): a text that
// does is unreadable. It bounds the depth at which a parsed document is released, too.
inline constexpr std::size_t kMaxJsonNesting = 64;

// A parsed text of these formats, whose containers are freed without allocating. The library's
// containers allocate as they are destroyed (they flatten their children onto a list of their own,
// reserved at their size), so that a document destroyed once memory has run out (unwinding from a
// failed allocation while it is built or read) would end the process, whatever catches the
// failure. This one empties its containers children-first before they are destroyed: each one the
// library destroys is empty and reserves nothing.
class ParsedJson {
public:
    ParsedJson() = default;
    ~ParsedJson() { releaseJson(value); }
    ParsedJson(const ParsedJson&) = delete;
    ParsedJson& operator=(const ParsedJson&) = delete;

    // `text` as the library's value in place of what was held, built within those bounds;
    // discarded when the text is no JSON or nests deeper than kMaxJsonNesting. Linear in the text;
    // throws only when memory runs out, what was built then released as it goes.
    void parse(const std::string& text);

    const Json& operator*() const { return value; }
    const Json* operator->() const { return &value; }

    // Empties `v`'s containers, children first, without allocating; recursive as deep as `v` nests.
    static void releaseJson(Json& v) noexcept;

private:
    Json value;
};

// The texts are written without a parsed document: the library's containers allocate as they are
// destroyed (they flatten their children onto a list of their own), so that one destroyed once
// memory has run out ends the process, whatever catches the allocation's failure (a host's save,
// a project's). These writers hold strings only, which free and never allocate as they go.
//
// A value's compact text, as compactDump writes it.
template <typename T>
std::string scalarText(const T& value)
{
    return compactDump(Json(value));
}

// An object's compact text, its members given as compact texts, written in the byte order of their
// keys as the library's objects keep them.
class ObjectText {
public:
    void set(const std::string& key, std::string valueText) { members[key] = std::move(valueText); }
    template <typename T>
    void setScalar(const std::string& key, const T& value)
    {
        set(key, scalarText(value));
    }
    bool empty() const { return members.empty(); }
    std::string text() const;

private:
    std::map<std::string, std::string> members;
};

// An array's compact text, its elements given as compact texts.
std::string arrayText(const std::vector<std::string>& elements);

// The compact texts of these objects (a project is written indented from them).
ObjectText setupMembers(const Schematic& schematic, const Setup& setup);
std::string setupText(const Schematic& schematic, const Setup& setup);
std::string montageText(const Schematic& schematic, const Montage& montage);
std::string titleBlockText(const TitleBlock& titleBlock);

// Reads the setup keys of an object onto the description's default setup; `setup` is written only
// on success. A missing "schematic" is an error unless `schematicOptional` (a project's memory,
// which may leave it out). Library exceptions pass through to the caller.
bool readSetup(const Schematic& schematic, const Json& object, Setup& setup, std::string& error,
               bool schematicOptional = false);

// A memory object onto a montage; `montage` is written only on success. Library exceptions pass
// through to the caller.
bool readMontage(const Schematic& schematic, const Json& value, Montage& montage, std::string& error,
                 bool schematicOptional = false);

// A text read from outside as kept: its first kMaxStoredTextBytes bytes, cut back to a whole
// UTF-8 character.
std::string boundedText(const std::string& text);

// The title-block members of an object onto `titleBlock`, each text bounded as boundedText does;
// anything that is not an object, and any member of another type, changes nothing. Never throws.
void readTitleBlock(const Json& value, TitleBlock& titleBlock);

}  // namespace qrn::json_objects
