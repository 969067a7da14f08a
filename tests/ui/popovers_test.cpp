// The window's one list of pop-overs: opening one closes the others (ending their previews), a
// press outside closes the pop-overs but not a panel, which closes by its own buttons.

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
    ui::Popovers popovers;
    juce::Component* all[4] = {&value, &sourceLoad, &title, &panel};

    Window()
    {
        value.addChildComponent(field);
        field.setVisible(true);
        for (int i = 0; i < 4; ++i)
            popovers.add({all[i], [this, i] { ++closed[static_cast<std::size_t>(i)]; }, i == 3});
    }
    void open(int i)
    {
        popovers.opening(*all[i]);
        all[i]->setVisible(true);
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

}  // namespace
