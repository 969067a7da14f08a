#pragma once

// The text side of the plug-in state that the host keeps: which session a saved state brings back.
// The framework's wrapper (binary XML, the parameter elements) stays in the plug-in; what it finds
// on the root (the "schematic", "session" and old "setup" texts) and the parameter values it
// restored are read here, without the framework, so that this reading can be fuzzed on its own.

#include <memory>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/session.h"
#include "core/setup.h"
#include "session/host_parameters.h"
#include "session/session_json.h"

namespace qrn {

// The description with that id in `list`, the first match from its start, or null. The resolver
// refers to `list`, which must outlive it: callers hand it a copy of their list taken under their
// own lock, never a list that another thread may replace.
SchematicResolver resolverOver(const DescriptionList& list);

// The root's texts, each empty when the property is missing.
struct StateTexts {
    std::string schematic;  // "schematic": the current circuit's id
    std::string session;    // "session": the session JSON text, format 2
    std::string setup;      // "setup": the setup JSON text of states written before the session
};

struct RestoredSession {
    Session session;
    // The description to make current: the session's current circuit when `list` holds it, else
    // the first of `list`. The session's `current` names it.
    std::shared_ptr<const Schematic> current;
    bool oldForm = false;  // read from "schematic" and "setup", the session text missing or unreadable
};

// The session a saved state brings back. A readable "session" text gives that session; otherwise
// the old form: one circuit (the one "schematic" names, else the first of the list) whose two
// memories are its "setup" (the circuit's defaults when that is missing or unreadable) at the
// restored parameter positions and gain. Throws only std::bad_alloc (memory run out while reading,
// which tells nothing of the texts); `list` must not be empty.
RestoredSession sessionFromState(const StateTexts& texts, const ParameterValues& parameters,
                                 const DescriptionList& list);

}  // namespace qrn
