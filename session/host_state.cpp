#include "session/host_state.h"

#include <utility>

#include "core/json_nesting.h"
#include "session/default_montage.h"
#include "session/setup_json.h"

namespace qrn {

namespace {

// A session nests seven levels (session, circuits, a circuit, a memory, its snapshot list, a
// snapshot, its knobs); a text nesting far deeper is unreadable before the JSON library spends
// memory on it.
constexpr int kMaxStateNesting = 64;

std::shared_ptr<const Schematic> findIn(const DescriptionList& list, const std::string& id)
{
    for (const auto& d : list)
        if (d && d->id == id)
            return d;
    return nullptr;
}

std::shared_ptr<const Schematic> firstOf(const DescriptionList& list)
{
    for (const auto& d : list)
        if (d)
            return d;
    return nullptr;
}

// A state written before the session existed: one circuit, one setup, the parameters' positions.
Session oldFormSession(const StateTexts& texts, const ParameterValues& parameters, const Schematic& description)
{
    Montage memory = defaultMontage(description);
    if (!texts.setup.empty() && !jsonNestsDeeperThan(texts.setup, kMaxStateNesting)) {
        std::string ignored;
        // A failed reading leaves the defaults; whatever it may have touched is discarded anyway.
        if (!setupFromJson(description, texts.setup, memory.setup, ignored))
            memory.setup = defaultSetup(description);
    }
    // Both memories hold what the circuit takes: a position beyond it would read back otherwise.
    const ParameterValues held = valuesInForce(description, parameters);
    memory.setup.knobs = held.knobs;
    memory.setup.switches = held.switches;
    memory.gain = held.gain;

    SchematicMemories entry;
    entry.memories[1] = memory;
    entry.memories[0] = std::move(memory);
    entry.active = 0;

    Session session;
    session.current = description.id;
    session.schematics.emplace(description.id, std::move(entry));
    return session;
}

}  // namespace

SchematicResolver resolverOver(const DescriptionList& list)
{
    return [&list](const std::string& id) -> const Schematic* { return findIn(list, id).get(); };
}

RestoredSession sessionFromState(const StateTexts& texts, const ParameterValues& parameters,
                                 const DescriptionList& list)
{
    RestoredSession restored;
    bool read = false;
    if (!texts.session.empty() && !jsonNestsDeeperThan(texts.session, kMaxStateNesting)) {
        std::string ignored;
        read = sessionFromJson(texts.session, resolverOver(list), restored.session, ignored);
    }
    if (read) {
        restored.current = findIn(list, restored.session.current);
    } else {
        restored.oldForm = true;
        // A missing "schematic" is an empty id: the first circuit, like an unknown one.
        restored.current = findIn(list, texts.schematic);
        if (!restored.current)
            restored.current = firstOf(list);
        if (restored.current)
            restored.session = oldFormSession(texts, parameters, *restored.current);
    }
    if (!restored.current)
        restored.current = firstOf(list);
    if (restored.current)
        restored.session.current = restored.current->id;
    return restored;
}

}  // namespace qrn
