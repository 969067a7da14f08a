// The window's one list of pop-overs: opening one closes the others (ending their previews), fills
// it while hidden, places it and shows it; a press outside closes the pop-overs but not a panel,
// which closes by its own buttons.

#include "headless.h"

#include <array>
#include <string>
#include <vector>

#include "ui/popovers.h"

namespace {

struct Window {
    // Three pop-overs, a field inside the first, a panel, and a view under them.
    juce::Component value, sourceLoad, title, panel, view, field;
    std::array<int, 4> closed{0, 0, 0, 0};
    // What opening did, in order: "f" filled, "p<x>" placed from a box at x, "s" shown (and whether
    // the pop-over was visible and the others hidden by then).
    std::string log;
    ui::Popovers popovers;
    juce::Component* all[4] = {&value, &sourceLoad, &title, &panel};

    Window()
    {
        value.addChildComponent(field);
        field.setVisible(true);
        for (int i = 0; i < 4; ++i) {
            ui::Popovers::Entry entry{all[i], [this, i] { ++closed[static_cast<std::size_t>(i)]; }, i == 3};
            entry.place = [this, i](juce::Rectangle<float> box) {
                log += "p" + std::to_string(static_cast<int>(box.getX())) + (all[i]->isVisible() ? "v" : "");
            };
            entry.shown = [this] { log += "s" + shown(); };
            popovers.add(std::move(entry));
        }
    }
    void open(int i, float x = 0.0f)
    {
        popovers.open(*all[i], [this, i] { log += all[i]->isVisible() ? "fv" : "f"; }, {x, 0.0f, 10.0f, 10.0f});
    }
    std::string shown() const
    {
        std::string s;
        for (const auto* c : all) s += c->isVisible() ? '1' : '0';
        return s;
    }
};

TEST(Popovers, OpeningOneClosesTheOthersAndAPressOutsideClosesThePopoversButNotAPanel)
{
    enum Step { openValue, openSourceLoad, openTitle, openPanel, pressField, pressView, closeAll, closePanel };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string shown;  // value, source and load, title, panel
        std::array<int, 4> closed;
    };
    const Case cases[] = {
        {"one open", {openValue}, "1000", {0, 0, 0, 0}},
        {"another opened closes the first and ends its preview", {openValue, openSourceLoad}, "0100", {1, 0, 0, 0}},
        {"each in turn", {openValue, openSourceLoad, openTitle}, "0010", {1, 1, 0, 0}},
        {"the same one again stays", {openTitle, openTitle}, "0010", {0, 0, 0, 0}},
        {"a press inside it keeps it", {openValue, pressField}, "1000", {0, 0, 0, 0}},
        {"a press outside closes it", {openValue, pressView}, "0000", {1, 0, 0, 0}},
        {"a panel opened closes a pop-over", {openValue, openPanel}, "0001", {1, 0, 0, 0}},
        {"a press does not close a panel", {openPanel, pressView}, "0001", {0, 0, 0, 0}},
        {"closing the pop-overs leaves the panel", {openPanel, closeAll}, "0001", {0, 0, 0, 0}},
        {"the panel's own button closes it", {openPanel, closePanel, closePanel}, "0000", {0, 0, 0, 1}},
        {"nothing open, nothing closed", {pressView, closeAll}, "0000", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        for (const auto step : c.steps) switch (step) {
            case openValue: w.open(0); break;
            case openSourceLoad: w.open(1); break;
            case openTitle: w.open(2); break;
            case openPanel: w.open(3); break;
            case pressField: w.popovers.pressed(&w.field); break;
            case pressView: w.popovers.pressed(&w.view); break;
            case closeAll: w.popovers.closeAll(); break;
            case closePanel: w.popovers.close(w.panel); break;
            }
        EXPECT_EQ(w.shown(), c.shown);
        EXPECT_EQ(w.closed, c.closed);
    }
}

TEST(Popovers, OpeningFillsWhileHiddenThenPlacesFromTheBoxThenShowsAndPanelsArePlacedAgainOnlyWhenShown)
{
    Window w;
    w.open(0, 5.0f);
    EXPECT_EQ(w.log, "fp5s1000");  // filled and placed hidden, shown alone
    w.log.clear();
    w.open(0, 7.0f);
    EXPECT_EQ(w.log, "fvp7vs1000") << "the same one again is refilled and placed where it stands";
    w.log.clear();
    w.popovers.placeShownPanels();
    EXPECT_EQ(w.log, "") << "no panel shown: a bubble is not placed again (it has no box)";
    w.open(3);
    w.log.clear();
    w.popovers.placeShownPanels();
    EXPECT_EQ(w.log, "p0v");
    w.log.clear();
    w.popovers.close(w.panel);
    w.popovers.placeShownPanels();
    EXPECT_EQ(w.log, "");
}

}  // namespace
