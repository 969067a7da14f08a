#pragma once

// Every pop-over the window opens (the value, source-and-load and title-block editors, the
// preferences and about panels), in one list: opening one closes the others, fills it while hidden,
// places it and shows it; a press outside a pop-over closes it, and closing ends what it leaves
// running (a preview, the keyboard focus). A new pop-over is one entry. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

class Popovers {
public:
    struct Entry {
        juce::Component* popover = nullptr;
        // Run after the pop-over is hidden by anything but its own buttons: ends its preview.
        std::function<void()> closed;
        // A panel covers the whole window and takes the presses on it: one outside it cannot happen,
        // and it closes by its own buttons only.
        bool panel = false;
        // Where it opens, by the box it opens from (in the coordinates of what was clicked; empty
        // for a panel, which takes the part of the window shown). Run once it is filled: a bubble's
        // size follows what it holds.
        std::function<void(juce::Rectangle<float>)> place{};
        // Run once it is shown and in front: gives the keyboard focus where typing goes.
        std::function<void()> shown{};
    };

    void add(Entry entry) { entries.push_back(std::move(entry)); }

    // Opens `popover`: the others close, `fill` writes what it shows while it is still hidden (a
    // preview it asks for then is not heard), its entry places it by `from`, and it is shown in
    // front of the views.
    void open(juce::Component& popover, const std::function<void()>& fill, juce::Rectangle<float> from = {})
    {
        opening(popover);
        if (fill)
            fill();
        for (auto& entry : entries) {
            if (entry.popover != &popover)
                continue;
            if (entry.place)
                entry.place(from);
            popover.setVisible(true);
            popover.toFront(false);
            if (entry.shown)
                entry.shown();
            return;
        }
    }

    // Places the shown panels again (the window's size or zoom changed under them).
    void placeShownPanels()
    {
        for (auto& entry : entries)
            if (entry.panel && entry.place && entry.popover->isVisible())
                entry.place({});
    }

    // Closes every other shown pop-over before `popover` opens.
    void opening(const juce::Component& popover)
    {
        for (auto& entry : entries)
            if (entry.popover != &popover)
                close(entry);
    }

    // A press on `target`: every shown pop-over that does not hold it closes (panels excepted).
    void pressed(const juce::Component* target)
    {
        for (auto& entry : entries) {
            if (entry.panel || !entry.popover->isVisible())
                continue;
            if (!entry.popover->isParentOf(target) && target != entry.popover)
                close(entry);
        }
    }

    // Closes the pop-overs that are not panels (the menu opening, a circuit changing under them).
    void closeAll()
    {
        for (auto& entry : entries)
            if (!entry.panel)
                close(entry);
    }

    // Closes `popover` (its own close button, the Escape key).
    void close(const juce::Component& popover)
    {
        for (auto& entry : entries)
            if (entry.popover == &popover)
                close(entry);
    }

    bool shown(const juce::Component& popover) const
    {
        for (const auto& entry : entries)
            if (entry.popover == &popover)
                return popover.isVisible();
        return false;
    }

    // Every pop-over, in the order they were added.
    const std::vector<Entry>& all() const { return entries; }

private:
    static void close(Entry& entry)
    {
        if (!entry.popover->isVisible())
            return;
        entry.popover->setVisible(false);
        if (entry.closed)
            entry.closed();
    }

    std::vector<Entry> entries;
};

}  // namespace ui
