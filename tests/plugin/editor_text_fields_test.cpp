// The editor at rest holds no text field. Every juce::TextEditor registers a global mouse listener
// for its whole life, and while one exists the framework asks the window system where the pointer is
// ten times a second, for ever. A field exists while its pop-over, panel or rename is open, and goes
// whichever way that closes: Return, Escape, a press elsewhere, another pop-over opening.

#include "processor_fixture.h"

#include "tests/ui/view_events.h"

#include "plugin/editor.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qrn_test::kitProcessor;

// The text fields in the editor's whole tree, the panels' scrollers and the pop-overs included.
int textFieldsIn(const juce::Component& root)
{
    int count = dynamic_cast<const juce::TextEditor*>(&root) != nullptr ? 1 : 0;
    for (const auto* child : root.getChildren()) count += textFieldsIn(*child);
    return count;
}

// The fields report Return, Escape and focus loss through posted messages, and the top bar's gain
// field is deleted by one.
void dispatchPosted()
{
    while (juce::dispatchNextMessageOnSystemQueue(true)) {}
}

// The first text field in the tree of `root`.
juce::TextEditor* firstFieldIn(juce::Component& root)
{
    if (auto* field = dynamic_cast<juce::TextEditor*>(&root))
        return field;
    for (auto* child : root.getChildren())
        if (auto* field = firstFieldIn(*child))
            return field;
    return nullptr;
}

// A key pressed in the first field of `holder`: a key the field does not take climbs to its
// parents, as the window passes it on (a read-only field takes neither Return nor Escape).
void pressIn(juce::Component& holder, int key)
{
    auto* field = firstFieldIn(holder);
    ASSERT_NE(field, nullptr) << "no field to press a key in";
    for (juce::Component* target = field; target != nullptr; target = target->getParentComponent())
        if (target->keyPressed(juce::KeyPress(key)))
            break;
    dispatchPosted();
}

// An editor on fresh settings over the kit, inductors in the E12 series so that an inductor's
// bubble has its winding resistance's field too.
struct FieldsEditor {
    std::unique_ptr<QuarnelProcessor> p = kitProcessor();
    std::unique_ptr<QuarnelEditor> editor;

    FieldsEditor()
    {
        ui::Prefs::file().deleteFile();
        ui::Strings::get().setLanguage("fr");
        editor = std::make_unique<QuarnelEditor>(*p);
        auto settings = editor->view().prefs;
        settings.inductors = 12;
        editor->applySettings(settings);
    }
    ~FieldsEditor()
    {
        editor.reset();
        ui::Prefs::file().deleteFile();
    }
    int componentOf(qrn::Kind kind) const
    {
        const auto& components = p->currentDescription()->components;
        for (std::size_t i = 0; i < components.size(); ++i)
            if (components[i].kind == kind)
                return static_cast<int>(i);
        ADD_FAILURE() << "no such component";
        return -1;
    }
    void openValue(qrn::Kind kind)
    {
        editor->openValueEditor(componentOf(kind), editor->schematicView.getLocalArea(
                                                       &editor->overlay, juce::Rectangle<float>(100, 100, 20, 10)));
    }
    void pressOn(juce::Component& target) { editor->outsideClicks.mouseDown(qrn_test::mouseAt(target, 5, 5)); }
    void release(juce::Component& target, juce::Point<float> at)
    {
        target.mouseUp(qrn_test::mouseAt(target, at.x, at.y));
    }
};

