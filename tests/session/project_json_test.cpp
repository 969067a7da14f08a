// Project files and the title-block text: a project reads back to the same memory and title block
// and writes the same bytes again (CR LF or not), its header is checked in order with each message
// word for word, and a project of another circuit is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_nesting.h"
#include "json_fixtures.h"
#include "session/default_montage.h"
#include "session/project_json.h"
#include "session/session_json.h"

namespace qrn {

// Checks the project writer and its readers against one another: sample values are written,
// sometimes bent by a merge patch, then read back and compared. A reading that succeeds must give
// equal values. One that fails must return false with an exact message, and the memory and title
// block the caller passed in must stay as they were wherever a test compares them. The title-block
// text has its own round trip at the end. `PrintTo` lets GoogleTest show a mismatched title block
// as JSON; it stands outside the unnamed namespace so that argument-dependent lookup finds it.
void PrintTo(const TitleBlock& t, std::ostream* os) { *os << titleBlockToJson(t); }

namespace {

using Json = nlohmann::json;
using fixtures::bench;
using fixtures::other;

// The writing test spells this text out again inside an expected line, so the two must change
// together.
const char* const kProducer = "Quarnel 1.0 (5.9.7)";

// The memory that most tests write and compare with. It sets a part value, a taper, the load, a
// knob, a switch, the gain and a snapshot, so a round trip covers each of these kinds of member.
Montage savedMontage()
{
    Montage m = defaultMontage(bench());
    m.setup.values[bench().findComponent("P2")] = 47000.0;
    m.setup.tapers[bench().findComponent("P2")] = Taper::log10A;
    m.setup.load = 2200.0;
    m.setup.knobs[0] = 0.8;
    m.setup.switches[0] = 3;
    m.gain = 3.5;
    // Captured last, so that the call is given the memory with its knob, switch and gain already
    // set; taken earlier it would be handed the default ones.
    m.storedSettings = {captureSetting(m, "Brillant")};
    return m;
}

// Leaves site, company, description and revised empty. Some tests fill `site` in the block they
// pass to a reader, to tell what the caller held from what the project holds.
TitleBlock savedTitleBlock()
{
    TitleBlock t;
    t.title = "Égaliseur de façade";
    t.author = "M. Orvell";
    t.revision = "C";
    t.created = "2024-03-01";
    t.prefilled = true;
    return t;
}

// Gives the sample project with some members changed by a JSON merge patch: null removes a member,
// an object is merged member by member, and anything else, arrays included, replaces the old value
// whole. So {"format":null} tests a missing format, not a null one. The patch must itself be valid
// JSON, or the parse throws.
std::string patchedProject(const std::string& mergePatch)
{
    Json object = Json::parse(projectToJson(bench(), savedMontage(), savedTitleBlock(), kProducer));
    object.merge_patch(Json::parse(mergePatch));
    return object.dump(2);
}

TEST(ProjectJsonRoundTrip, MemoryAndTitleBlockComeBackAndTheSecondWriteIsTheSame)
{
    const std::string first = projectToJson(bench(), savedMontage(), savedTitleBlock(), kProducer);
    // The carriage returns stand between JSON tokens, where they are plain white space, so both
    // texts must read the same.
    for (const std::string& text : {first, withCrLf(first)}) {
        Montage montage;
        TitleBlock titleBlock;
        std::string error;
        ASSERT_TRUE(projectFromJson(bench(), text, montage, titleBlock, error)) << error;
        EXPECT_EQ(montage, savedMontage());
        EXPECT_EQ(titleBlock, savedTitleBlock());
        // Compared with `first`, not with `text`: the writer gives bare line feeds even when the
        // project was read with CR LF.
        EXPECT_EQ(projectToJson(bench(), montage, titleBlock, kProducer), first);
        std::string id;
        ASSERT_TRUE(projectSchematicId(text, id, error)) << error;
        EXPECT_EQ(id, "bench");
    }
}

TEST(ProjectJsonWriting, IndentedByTwoWithFormatFirstTitleBlockLastAndOneFinalLineFeed)
{
    const std::string text = projectToJson(bench(), savedMontage(), savedTitleBlock(), kProducer);
    // With a start position of 0, `rfind` can match only at the very beginning, so this is a
    // prefix test that gives 0 or npos. The members stand in byte order of their keys, which puts
    // "format" first and "titleBlock" last.
    EXPECT_EQ(
        text.rfind("{\n  \"format\": 1,\n  \"kind\": \"quarnel-project\",\n  \"montage\": {\n    \"dcr\": {\n", 0), 0u)
        << text.substr(0, 120);
    // Stops the test before the subtraction below could wrap around on a text shorter than four
    // bytes.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "}\n}\n");
    EXPECT_NE(text.find("\n  \"producer\": \"Quarnel 1.0 (5.9.7)\",\n"), std::string::npos);
    EXPECT_NE(
        text.find(
            "\n  \"schematic\": {\n    \"id\": \"bench\",\n    \"name\": \"Banc\",\n    \"version\": \"2.3\"\n  },\n"
            "  \"titleBlock\": {\n    \"author\": \"M. Orvell\",\n"),
        std::string::npos);
    EXPECT_NE(text.find("\"title\": \"Égaliseur de façade\"\n  }\n}\n"), std::string::npos);  // UTF-8 as it is
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ProjectJsonWriting, LineEndsOnDiskAreCrLf)
{
    EXPECT_EQ(withCrLf("{\n  \"a\": 1\n}\n"), "{\r\n  \"a\": 1\r\n}\r\n");
    EXPECT_EQ(withCrLf("\n\n"), "\r\n\r\n");
    // A line end that is already CR LF stays as it is and does not become CR CR LF, so a text of
    // mixed line ends comes out uniform.
    EXPECT_EQ(withCrLf("a\r\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(withCrLf(""), "");
    const std::string text = projectToJson(bench(), savedMontage(), savedTitleBlock(), kProducer);
    const std::string disk = withCrLf(text);
    EXPECT_EQ(disk.substr(disk.size() - 2), "\r\n");
    // Each line feed must follow a carriage return, and their number must equal that of the
    // original text, so that no line is lost or added. The text opens with a brace, so a line feed
    // is never at index 0 and `i - 1` stays in range.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < disk.size(); ++i)
        if (disk[i] == '\n') {
            ++lines;
            EXPECT_EQ(disk[i - 1], '\r') << "at byte " << i;
        }
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

TEST(ProjectJsonWriting, TextsThatAreNotUtf8AreWrittenReplaced)
{
    TitleBlock t = savedTitleBlock();
    // The hex escape ends before the t, which is no hex digit. In UTF-8 the byte E9 opens a
    // three-byte sequence; neither of the two is continued, so each becomes one U+FFFD (EF BF BD)
    // and the t between them survives.
    t.site = "Lyon \xe9t\xe9";  // Latin-1 typed into a UTF-8 field
    std::string text;
    ASSERT_NO_THROW(text = projectToJson(bench(), savedMontage(), t, "Quarnel\xff"));
    Montage montage;
    TitleBlock read;
    std::string error;
    ASSERT_TRUE(projectFromJson(bench(), text, montage, read, error)) << error;
    EXPECT_EQ(read.site, "Lyon \xEF\xBF\xBDt\xEF\xBF\xBD");
    EXPECT_NE(text.find("\"producer\": \"Quarnel\xEF\xBF\xBD\""), std::string::npos);
    EXPECT_NO_THROW(titleBlockToJson(t));
}

// `kNotJson` is for a text that does not parse, `kNotProject` for one that parses but is no
// project object of the right kind. Tests compare these messages byte for byte.
const std::string kNotJson = "Ce fichier n'est pas un projet de Quarnel : son contenu est illisible.";
const std::string kNotProject = "Ce fichier n'est pas un projet de Quarnel.";
const std::string kNoFormat = "Ce projet n'a pas de num\u00E9ro de format lisible.";
const std::string kTooNew =
    "Ce projet vient d'une version plus r\u00E9cente de Quarnel : mettez le plug-in \u00E0 jour pour l'ouvrir.";
const std::string kNoSchematic = "Ce projet ne dit pas sur quel sch\u00E9ma il est fait.";

// `what` only labels a failure; `error` is the whole expected message, not a part of it.
struct HeaderCase {
    const char* what;
    std::string text;
    std::string error;
};

// Both readers check the header, in this order, with these messages.
TEST(ProjectJsonHeader, EachFaultGivesItsMessageInOrder)
{
    // Cases with two faults fix which check comes first: kind, then format, then schematic. A
    // format of 1.0 is refused as unreadable because JSON parses it as a floating-point number.
    // The huge one is 2^64 - 1, the largest unsigned 64-bit integer: it must count as too new and
    // not turn negative in a signed conversion.
    const std::vector<HeaderCase> cases = {
        {"not JSON", "{\"format\": 1,", kNotJson},
        {"empty file", "", kNotJson},
        {"an array", "[]", kNotProject},
        {"no kind", patchedProject(R"({"kind":null})"), kNotProject},
        {"another kind", patchedProject(R"({"kind":"quarnel-projects"})"), kNotProject},
        {"kind of another type", patchedProject(R"({"kind":["quarnel-project"]})"), kNotProject},
        {"kind wins over format", patchedProject(R"({"kind":"x","format":2})"), kNotProject},
        {"no format", patchedProject(R"({"format":null})"), kNoFormat},
        {"format 1.0", patchedProject(R"({"format":1.0})"), kNoFormat},
        {"format 0", patchedProject(R"({"format":0})"), kNoFormat},
        {"format -1", patchedProject(R"({"format":-1})"), kNoFormat},
        {"format as text", patchedProject(R"({"format":"1"})"), kNoFormat},
        {"format 2", patchedProject(R"({"format":2})"), kTooNew},
        {"a huge format", patchedProject(R"({"format":18446744073709551615})"), kTooNew},
        {"format wins over schematic", patchedProject(R"({"format":2,"schematic":null})"), kTooNew},
        {"no schematic", patchedProject(R"({"schematic":null})"), kNoSchematic},
        {"schematic a text", patchedProject(R"({"schematic":"bench"})"), kNoSchematic},
        {"schematic without id", patchedProject(R"({"schematic":{"id":null}})"), kNoSchematic},
        {"schematic id a number", patchedProject(R"({"schematic":{"id":3}})"), kNoSchematic},
    };
    for (const HeaderCase& c : cases) {
        std::string id = "unchanged";
        std::string error;
        EXPECT_FALSE(projectSchematicId(c.text, id, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        Montage montage = savedMontage();
        TitleBlock titleBlock = savedTitleBlock();
        // Without this, the message left by the first reader would satisfy the comparison even if
        // the second reader set none.
        error.clear();
        EXPECT_FALSE(projectFromJson(bench(), c.text, montage, titleBlock, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(montage, savedMontage()) << c.what;
        EXPECT_EQ(titleBlock, savedTitleBlock()) << c.what;
    }
}

// A project file may be anything a disk holds: a text of nested brackets costs the JSON library
// hundreds of times its size in memory, so size and nesting are refused before it parses.
TEST(ProjectJsonHeader, OversizedAndDeeplyNestedTextsAreRefusedBeforeParsing)
{
    const std::string tooDeep =
        "Ce fichier n'est pas un projet de Quarnel : son contenu est imbriqu\u00E9 trop profond\u00E9ment.";
    const std::string tooLarge = "Ce fichier est trop gros pour \u00EAtre un projet de Quarnel.";
    std::string padded = patchedProject("{}");
    // Spaces after the opening brace are JSON white space, so size is the only ground for refusal.
    // The count brings the text to exactly `kMaxProjectBytes` + 1; it relies on the unpadded
    // project being smaller than that, as the subtraction is unsigned.
    padded.insert(1, kMaxProjectBytes + 1 - padded.size(), ' ');  // still a valid project
    // In the second case the 65 arrays sit inside the project object, which makes 66 levels.
    const std::vector<HeaderCase> cases = {
        {"ten million brackets", std::string(10'000'000, '['), tooDeep},
        {"deep inside a valid project",
         patchedProject(R"({"extra":)" + std::string(65, '[') + std::string(65, ']') + "}"), tooDeep},
        {"one byte too large", padded, tooLarge},
    };
    for (const HeaderCase& c : cases) {
        std::string id, error;
        EXPECT_FALSE(projectSchematicId(c.text, id, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        Montage montage = savedMontage();
        TitleBlock titleBlock = savedTitleBlock();
        EXPECT_FALSE(projectFromJson(bench(), c.text, montage, titleBlock, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }

    // Brackets inside texts nest nothing, and a project at the size limit is read.
    TitleBlock bracketed = savedTitleBlock();
    // Holds 1001 opening brackets, none of them closed. The quote in the middle is written
    // escaped, so a nesting scan that took it for the end of the text would count the 501 braces
    // after it.
    bracketed.title = std::string(500, '[') + "\"{" + std::string(500, '{');
    const std::string withBrackets = projectToJson(bench(), savedMontage(), bracketed, kProducer);
    Montage montage;
    TitleBlock titleBlock;
    std::string error;
    ASSERT_TRUE(projectFromJson(bench(), withBrackets, montage, titleBlock, error)) << error;
    EXPECT_EQ(titleBlock.title, bracketed.title);
    // Takes out one of the padding spaces, leaving exactly `kMaxProjectBytes`. Together with the
    // refused case above, this shows that the limit itself is allowed and one byte more is not.
    padded.erase(1, 1);
    ASSERT_EQ(padded.size(), kMaxProjectBytes);
    EXPECT_TRUE(projectFromJson(bench(), padded, montage, titleBlock, error)) << error;
}

// The other side of the nesting limit: a project of a later format may nest deeper than one
// written today (six levels), and one whose members nest ten deep still opens.
TEST(ProjectJsonHeader, ProjectsNestedFarBelowTheLimitOpen)
{
    std::string objects = "1";
    // Wraps the 1 in eight objects. Placed in "extra" inside the montage or title block, they add
    // to that object and the project's own: 1 + 1 + 8 = 10 levels. The array case reaches the same
    // depth with 1 + 9.
    for (int i = 0; i < 8; ++i) objects = R"({"level":)" + objects + "}";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"arrays in a member of the project",
         patchedProject(R"({"extra":)" + std::string(9, '[') + std::string(9, ']') + "}")},
        {"objects in a member of the montage", patchedProject(R"({"montage":{"extra":)" + objects + "}}")},
        {"objects in a member of the title block", patchedProject(R"({"titleBlock":{"extra":)" + objects + "}}")},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // The two assertions pin the depth to exactly ten, so the cases cannot quietly become
        // shallower if the project's layout changes.
        ASSERT_TRUE(jsonNestsDeeperThan(text, 9));
        ASSERT_FALSE(jsonNestsDeeperThan(text, 10));
        std::string id, error;
        EXPECT_TRUE(projectSchematicId(text, id, error)) << error;
        EXPECT_EQ(id, "bench");
        Montage montage;
        TitleBlock titleBlock;
        ASSERT_TRUE(projectFromJson(bench(), text, montage, titleBlock, error)) << error;
        // The unknown "extra" members are skipped and change nothing that is read.
        EXPECT_EQ(montage, savedMontage());
        EXPECT_EQ(titleBlock, savedTitleBlock());
    }
}

TEST(ProjectJsonReading, RefusalsAfterTheHeaderLeaveMontageAndTitleBlockAlone)
{
    // These texts pass the header checks and fail later. In the fourth case the project still
    // names "bench" and only its memory says "other", so the memory's own schematic is checked as
    // well. The last message is the JSON library's own exception text passed on, so it depends on
    // that library's wording.
    const std::vector<HeaderCase> cases = {
        {"a project of another circuit", projectToJson(other(), defaultMontage(other()), TitleBlock{}, kProducer),
         "Ce projet est fait sur le sch\u00E9ma \u00AB other \u00BB, pas sur \u00AB bench \u00BB."},
        {"no montage", patchedProject(R"({"montage":null})"), "Ce projet n'a pas de montage."},
        {"montage a text", patchedProject(R"({"montage":"A"})"), "Ce projet n'a pas de montage."},
        {"a memory of another circuit", patchedProject(R"({"montage":{"schematic":"other"}})"),
         "l'\u00E9tat ne correspond pas \u00E0 ce sch\u00E9ma"},
        {"a bad value in the memory", patchedProject(R"({"montage":{"values":{"R1":0}}})"), "valeur invalide pour R1"},
        {"a type error in the memory", patchedProject(R"({"montage":{"rs":[]}})"),
         "[json.exception.type_error.302] type must be number, but is array"},
    };
    for (const HeaderCase& c : cases) {
        Montage montage = savedMontage();
        TitleBlock titleBlock = savedTitleBlock();
        // Makes the held title block differ from the one in each project, so that a reader storing
        // the project's block before it fails would be noticed.
        titleBlock.site = "ici";
        const TitleBlock before = titleBlock;
        std::string error;
        EXPECT_FALSE(projectFromJson(bench(), c.text, montage, titleBlock, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(montage, savedMontage()) << c.what;
        EXPECT_EQ(titleBlock, before) << c.what;
    }
}

// The editor opens a project in one parse: the circuit it names is asked of the resolver and the
// project read against it; a circuit the plug-in does not know is refused with its message, and
// every refusal leaves what the caller holds alone.
TEST(ProjectJsonReading, OneReadingGivesTheCircuitMemoryAndTitleBlockOrLeavesThemAlone)
{
    // Returns null for an unknown id, which is how the reader learns that the circuit is not
    // known. The schematics it points to are function-local statics and outlive the call.
    const SchematicResolver resolve = [](const std::string& id) -> const Schematic* {
        return id == "bench" ? &bench() : id == "other" ? &other() : nullptr;
    };
    const std::string text = withCrLf(projectToJson(bench(), savedMontage(), savedTitleBlock(), kProducer));
    std::string id = "before", error;
    Montage montage;
    TitleBlock block;
    ASSERT_TRUE(projectFromText(text, resolve, id, montage, block, error)) << error;
    EXPECT_EQ(id, "bench");
    EXPECT_EQ(montage, savedMontage());
    EXPECT_EQ(block, savedTitleBlock());

    struct Refused {
        const char* what;
        std::string text;
        std::string error;
    };
    // "inconnu" is a well-formed id, so that project passes the header and fails only when the
    // resolver is asked.
    const std::vector<Refused> cases = {
        {"a circuit the plug-in does not know", patchedProject(R"({"schematic":{"id":"inconnu"}})"),
         "Ce projet est fait sur le schéma « inconnu », que ce plug-in ne connaît pas."},
        {"no project", "[]", "Ce fichier n'est pas un projet de Quarnel."},
        {"no montage", patchedProject(R"({"montage":null})"), "Ce projet n'a pas de montage."},
    };
    for (const auto& c : cases) {
        id = "before";
        // A default memory of the other circuit differs from what any of these projects holds, so
        // a partial write would show. All the outputs are set anew on each turn, because the
        // successful reading above has filled them.
        Montage untouched = defaultMontage(other());
        montage = untouched;
        block = TitleBlock{};
        EXPECT_FALSE(projectFromText(c.text, resolve, id, montage, block, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // In the last case the circuit has already been named as "bench" when the missing montage
        // is found, yet `id` must keep its old value: it is given only with a complete reading.
        EXPECT_EQ(id, "before") << c.what;
        EXPECT_EQ(montage, untouched) << c.what;
        EXPECT_EQ(block, TitleBlock{}) << c.what;
    }
}

// The memory's schematic and format may be missing, as the project's header already gives both; a
// schematic that is present but differs is refused, as tested above.
TEST(ProjectJsonReading, AMemoryWithoutItsOwnHeaderIsTakenAsTheProjectsCircuit)
{
    Montage montage;
    TitleBlock titleBlock;
    std::string error;
    ASSERT_TRUE(projectFromJson(bench(), patchedProject(R"({"montage":{"schematic":null,"format":null}})"), montage,
                                titleBlock, error))
        << error;
    EXPECT_EQ(montage, savedMontage());
}

TEST(ProjectJsonReading, TitleBlockFallsBackFieldByField)
{
    // A field that is missing or of the wrong type takes its default while the others are kept. In
    // the last case the title becomes empty, the revision "A" and prefilled false, but author and
    // creation date are still read.
    const struct {
        const char* what;
        std::string mergePatch;
        TitleBlock expected;
    } cases[] = {
        {"a title block that is a text", R"({"titleBlock":"Pupitre"})", TitleBlock{}},
        {"no title block", R"({"titleBlock":null})", TitleBlock{}},
        {"only a title", R"({"titleBlock":{"author":null,"created":null,"prefilled":null,"revision":null}})",
         [] {
             TitleBlock t;
             t.title = "Égaliseur de façade";
             return t;
         }()},
        {"members of another type are ignored", R"({"titleBlock":{"title":5,"prefilled":"yes","revision":null}})",
         [] {
             TitleBlock t = savedTitleBlock();
             t.title.clear();
             t.revision = "A";
             t.prefilled = false;
             return t;
         }()},
    };
    for (const auto& c : cases) {
        Montage montage;
        TitleBlock titleBlock = savedTitleBlock();
        // No expected block has a site, so this value must vanish: the reader replaces the block
        // instead of merging into it.
        titleBlock.site = "ici";
        std::string error;
        ASSERT_TRUE(projectFromJson(bench(), patchedProject(c.mergePatch), montage, titleBlock, error)) << c.what;
        EXPECT_EQ(titleBlock, c.expected) << c.what;
    }
}

TEST(TitleBlockJson, RoundTripAndRefusals)
{
    const std::string text = titleBlockToJson(savedTitleBlock());
    // Empty fields are written too, and keys stand in byte order, which puts "revised" before
    // "revision".
    EXPECT_EQ(
        text,
        "{\"author\":\"M. Orvell\",\"company\":\"\",\"created\":\"2024-03-01\",\"description\":\"\","
        "\"prefilled\":true,\"revised\":\"\",\"revision\":\"C\",\"site\":\"\",\"title\":\"Égaliseur de façade\"}");
    TitleBlock read;
    ASSERT_TRUE(titleBlockFromJson(text, read));
    EXPECT_EQ(read, savedTitleBlock());

    // Reading starts from the default title block, not from the one it replaces.
    TitleBlock partial = savedTitleBlock();
    // The 7 is ignored as no text, so the revision returns to its default, and the title and
    // author held before are gone.
    ASSERT_TRUE(titleBlockFromJson(R"({"site":"Lyon","revision":7})", partial));
    TitleBlock expected;
    expected.site = "Lyon";
    EXPECT_EQ(partial, expected);

    // An array, a text and null are valid JSON but no object; "{" and the empty text do not parse.
    // Both kinds are refused, and the block stays untouched.
    for (const char* refused : {"[]", "\"titre\"", "{", "", "null"}) {
        TitleBlock unchanged = savedTitleBlock();
        EXPECT_FALSE(titleBlockFromJson(refused, unchanged)) << refused;
        EXPECT_EQ(unchanged, savedTitleBlock()) << refused;
    }
}

}  // namespace
}  // namespace qrn
