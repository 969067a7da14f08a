/*
 * Writes a project (one memory of a circuit plus its title block) as indented JSON, and reads it
 * back. All three project readers go through checkHeader, which refuses unsuitable text before and
 * after parsing and yields the circuit's id. projectFromJson then compares that id with a known
 * circuit, while projectFromText asks a resolver for the circuit; both finish in readProjectBody.
 * Results are built in locals and moved to the caller once nothing can fail any more. Exceptions
 * are caught at the public readers and become a false result.
 */
#include "session/project_json.h"

#include <cstdint>
#include <exception>

#include "core/json_nesting.h"
#include "core/json_reading.h"
#include "session/json_objects.h"

namespace qrn {
namespace json_objects {
namespace {

// Messages for the user, set in `error` by the checks below. Text that does not parse gets this
// one; text that parses but has the wrong "kind", or is not an object, gets kNotProject.
const char* const kNotJson = "Ce fichier n'est pas un projet de Quarnel : son contenu est illisible.";
const char* const kNotProject = "Ce fichier n'est pas un projet de Quarnel.";
const char* const kNoFormat = "Ce projet n'a pas de numéro de format lisible.";
const char* const kTooNew =
    "Ce projet vient d'une version plus récente de Quarnel : mettez le plug-in à jour pour l'ouvrir.";
const char* const kNoSchematic = "Ce projet ne dit pas sur quel schéma il est fait.";
const char* const kNoMontage = "Ce projet n'a pas de montage.";
const char* const kTooDeep = "Ce fichier n'est pas un projet de Quarnel : son contenu est imbriqué trop profondément.";

// A project nests six levels (the project, its montage, the snapshot list, a snapshot, its knobs);
// nothing near this limit is a project, and deeper texts cost memory out of all proportion.
constexpr int kMaxProjectNesting = 64;

// Both the number projectToJson writes and the highest one checkHeader accepts, so raising it
// makes builds with the lower number refuse new files with kTooNew.
constexpr int kProjectFormat = 1;

using json_reading::find;

// The header that both project readers check, in this order. A "kind" that is not a text is not a
// project's kind.
bool checkHeader(const std::string& text, ParsedJson& document, std::string& schematicId, std::string& error)
{
    // The size and nesting tests work on the raw text and must stay ahead of parse(), which is
    // what builds the costly document.
    if (text.size() > kMaxProjectBytes) {
        error = kProjectTooLarge;
        return false;
    }
    if (jsonNestsDeeperThan(text, kMaxProjectNesting)) {
        error = kTooDeep;
        return false;
    }
    document.parse(text);
    const Json& parsed = *document;
    // Malformed text shows up here as a discarded value.
    if (parsed.is_discarded()) {
        error = kNotJson;
        return false;
    }
    // An array or a bare number is valid JSON but has no members to look up, so it falls through
    // to kNotProject.
    const Json* kind = parsed.is_object() ? find(parsed, "kind") : nullptr;
    if (!kind || !kind->is_string() || kind->get_ref<const std::string&>() != kProjectKind) {
        error = kNotProject;
        return false;
    }
    // Only a JSON integer counts: 1.0 is no format number. Compared without narrowing, so that a
    // huge number is simply too new.
    const Json* format = find(parsed, "format");
    if (!format || !format->is_number_integer()) {
        error = kNoFormat;
        return false;
    }
    // The parser holds non-negative integers as unsigned and negative ones as signed, so each is
    // read in its own type. Read as int64, 9223372036854775808 would turn negative and pass for
    // too old; as uint64 it is above 1 and reported as too new. 0 and -3 both end in kNoFormat.
    const bool tooOld = format->is_number_unsigned() ? format->get<std::uint64_t>() < 1
                                                     : format->get<std::int64_t>() < 1;
    if (tooOld) {
        error = kNoFormat;
        return false;
    }
    const bool tooNew = format->is_number_unsigned() ? format->get<std::uint64_t>() > kProjectFormat
                                                     : format->get<std::int64_t>() > kProjectFormat;
    if (tooNew) {
        error = kTooNew;
        return false;
    }
    const Json* schematic = find(parsed, "schematic");
    const Json* id = schematic && schematic->is_object() ? find(*schematic, "id") : nullptr;
    if (!id || !id->is_string()) {
        error = kNoSchematic;
        return false;
    }
    // Written only after every check has passed, and copied, since the document belongs to the
    // caller and may go before the id does.
    schematicId = id->get<std::string>();
    return true;
}

}  // namespace

std::string titleBlockText(const TitleBlock& titleBlock)
{
    ObjectText object;
    object.setScalar("author", titleBlock.author);
    object.setScalar("company", titleBlock.company);
    object.setScalar("created", titleBlock.created);
    object.setScalar("description", titleBlock.description);
    object.setScalar("prefilled", titleBlock.prefilled);
    object.setScalar("revised", titleBlock.revised);
    object.setScalar("revision", titleBlock.revision);
    object.setScalar("site", titleBlock.site);
    object.setScalar("title", titleBlock.title);
    return object.text();
}

// Fields that are missing or of the wrong type keep what `titleBlock` already holds, so callers
// pass a fresh one. A "revision" of 3, a number, is ignored; "3" is taken.
void readTitleBlock(const Json& value, TitleBlock& titleBlock)
{
    if (!value.is_object())
        return;
    const auto text = [&](const char* key, std::string& field) {
        if (const Json* m = find(value, key); m && m->is_string())
            field = boundedText(m->get_ref<const std::string&>());
    };
    text("title", titleBlock.title);
    text("description", titleBlock.description);
    text("author", titleBlock.author);
    text("revision", titleBlock.revision);
    text("created", titleBlock.created);
    text("revised", titleBlock.revised);
    text("company", titleBlock.company);
    text("site", titleBlock.site);
    // Only true or false counts: 1 or "true" leaves the flag as it was.
    if (const Json* m = find(value, "prefilled"); m && m->is_boolean())
        titleBlock.prefilled = m->get<bool>();
}

}  // namespace json_objects

using json_objects::Json;

std::string projectToJson(const Schematic& schematic, const Montage& montage, const TitleBlock& titleBlock,
                          const std::string& producer)
{
    using json_objects::ObjectText;
    ObjectText circuit;
    circuit.setScalar("id", schematic.id);
    circuit.setScalar("name", schematic.name);
    circuit.setScalar("version", schematic.version);
    ObjectText root;
    root.setScalar("format", json_objects::kProjectFormat);
    root.setScalar("kind", kProjectKind);
    // set() receives members that are already JSON text, setScalar() plain values; the whole is
    // indented once at the end.
    root.set("montage", json_objects::montageText(schematic, montage));
    root.setScalar("producer", producer);
    // Of these three members the header check reads back only "id".
    root.set("schematic", circuit.text());
    root.set("titleBlock", json_objects::titleBlockText(titleBlock));
    return json_objects::indentedText(root.text()) + "\n";
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    // Room for one added CR per 16 bytes: 1600 bytes reserve 1701. Text with shorter lines merely
    // makes the string grow.
    out.reserve(text.size() + text.size() / 16 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The i == 0 test comes first so that text[i - 1] is never read before the start.
        // "a\nb\r\n" becomes "a\r\nb\r\n", and a second pass changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool projectSchematicId(const std::string& text, std::string& schematicId, std::string& error)
{
    try {
        json_objects::ParsedJson document;
        return json_objects::checkHeader(text, document, schematicId, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

namespace {

// The memory and title block of a project whose header is sound, for its description.
bool readProjectBody(const Schematic& schematic, const Json& parsed, Montage& montage, TitleBlock& titleBlock,
                     std::string& error)
{
    const Json* stored = json_objects::find(parsed, "montage");
    if (!stored || !stored->is_object()) {
        error = json_objects::kNoMontage;
        return false;
    }
    // A memory saved without its own "schematic" is taken as made on the project's circuit.
    Montage read;
    if (!json_objects::readMontage(schematic, *stored, read, error, true))
        return false;
    // A project without a title block yields a default one, so the caller's previous title block
    // does not linger on the newly opened project.
    TitleBlock block;
    if (const Json* t = json_objects::find(parsed, "titleBlock"))
        json_objects::readTitleBlock(*t, block);
    montage = std::move(read);
    titleBlock = std::move(block);
    return true;
}

}  // namespace

bool projectFromJson(const Schematic& schematic, const std::string& text, Montage& montage, TitleBlock& titleBlock,
                     std::string& error)
{
    try {
        json_objects::ParsedJson document;
        std::string id;
        if (!json_objects::checkHeader(text, document, id, error))
            return false;
        // Positions are looked up by the given circuit's own control names, so another circuit's
        // project would mostly read as defaults instead of failing. A montage may also omit its
        // own "schematic", which leaves this id to vouch for it.
        if (id != schematic.id) {
            error = "Ce projet est fait sur le schéma « " + id + " », pas sur « " + schematic.id + " ».";
            return false;
        }
        return readProjectBody(schematic, *document, montage, titleBlock, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool projectFromText(const std::string& text, const SchematicResolver& resolve, std::string& schematicId,
                     Montage& montage, TitleBlock& titleBlock, std::string& error)
{
    try {
        json_objects::ParsedJson document;
        std::string id;
        if (!json_objects::checkHeader(text, document, id, error))
            return false;
        // An empty resolver counts as knowing no circuit.
        const Schematic* schematic = resolve ? resolve(id) : nullptr;
        if (!schematic) {
            error = "Ce projet est fait sur le schéma « " + id + " », que ce plug-in ne connaît pas.";
            return false;
        }
        if (!readProjectBody(*schematic, *document, montage, titleBlock, error))
            return false;
        // Set last, after the body has been accepted, so that a failed read leaves the caller's id
        // alone.
        schematicId = std::move(id);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::string titleBlockToJson(const TitleBlock& titleBlock) { return json_objects::titleBlockText(titleBlock); }

bool titleBlockFromJson(const std::string& text, TitleBlock& titleBlock)
{
    try {
        json_objects::ParsedJson document;
        document.parse(text);
        // "[]" is refused here, while "{}" is accepted and resets every field to its default.
        if (document->is_discarded() || !document->is_object())
            return false;
        TitleBlock read;
        json_objects::readTitleBlock(*document, read);
        titleBlock = std::move(read);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qrn