TEST(EditorTextFields, NoneAtRestThoseOfWhatIsOpenWhileItIsAndNoneOnceItCloses)
{
    using Step = std::function<void(FieldsEditor&)>;
    struct Case {
        const char* what;
        Step open;
        int fields;  // while open
        Step close;
    };
    const Step openResistor = [](FieldsEditor& w) { w.openValue(qrn::Kind::Resistor); };
    const Step openInductor = [](FieldsEditor& w) { w.openValue(qrn::Kind::Inductor); };
    const Step openSourceLoad = [](FieldsEditor& w) { w.editor->openSourceLoadEditor({10, 10, 40, 20}); };
    const Step openTitle = [](FieldsEditor& w) {
        w.editor->openTitleEditor(
            0, w.editor->schematicView.getLocalArea(&w.editor->overlay, juce::Rectangle<float>(100, 100, 80, 16)));
    };
    const Step openPreferences = [](FieldsEditor& w) { w.editor->openPreferences(); };
    const Step openNotices = [](FieldsEditor& w) {
        w.editor->openAbout();
        w.editor->aboutView.showNotices(true);
    };
    // A snapshot added starts its rename.
    const Step openRename = [](FieldsEditor& w) {
        if (!w.editor->storedView.isVisible())
            w.editor->toggleSnapshots();
        w.editor->addSnapshot();
    };
    const Step openGain = [](FieldsEditor& w) { w.editor->topBar.editGain(); };

    const auto key = [](juce::Component& (*holder)(FieldsEditor&), int code) {
        return [holder, code](FieldsEditor& w) { pressIn(holder(w), code); };
    };
    const auto value = [](FieldsEditor& w) -> juce::Component& { return w.editor->valueBubble; };
    const auto sourceLoad = [](FieldsEditor& w) -> juce::Component& { return w.editor->sourceLoadBubble; };
    const auto title = [](FieldsEditor& w) -> juce::Component& { return w.editor->textBubble; };
    const auto preferences = [](FieldsEditor& w) -> juce::Component& { return w.editor->preferencesView; };
    const auto about = [](FieldsEditor& w) -> juce::Component& { return w.editor->aboutView; };
    const auto stored = [](FieldsEditor& w) -> juce::Component& { return w.editor->storedView; };
    const auto topBar = [](FieldsEditor& w) -> juce::Component& { return w.editor->topBar; };
    const Step pressOnTheCurve = [](FieldsEditor& w) { w.pressOn(w.editor->curveView); };
    const Step openAbout = [](FieldsEditor& w) { w.editor->openAbout(); };
    const int kReturn = juce::KeyPress::returnKey;
    const int kEscape = juce::KeyPress::escapeKey;

    const Case cases[] = {
        {"value, Return", openResistor, 1, key(value, kReturn)},
        {"value, Escape", openResistor, 1, key(value, kEscape)},
        {"value, a press elsewhere", openResistor, 1, pressOnTheCurve},
        {"value, the about panel opening", openResistor, 1, openAbout},
        {"value, the description's value", openResistor, 1,
         [](FieldsEditor& w) {
             auto& bubble = w.editor->valueBubble;
             for (float y = 0; y < static_cast<float>(bubble.getHeight()); y += 1.0f)
                 for (float x = 0; x < static_cast<float>(bubble.getWidth()); x += 1.0f)
                     if (bubble.hitAt({x, y}) == ui::ValueBubble::resetZone) {
                         w.release(bubble, {x + 2.0f, y + 2.0f});
                         return;
                     }
             ADD_FAILURE() << "no reset zone";
         }},
        {"inductor's value and winding resistance, Return", openInductor, 2, key(value, kReturn)},
        {"inductor's value and winding resistance, a press elsewhere", openInductor, 2, pressOnTheCurve},
        {"source and load, Return", openSourceLoad, 2, key(sourceLoad, kReturn)},
        {"source and load, Escape", openSourceLoad, 2, key(sourceLoad, kEscape)},
        {"source and load, a press elsewhere", openSourceLoad, 2, pressOnTheCurve},
        {"title block, Return", openTitle, 1, key(title, kReturn)},
        {"title block, Escape", openTitle, 1, key(title, kEscape)},
        {"title block, a press elsewhere", openTitle, 1, [](FieldsEditor& w) { w.pressOn(w.editor->topBar); }},
        {"title block, the about panel opening", openTitle, 1, openAbout},
        {"preferences, Escape in a field", openPreferences, 3, key(preferences, kEscape)},
        {"preferences, Escape on the panel", openPreferences, 3,
         [](FieldsEditor& w) { w.editor->preferencesView.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"preferences, the close button", openPreferences, 3,
         [](FieldsEditor& w) {
             auto& panel = w.editor->preferencesView;
             w.release(panel, panel.closeBounds().getCentre());
         }},
        {"preferences, the about panel opening", openPreferences, 3, openAbout},
        {"about's notices, Escape in them", openNotices, 1, key(about, kEscape)},
        {"about's notices, turned back", openNotices, 1,
         [](FieldsEditor& w) {
             auto& panel = w.editor->aboutView;
             w.release(panel, panel.noticesBounds().getCentre());
         }},
        {"about's notices, the close button", openNotices, 1,
         [](FieldsEditor& w) {
             auto& panel = w.editor->aboutView;
             w.release(panel, panel.closeBounds().getCentre());
         }},
        {"about's notices, the preferences opening", openNotices, 1,
         [](FieldsEditor& w) {
             w.editor->openPreferences();
             w.editor->preferencesView.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
         }},
        {"snapshot rename, Return", openRename, 1, key(stored, kReturn)},
        {"snapshot rename, Escape", openRename, 1, key(stored, kEscape)},
        {"snapshot rename, the focus going elsewhere", openRename, 1,
         [](FieldsEditor& w) {
             firstFieldIn(w.editor->storedView)->focusLost(juce::Component::focusChangedByMouseClick);
             dispatchPosted();
         }},
        {"typed gain, Return", openGain, 1, key(topBar, kReturn)},
        {"typed gain, Escape", openGain, 1, key(topBar, kEscape)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FieldsEditor w;
        EXPECT_EQ(textFieldsIn(*w.editor), 0) << "at rest";
        c.open(w);
        EXPECT_EQ(textFieldsIn(*w.editor), c.fields) << "open";
        c.close(w);
        dispatchPosted();
        EXPECT_EQ(textFieldsIn(*w.editor), 0) << "closed";
        // Opened again, it has its fields again.
        c.open(w);
        EXPECT_EQ(textFieldsIn(*w.editor), c.fields) << "opened again";
    }
}

TEST(EditorTextFields, ThePreferencesTakeATextTypedJustBeforeAnotherPanelOpens)
{
    // The field reports a change through a posted message, which goes with the field.
    FieldsEditor w;
    w.editor->openPreferences();
    w.editor->preferencesView.authorField->setText("Ada", juce::sendNotification);
    w.editor->openAbout();
    EXPECT_FALSE(w.editor->preferencesView.isVisible());
    dispatchPosted();
    EXPECT_EQ(w.editor->view().prefs.author, "Ada");
}

}  // namespace
