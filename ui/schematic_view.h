#pragma once

#include "core/schematic.h"
#include "core/series.h"
#include "core/session.h"
#include "core/setup.h"
#include "picture/picture.h"
#include "ui/palette.h"
#include "ui/response_curves.h"
#include "ui/wheel_gesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace ui {

// The drawing of the current circuit for the current setup, with pan and zoom, a tooltip on what
// lies under the pointer, and clicks that edit: an openable wire, a switch position, a component's
// value, a title-block field. A toolbar strip across the top carries the title, the exact/series
// switch, undo and redo, the zoom and the button that returns to the fitted view.
//
// The view keeps no circuit state of its own: the editor copies the description and setup in,
// calls rebuild, and answers the callbacks by editing through the processor. Geometry is in the
// view's own pixels; the drawing area starts below the 30 px toolbar, and a grid unit is
// 10 x zoom pixels.
// The title block's texts as the picture prints them: the fields, the dates in the language's
// way and the labels in the interface language. The circuit's name and the product are the
// caller's.
qrn::TitleBlockText titleBlockText(const qrn::TitleBlock& block);

class SchematicView : public juce::Component {
public:
    enum class ToolbarHover {
        none,
        undo,
        redo,
        exactSegment,
        seriesSegment,
    };

    std::function<void(const qrn::SchematicView&)> onViewChanged;
    std::function<void(int wire)> onWireClicked;
    std::function<void(int slot, int position)> onPositionClicked;
    std::function<void(int component, juce::Rectangle<float> box)> onComponentClicked;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void(bool series)> onSeriesMode;
    std::function<void(int field, juce::Rectangle<float> box)> onTitleFieldClicked;

    const qrn::Schematic* schematic = nullptr;  // not owned; null shows nothing
    qrn::Setup setup;
    std::optional<PictureKey> pictureKey;  // the editor's; only stored here
    qrn::Picture picture;
    qrn::SchematicView view;  // zoom 0: fitted to the area
    int hoverHit = -1;
    juce::Point<float> hoverPoint;
    juce::String tooltip;
    juce::Rectangle<float> tooltipBox;
    juce::Point<float> lastMouse;
    bool pressedInArea = false;
    // The window's wheel gesture: a wheel that began scrolling the page keeps scrolling it when the
    // drawing comes under the pointer, until it pauses (null: the drawing takes every wheel).
    WheelGesture* wheelGesture = nullptr;
    double enteredMs = 0.0;  // when the pointer last came onto the view
    bool fitHovered = false;
    bool panning = false;
    bool canUndo = false;
    bool canRedo = false;
    qrn::TitleBlock titleBlock;
    juce::String productText{"Quarnel"};
    // Resistors, capacitors, inductors: the series the value labels are checked against.
    std::array<qrn::Series, 3> series{qrn::Series::E24, qrn::Series::E12, qrn::Series::libre};
    int pressedHit = -1;
    ToolbarHover toolbarHover = ToolbarHover::none;

    SchematicView();
    ~SchematicView() override;

    void rebuild();
    void updateTooltip();

    juce::Rectangle<float> fitButtonBounds() const;
    juce::Rectangle<float> undoButtonBounds() const;
    juce::Rectangle<float> modeBounds(int segment) const;  // 0 exact values, 1 series values

    // The drawing area: below the toolbar, one pixel in from the sides and the bottom.
    juce::Rectangle<float> drawingArea() const;
    double effectiveZoom() const;
    qrn::Pt centre() const;
    qrn::Pt toGrid(juce::Point<float> position) const;
    juce::Point<float> toView(qrn::Pt grid) const;
    juce::Rectangle<float> screenBox(int hit) const;

    void storeView(double zoom, qrn::Pt newCentre);
    void scrollBy(juce::Point<float> pixels);
    void zoomAround(juce::Point<float> position, double factor);

    // A click on the region acts: a wire, a position that is not the last enabled one, a
    // title-block field, a component that is not a switch.
    bool isClickable(int hit) const;

    // The colour a primitive is painted in, from its role and flags: what the user changed stands
    // out, what carries no signal is dimmed, an open wire is dashed in the colour of its state.
    static juce::Colour primitiveColour(const qrn::Prim& prim, const Palette& palette);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<float> redoButtonBounds() const;
    double fittedZoom() const;
    double hitTolerance() const;
    int hitAt(juce::Point<float> position) const;
    // Something is drawn: a description with a non-empty picture. Without it the toolbar shows
    // only the title, and its buttons neither react nor change the cursor.
    bool showsDrawing() const;
    void returnToFit();
    void paintToolbar(juce::Graphics& g);
    void paintPicture(juce::Graphics& g) const;
    // The picture's painting steps: the hover mark under everything, then each primitive by kind,
    // s being the pixels of one grid unit.
    void paintHoverMark(juce::Graphics& g, const Palette& p, float s) const;
    void paintPath(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, float s, float lineWidth) const;
    void paintCircle(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, const Palette& p, float s,
                     float lineWidth) const;
    void paintRect(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, const Palette& p, float s,
                   float lineWidth) const;
    void paintLabel(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, float s) const;
    // A picture box in the view's pixels.
    juce::Rectangle<float> viewBox(const qrn::Box& b) const;
};

}  // namespace ui
