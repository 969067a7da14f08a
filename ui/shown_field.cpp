#include "ui/shown_field.h"

namespace ui {

ShownField::~ShownField() = default;

juce::TextEditor& ShownField::make(juce::Component& parent)
{
    if (field == nullptr) {
        field = std::make_unique<juce::TextEditor>();
        field->setBounds(bounds);
        parent.addAndMakeVisible(*field);
    }
    return *field;
}

void ShownField::drop()
{
    if (field == nullptr)
        return;
    // Hidden first: its keyboard focus goes to the owner's parent chain as a hidden component's
    // does, and the field is destroyed without it.
    field->setVisible(false);
    field.reset();
}

juce::String ShownField::text() const { return field != nullptr ? field->getText() : juce::String(); }

void ShownField::setBounds(juce::Rectangle<int> place)
{
    bounds = place;
    if (field != nullptr)
        field->setBounds(place);
}

}  // namespace ui
