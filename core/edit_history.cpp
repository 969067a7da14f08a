/*
 * Keeps two stacks of whole states. Recording stores the state handed in and empties the redo
 * stack; undo and redo pop one entry, push the caller's present state on the other stack, then
 * restore from the entry. Callers must therefore record the state before changing it.
 */
#include "core/edit_history.h"

namespace qrn {

EditHistory::~EditHistory() { clear(); }

void EditHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
}

void EditHistory::record(const Setup& setup, const std::vector<StoredSetting>& storedSettings)
{
    undoSteps.push_back({setup, storedSettings});
    while (undoSteps.size() > kMaxSteps) undoSteps.pop_front();  // the oldest step goes first
    redoSteps.clear();
}

bool EditHistory::undo(Setup& setup, std::vector<StoredSetting>& storedSettings)
{
    if (undoSteps.empty())
        return false;
    Entry taken = undoSteps.back();
    undoSteps.pop_back();
    // Saved before the lines below overwrite it, so that redo can come back here.
    redoSteps.push_back({setup, storedSettings});
    copyStructure(taken.setup, setup);
    storedSettings = std::move(taken.storedSettings);
    return true;
}

bool EditHistory::redo(Setup& setup, std::vector<StoredSetting>& storedSettings)
{
    if (redoSteps.empty())
        return false;
    Entry taken = redoSteps.back();
    redoSteps.pop_back();
    undoSteps.push_back({setup, storedSettings});
    copyStructure(taken.setup, setup);
    storedSettings = std::move(taken.storedSettings);
    return true;
}

}  // namespace qrn
