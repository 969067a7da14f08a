#pragma once

// Undo and redo of one memory of one circuit. A step restores the circuit part of the setup and
// the snapshot list; knob and switch positions and the gain stay where the host parameters have
// them. No lock of its own: the workbench keeps it, under its owner's lock.

#include <deque>
#include <vector>

#include "core/session.h"
#include "core/setup.h"

namespace qrn {

class EditHistory {
public:
    struct Entry {
        Setup setup;
        std::vector<StoredSetting> storedSettings;
    };

    static constexpr std::size_t kMaxSteps = 100;

    EditHistory() = default;
    ~EditHistory();

    void record(const Setup& setup, const std::vector<StoredSetting>& storedSettings);
    bool undo(Setup& setup, std::vector<StoredSetting>& storedSettings);
    bool redo(Setup& setup, std::vector<StoredSetting>& storedSettings);

    // Forgets every step (a memory copied over this one).
    void clear();

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }

private:
    std::deque<Entry> undoSteps;  // back is the most recent
    std::deque<Entry> redoSteps;
};

}  // namespace qrn
