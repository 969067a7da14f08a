#pragma once

// A text field that exists only while it shows. Every juce::TextEditor registers a global mouse
// listener with the framework's Desktop for its whole life, and while any listener is registered
// the Desktop asks the window system where the pointer is ten times a second (a round trip to the
// X server), for ever: a field kept hidden in a closed pop-over or panel cost the host that at rest.
// The owner makes the field as its pop-over, panel or rename opens and drops it as it closes. The
// place the owner gives is kept while no field exists, so that it lays out, and paints beside the
// field, whether or not the field is there. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui {

class ShownField {
public:
    ShownField() = default;
    ShownField(const ShownField&) = delete;
    ShownField& operator=(const ShownField&) = delete;
    ~ShownField();

    // Makes the field, a shown child of `parent` at the place last given, and returns it; a field
    // that exists is returned as it is, its text and callbacks kept.
    juce::TextEditor& make(juce::Component& parent);
    // Hides the field, which gives its keyboard focus away as any hidden component does, then
    // destroys it. The field's own callbacks may drop it: the framework calls them from posted
    // messages and touches nothing of the field once they return. A callback that drops its field
    // destroys its own captures, so it hands over to a member function of the owner at once.
    void drop();

    bool exists() const { return field != nullptr; }
    juce::TextEditor* get() const { return field.get(); }
    juce::TextEditor* operator->() const { return field.get(); }
    juce::TextEditor& operator*() const { return *field; }
    // The field's text; empty while there is no field.
    juce::String text() const;

    void setBounds(juce::Rectangle<int> place);
    void setBounds(int x, int y, int w, int h) { setBounds({x, y, w, h}); }
    juce::Rectangle<int> getBounds() const { return bounds; }

private:
    std::unique_ptr<juce::TextEditor> field;
    juce::Rectangle<int> bounds;
};

}  // namespace ui
