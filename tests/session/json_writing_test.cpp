// The setup, memory, session and title-block texts, written member by member without a parsed
// document, are the JSON library's own compact writing of what they hold (keys in byte order, its
// numbers, its escapes and its replacement of bytes that are no UTF-8): the bytes earlier versions
// wrote and read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/setup.h"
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

// Snapshots read from outside holding some members only, as they are written back: what they held,
// and what changed since from what the reader would give in their place.
Montage partlyReadMontage()
{
    Montage m = oddMontage();
    const Setup defaults = defaultSetup(bench());
    StoredSetting empty;
    empty.held = 0;
    empty.knobs = defaults.knobs;
    empty.switches = defaults.switches;
    empty.gain = m.gain;
    StoredSetting some = empty;
    some.held = StoredSetting::heldKnob(0) | StoredSetting::kHeldName;
    some.knobs[0] = 0.75;
    some.name = "moiti\xC3\xA9 \xFF";
    some.switches[1] = defaults.switches[1] == 2 ? 3 : 2;  // changed since it was read
    m.storedSettings.push_back(empty);
    m.storedSettings.push_back(some);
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
        {"a memory with snapshots read partly", montageToJson(bench(), partlyReadMontage())},
        {"a setup", setupToJson(bench(), oddMontage().setup)},
        {"a title block", titleBlockToJson(oddTitleBlock())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, librarysOwn(c.text));
    }
    EXPECT_EQ(sessionToJson(session, resolveKnown).find("unknown"), std::string::npos);
    // The snapshots read partly are written as small as they came, changes added.
    const Json partly = Json::parse(montageToJson(bench(), partlyReadMontage()))["storedSettings"];
    ASSERT_EQ(partly.size(), 4u);
    EXPECT_EQ(partly[2], Json::object());
    EXPECT_EQ(partly[3].size(), 3u) << partly[3];
    EXPECT_EQ(partly[3]["knobs"].size(), 1u) << partly[3];
    EXPECT_EQ(partly[3]["switches"].size(), 1u) << partly[3];
    EXPECT_FALSE(partly[3].contains("gain")) << partly[3];
    // A project is written indented, from the same objects.
    const std::string project = projectToJson(bench(), oddMontage(), oddTitleBlock(), "Quarnel");
    EXPECT_EQ(project, Json::parse(project).dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace
}  // namespace qrn
