// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z as a person types them: X key events sent through the X server to
// the editor's window, wherever the keyboard focus lies in it. A window the window system has just
// focused, a click on the editor's background and a click on a view each leave the focus
// somewhere else; the keys must undo and redo from all of them, but a text field being edited
// keeps them for its own text.

#include "on_screen.h"
#include "x_input.h"

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
namespace x = qrn_test::x;

constexpr double kEdited = 4700.0;

double firstValue(QuarnelProcessor& processor) { return processor.currentSetup().values[0]; }

// The undo keys, each checked on the circuit's first value: undo brings back the original, the
// two redo keys the edit.
void undoAndRedoByKeys(OnScreen& screen, double original, const char* where)
{
    SCOPED_TRACE(where);
    auto& processor = *screen.processor;
    const auto value = [&] { return firstValue(processor); };
    ASSERT_DOUBLE_EQ(value(), kEdited);

    x::chord({"Control_L", "z"});
    EXPECT_TRUE(pumpUntil([&] { return value() == original; })) << "Ctrl+Z did not undo";
    x::chord({"Control_L", "y"});
    EXPECT_TRUE(pumpUntil([&] { return value() == kEdited; })) << "Ctrl+Y did not redo";
    x::chord({"Control_L", "z"});
    EXPECT_TRUE(pumpUntil([&] { return value() == original; })) << "Ctrl+Z did not undo again";
    x::chord({"Control_L", "Shift_L", "z"});
    EXPECT_TRUE(pumpUntil([&] { return value() == kEdited; })) << "Ctrl+Shift+Z did not redo";
}

TEST(UndoKeys, ReachTheEditorWhereverTheFocusIsButInATextField)
{
    qrn_test::removeSettings();
    OnScreen screen(qrn_test::benchProcessor());
    auto& editor = *screen.editor;
    auto& processor = *screen.processor;
    const double original = firstValue(processor);
    processor.setComponent(0, kEdited, qrn::Taper::lin, 0.0);
    const auto centre = screen.window->getScreenBounds().getCentre();
    x::moveTo(centre.x, centre.y);
    pump(100);

    // A fresh window: the focus is the window system's and JUCE's, nobody clicked yet.
    undoAndRedoByKeys(screen, original, "fresh window");

    // The editor's own background, between the top bar and the front panel.
    const auto background = screen.onScreen({6, 58});
    x::click(background.x, background.y);
    pump(100);
    undoAndRedoByKeys(screen, original, "after a click on the background");

    // A view that takes the click: the response graph.
    const auto graph = editor.curveView.getScreenBounds().getCentre();
    x::click(graph.x, graph.y);
    pump(100);
    undoAndRedoByKeys(screen, original, "after a click on the response view");

    // A text field being edited keeps the keys: they undo its typing, not the circuit.
    editor.openPreferences();
    pump(100);
    const auto field = editor.preferencesView.authorField->getScreenBounds().getCentre();
    x::click(field.x, field.y);
    ASSERT_TRUE(pumpUntil([&] { return editor.preferencesView.authorField->hasKeyboardFocus(false); }));
    x::type("ab");
    ASSERT_TRUE(pumpUntil([&] { return editor.preferencesView.authorField.text() == "ab"; }));
    x::chord({"Control_L", "z"});
    EXPECT_TRUE(pumpUntil([&] { return editor.preferencesView.authorField.text() != "ab"; }))
        << "the field did not undo its own typing";
    pump(200);
    EXPECT_DOUBLE_EQ(firstValue(processor), kEdited) << "Ctrl+Z in a text field undid the circuit";

    // Escape closes the panel; the keys are the editor's again.
    x::chord({"Escape"});
    ASSERT_TRUE(pumpUntil([&] { return !editor.preferencesView.isVisible(); }));
    undoAndRedoByKeys(screen, original, "after the preferences closed");
    qrn_test::removeSettings();
}

}  // namespace
