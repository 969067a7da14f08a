// The setup, memory, session and title-block texts, written member by member without a parsed
// document, are the JSON library's own compact writing of what they hold (keys in byte order, its
// numbers, its escapes and its replacement of bytes that are no UTF-8): the bytes earlier versions
// wrote and read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "json_fixtures.h"
#include "session/default_montage.h"
#include "session/project_json.h"
#include "session/session_json.h"
#include "session/setup_json.h"

namespace qrn {
namespace {

using Json = nlohmann::json;
using fixtures::bench;
using fixtures::other;

const Schematic* resolveKnown(const std::string& id)
{
    if (id == "bench")
        return &bench();
    if (id == "other")
        return &other();
    return nullptr;
}

// The library's compact writing of the text read back.
std::string librarysOwn(const std::string& text)
{
    return Json::parse(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TitleBlock oddTitleBlock()
{
    TitleBlock t;
    t.title = "Pupitre \"trois\" \\ bandes\n\t\x01";
    t.author = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    t.company = "bad \xFF\xFE bytes";
    t.prefilled = true;
    return t;
}

Montage oddMontage()
{
    Montage m = defaultMontage(bench());
    m.setup.values[bench().findComponent("R1")] = 6800.0;
    m.setup.refs[bench().findComponent("C1")] = "C\xFF";
    m.setup.source = 1e-7;
    m.setup.load = std::numeric_limits<double>::infinity();
    m.setup.knobs = {0.125, 0.0, 1.0 / 3.0, 0.0, 0.0, 0.0};
    m.gain = -7.25;
    StoredSetting named;
    named.name = "Voix \xC3\xA9 \"claire\" \xFF";
    named.knobs = {1.0, 0.0, std::nan(""), 0.0, 0.0, 0.0};
    named.switches = {1, 3, 1, 1, 1};
    named.gain = 1e300;
    m.storedSettings = {named, StoredSetting{}};
    return m;
}

TEST(JsonWriting, EveryTextIsTheLibrarysOwnCompactWritingOfWhatItHolds)
{
    Session session;
    session.current = "other";
    SchematicMemories& b = session.schematics["bench"];
    b.memories = {oddMontage(), defaultMontage(bench())};
    b.active = 1;
    b.view = {2.5, -14.0, 33.5};
    b.titleBlock = oddTitleBlock();
    session.schematics["other"].memories = {defaultMontage(other()), defaultMontage(other())};
    session.schematics["unknown"].memories = {defaultMontage(other()), defaultMontage(other())};

    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a session", sessionToJson(session, resolveKnown)},
        {"an empty session", sessionToJson(Session{}, resolveKnown)},
        {"a memory", montageToJson(bench(), oddMontage())},
        {"a setup", setupToJson(bench(), oddMontage().setup)},
        {"a title block", titleBlockToJson(oddTitleBlock())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, librarysOwn(c.text));
    }
    EXPECT_EQ(sessionToJson(session, resolveKnown).find("unknown"), std::string::npos);
    // A project is written indented, from the same objects.
    const std::string project = projectToJson(bench(), oddMontage(), oddTitleBlock(), "Quarnel");
    EXPECT_EQ(project, Json::parse(project).dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace
}  // namespace qrn
