#pragma once

// The strip across the top of the editor: logo and title (the about panel), the current circuit
// (its menu), the source-and-load box (its presets), the output gain (slider or boxed value, numeric
// drag, typed entry), Compensate, the memories A and B, the snapshots button, two level meters
// with the clip light and the main-menu button. It computes no geometry: every zone is a rectangle
// of the editor's layout, copied in at each relayout. The gain is bound to its host parameter; what
// the bar shows of the plug-in it asks for when it paints or opens a menu, and every other action
// goes to the editor through callbacks. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "ui/layout.h"
#include "ui/repaint_rules.h"

namespace ui {

// The output gain after a drag of dx, dy whole pixels from the press (dy down), from `startDb`.
// The drag is relative, never a jump to where the press was, at the resolution of a gain control:
// 0.2 dB a pixel along the slider, 0.1 dB a pixel each way on the compact bar's value (up raises),
// a tenth of that with `fine` (shift). Kept within -24..48 dB.
float draggedGainDb(float startDb, int dx, int dy, bool compact, bool fine);

class TopBar : public juce::Component {
public:
    enum class Zone {
        none,
        circuit,
        preset,
        slider,
        value,
        compensate,
        memoryA,
        memoryB,
        clip,
        menu,
        snapshots,
        about
    };

    // Bound to `gain`, the host parameter of the output gain in dB.
    explicit TopBar(juce::RangedAudioParameter& gain);
    ~TopBar() override;

    // The zone under a point of the bar, tested in a fixed order (menu first, circuit last).
    Zone hitAt(juce::Point<float> point) const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    // The inline gain entry and the two menus of the bar, run from the mouse handlers.
    void editGain();
    void showSchematicMenu();
    void showPresetMenu();

    // The menus' contents and what their results do, apart from showing them.
    juce::PopupMenu schematicMenu() const;
    void schematicChosen(int result);
    juce::PopupMenu presetMenu() const;
    void presetChosen(int result);

    // The result handler of the menu behind a zone (circuit, preset or menu): it ignores a
    // dismissed menu (0) and does nothing once the bar is gone, since menus answer
    // asynchronously.
    std::function<void(int)> menuResult(Zone zone);

    std::function<void(juce::PopupMenu&)> onFillMainMenu;
    std::function<void(int)> onMainMenuResult;
    std::function<void(juce::Rectangle<float>)> onCustomSourceLoad;
    std::function<void()> onToggleSnapshots;
    std::function<void()> onAbout;
    std::unique_ptr<juce::Drawable> logo;
    bool storedShown = false;

    // What the bar shows of the plug-in's state, asked for at every paint and whenever a menu
    // opens, so that it never shows a circuit, a source and load or a memory gone stale.
    using Shown = BarState;
    std::function<Shown()> readShown;
    // The circuit menu's entries: the circuits' names in menu order and the current one's index
    // (-1 for none).
    struct Circuits {
        juce::StringArray names;
        int current = -1;
    };
    std::function<Circuits()> readCircuits;

    // Repaints the zones whose state differs from what the bar last drew (readShown), and nothing
    // else: the editor calls it at every tick.
    void refreshShown();
    // Repaints one zone of the bar (its units), with a margin for antialiased edges; the meters
    // with the clip light; the gain's slider, value and box.
    void repaintZone(juce::Rectangle<float> zone);
    void repaintMeters();
    void repaintGain();

    // The bar's commands: a circuit chosen in its menu (its index in the list), a source-and-load
    // preset chosen (ohms), Compensate, a memory chosen (0 A, 1 B), the clip light cleared.
    std::function<void(int)> onCircuitChosen;
    std::function<void(double, double)> onSourceLoadChosen;
    std::function<void()> onCompensate;
    std::function<void(int)> onMemoryChosen;
    std::function<void()> onClearClip;

    juce::ParameterAttachment gainAttachment;
    // The window's display: the gain a host moves repaints only while it runs; null: always.
    const DisplayGate* display = nullptr;
    float gainDb = 0.0f;
    float dragStartDb = 0.0f;
    bool dragging = false;
    bool editing = false;
    LayoutResult layout;
    float meterDb[2] = {-100.0f, -100.0f};
    bool stereo = true;
    bool clipLit = false;
    std::unique_ptr<juce::TextEditor> gainEditor;

private:
    juce::RangedAudioParameter& gainParameter;

    Shown shown() const { return readShown ? readShown() : Shown{}; }
    // What refreshShown last found, from which the next finds what changed.
    Shown lastShown;
    // paint's steps, left to right along the bar after its background.
    void paintBackground(juce::Graphics& g) const;
    void paintMaker(juce::Graphics& g) const;
    void paintCircuit(juce::Graphics& g, const Shown& state) const;
    void paintSourceLoad(juce::Graphics& g, const Shown& state) const;
    void paintGain(juce::Graphics& g) const;
    void paintButtons(juce::Graphics& g) const;
    void paintMemories(juce::Graphics& g, int memory) const;
    void paintMeters(juce::Graphics& g) const;
    void paintMenuButton(juce::Graphics& g) const;
    void setGainDuringGesture(float db);
    void showMenu(const juce::PopupMenu& menu, Zone zone);
    void closeGainEditor(bool commit);
};

}  // namespace ui
