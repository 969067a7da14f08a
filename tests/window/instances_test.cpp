// Two instances of the plug-in in one process, as a host loads them, each with its editor open
// side by side on the display: one on memory A, the other on memory B. What the screen shows of
// each window must be its own memory's colours at every moment; neither editor may lay itself out
// again or tell its host of new parameter names while nothing of its own changes; and the settings
// file must keep what each of them changed. Then two editors in hosts' windows, one that follows
// the editor's size and one that keeps its own: a zoom chosen in one editor's preferences panel
// is both editors', the windows settle at once and stay still, the editors fill the windows the
// host gives, and the settings keep only the size the chosen zoom gave.

#include "on_screen.h"

#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/window_plan.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using ui::Slot;

// Side by side on the test's 2200-pixel-wide screen (the layout's minimum width is 1000).
constexpr int kSecondWindowX = 1100;

// Two instances, the editors open side by side; `notices` counts what each processor tells its host.
struct TwoInstances {
    TwoInstances()
    {
        qrn_test::writeSettings(R"({"format": 1, "width": 1060, "height": 720})");
        first = std::make_unique<OnScreen>(qrn_test::benchProcessor());
        second = std::make_unique<OnScreen>(qrn_test::benchProcessor());
        second->window->setTopLeftPosition(kSecondWindowX, 0);
        pump(300);
        for (int i = 0; i < 2; ++i) notices[i] = std::make_unique<qrn_test::HostNotices>(*screen(i).processor);
    }
    ~TwoInstances()
    {
        closeSecond();
        notices[0].reset();
        first.reset();
        ui::Strings::get().setLanguage("fr");
        ui::setCurrentPalette(0);
        qrn_test::removeSettings();
    }
    OnScreen& screen(int i) { return i == 0 ? *first : *second; }
    QuarnelEditor& editor(int i) { return *screen(i).editor; }
    void closeSecond()
    {
        notices[1].reset();
        second.reset();
    }

    std::unique_ptr<OnScreen> first, second;
    std::unique_ptr<qrn_test::HostNotices> notices[2];
};

// How many pixels of the editor's window, as the screen shows it, are exactly `colour`.
int pixelsOf(QuarnelEditor& editor, juce::Colour colour)
{
    const auto area = editor.getScreenBounds();
    const auto pixels = qrn_test::x::grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    int count = 0;
    for (const auto p : pixels) count += p == colour.getARGB() ? 1 : 0;
    return count;
}

// The colour the screen shows inside the top bar's segment of memory `memory` (0 A, 1 B), away
// from its letter.
juce::Colour memorySegment(QuarnelEditor& editor, int memory)
{
    const auto m = editor.topBar.layout.memories;
    const auto local = juce::Point<float>(m.getX() + (memory == 0 ? 5.0f : 35.0f), m.getCentreY()).toInt();
    const auto at = editor.topBar.localPointToGlobal(local);
    const auto pixels = qrn_test::x::grab(at.x, at.y, 1, 1);
    return pixels.empty() ? juce::Colour() : juce::Colour(pixels[0]);
}

// What the screen shows, both windows, written to QRN_VIEW_PNG_DIR/<name>.png when that folder is
// set: to look at what the two instances showed side by side.
void keepScreen(const juce::String& name, int width = kSecondWindowX + 1100, int height = 800)
{
    const char* dir = std::getenv("QRN_VIEW_PNG_DIR");
    if (dir == nullptr)
        return;
    const auto pixels = qrn_test::x::grab(0, 0, width, height);
    if (pixels.empty())
        return;
    juce::Image image(juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(pixels[static_cast<std::size_t>(y * width + x)]));
    const auto file = juce::File(dir).getChildFile(name.replaceCharacter(' ', '-') + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}

// What the screen shows of each window for about `ms` milliseconds: its own memory's accent pair
// in the active memory's segment, and nowhere the other memory's accents.
void expectEachPaintsItsOwnMemory(TwoInstances& two, int ms, const char* when)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
    int looks = 0;
    while (juce::Time::getMillisecondCounter() < end) {
        pump(90);
        ++looks;
        keepScreen(juce::String("instances-") + when + "-" + juce::String(looks));
        for (int i = 0; i < 2; ++i) {
            const int memory = i;  // the first on A, the second on B
            const auto& own = ui::table(0, memory);
            const auto& other = ui::table(0, 1 - memory);
            auto& editor = two.editor(i);
            ASSERT_EQ(memorySegment(editor, memory).getARGB(), own[Slot::accentDark].getARGB())
                << when << ": window " << i + 1 << "'s memory button, look " << looks;
            EXPECT_EQ(pixelsOf(editor, other[Slot::accent]) + pixelsOf(editor, other[Slot::accentDark]), 0)
                << when << ": window " << i + 1 << " shows the other memory's accents, look " << looks;
            EXPECT_GT(pixelsOf(editor, own[Slot::accent]), 0) << when << ": window " << i + 1 << ", look " << looks;
        }
    }
}

// The editors lay themselves out and the processors rename their parameters only for a change of
// their own: counted over `ms` milliseconds of nothing happening.
void expectBothIdle(TwoInstances& two, int ms, const char* when)
{
    const int layouts[2] = {two.editor(0).relayoutCount(), two.editor(1).relayoutCount()};
    const int names[2] = {two.notices[0]->names, two.notices[1]->names};
    pump(ms);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(two.editor(i).relayoutCount(), layouts[i]) << when << ": window " << i + 1 << " laid out again";
        EXPECT_EQ(two.notices[i]->names, names[i]) << when << ": instance " << i + 1 << " renamed its parameters";
    }
}

int languageOption(const char* code)
{
    const auto languages = ui::Strings::get().availableLanguages();
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// The user opens the preferences panel, chooses an option of a row and closes it.
void choosePreference(QuarnelEditor& editor, int row, int option)
{
    editor.openPreferences();
    editor.preferencesView.choose(row, option);
    editor.preferencesView.fieldChanged();
    editor.preferencesView.onClose();
}

TEST(Instances, EachWindowPaintsItsOwnMemoryAndStaysStillWhileNothingOfItsOwnChanges)
{
    TwoInstances two;
    two.screen(1).processor->selectMemory(1);
    pump(400);

    expectEachPaintsItsOwnMemory(two, 1500, "A beside B");
    expectBothIdle(two, 1000, "A beside B");

    // The language is every instance's: chosen in the first window, it reaches the second at its
    // next tick, once; then both are still again, each on its own memory.
    const int secondLayouts = two.editor(1).relayoutCount();
    choosePreference(two.editor(0), 0, languageOption("en"));
    pump(300);
    EXPECT_EQ(ui::Strings::get().current(), "en");
    EXPECT_GT(two.editor(1).relayoutCount(), secondLayouts) << "the second window follows the language";
    expectBothIdle(two, 1000, "after the language");
    expectEachPaintsItsOwnMemory(two, 600, "after the language");

    // The first instance's own change of memory recolours it alone.
    two.screen(0).processor->selectMemory(1);
    two.screen(1).processor->selectMemory(0);
    const auto& a = ui::table(0, 0);
    const auto& b = ui::table(0, 1);
    // Each takes its colours at its next tick, later on a loaded machine.
    qrn_test::pumpUntil([&] {
        return memorySegment(two.editor(0), 1).getARGB() == b[Slot::accentDark].getARGB() &&
               memorySegment(two.editor(1), 0).getARGB() == a[Slot::accentDark].getARGB();
    });
    EXPECT_EQ(memorySegment(two.editor(0), 1).getARGB(), b[Slot::accentDark].getARGB());
    EXPECT_EQ(memorySegment(two.editor(1), 0).getARGB(), a[Slot::accentDark].getARGB());
}

TEST(Instances, TwoInstancesChangingDifferentSettingsBothFindTheirChangeInTheFile)
{
    TwoInstances two;
    auto& first = two.editor(0);
    auto& second = two.editor(1);

    // The second opens its preferences panel while the interface is still French.
    second.openPreferences();
    pump(100);

    // The first: English, the palette ambre, and the phase curve shown. An instance the host adds
    // meanwhile reads the language from the file, and an editor opened then reads the palette there,
    // and each sets it for all.
    choosePreference(first, 0, languageOption("en"));
    const auto third = qrn_test::benchProcessor();
    EXPECT_EQ(ui::Strings::get().current(), "en") << "a new instance brought the file's old language back";
    choosePreference(first, 1, 1);
    {
        const QuarnelEditor thirdEditor(*third);
        EXPECT_EQ(ui::current.load(), 1) << "a new editor brought the file's old palette back";
    }
    auto layers = first.curveView.layers;
    layers.phase = true;
    first.curveView.onLayersChanged(layers);
    pump(100);

    // The second, after it: a narrower window and an author typed in the panel it opened before
    // the change, then closed; then the snapshot panel.
    second.setSize(1040, 700);
    second.preferencesView.authorField->setText("Ada", juce::dontSendNotification);
    second.preferencesView.fieldChanged();
    second.preferencesView.onClose();
    EXPECT_EQ(ui::Strings::get().current(), "en") << "closing the second's panel brought its old language back";
    EXPECT_EQ(ui::current.load(), 1) << "closing the second's panel brought its old palette back";
    second.toggleSnapshots();
    const auto chosen = ui::Prefs::load();
    EXPECT_EQ(chosen.language, "en");
    EXPECT_EQ(chosen.palette, 1);

    // The first goes back to French and graphite; the second then opens its panel anew and
    // chooses another series only.
    choosePreference(first, 0, languageOption("fr"));
    choosePreference(first, 1, 0);
    pump(100);
    choosePreference(second, 3, 2);
    EXPECT_EQ(ui::Strings::get().current(), "fr") << "the second's panel brought its old language back";
    EXPECT_EQ(ui::current.load(), 0) << "the second's panel brought its old palette back";

    // Both save after a quiet second.
    pump(1600);
    const auto file = ui::Prefs::load();
    EXPECT_EQ(file.language, "fr");
    EXPECT_EQ(file.palette, 0);
    EXPECT_TRUE(file.phase);
    EXPECT_TRUE(file.showStored);
    EXPECT_EQ(file.author, "Ada");
    EXPECT_EQ(file.resistors, 48);
    EXPECT_EQ(file.width, second.getWidth());
    EXPECT_EQ(file.height, second.getHeight());

    // Closing either window writes nothing of what the other changed away.
    two.closeSecond();
    pump(100);
    const auto afterClosing = ui::Prefs::load();
    EXPECT_EQ(afterClosing.resistors, 48);
    EXPECT_TRUE(afterClosing.phase);
    EXPECT_EQ(afterClosing.author, "Ada");
}

// ---- The settings file another library or process writes ----

// Another library of the host (the VST3 beside the LV2) or another process (the Standalone) writes
// the settings file while the editors are open: the test writes it, standing for it.
void writeAsAnotherLibrary(const char* json) { qrn_test::writeSettings(json); }

// The second window's place where both show whole at 125 % on the test's screen.
constexpr int kApartX = 1350;

TEST(Instances, WhatAnotherLibraryOrProcessWroteReachesEveryOpenEditorWithinASecond)
{
    TwoInstances two;
    // Apart at 125 % too, so that each window's top bar shows whole.
    two.screen(1).window->setTopLeftPosition(kApartX, 0);
    pump(700);
    const int widths[] = {two.editor(0).getWidth(), two.editor(1).getWidth()};

    writeAsAnotherLibrary(R"({"format": 1, "palette": "ambre", "language": "en", "zoom": 125,
                              "width": 1500, "height": 900,
                              "views": {"controls": true, "response": false, "schematic": true}})");
    const auto took = [&](int i) {
        const auto v = two.editor(i).view();
        return v.prefs.palette == 1 && v.prefs.language == "en" && v.zoom == 125 && !v.prefs.response &&
               v.prefs.schematic;
    };
    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return took(0) && took(1); }, 1000))
        << "after " << juce::Time::getMillisecondCounter() - asked << " ms: the first "
        << (took(0) ? "took" : "did not") << ", the second " << (took(1) ? "took" : "did not");
    pump(300);
    keepScreen("instances-followed-the-file");
    EXPECT_EQ(ui::current.load(), 1);
    EXPECT_EQ(ui::Strings::get().current(), "en");
    // The screen shows it: each memory button in the ambre palette's accent.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(memorySegment(two.editor(i), 0).getARGB(), ui::table(1, 0)[Slot::accentDark].getARGB())
            << "window " << i + 1;
        // The size is each window's own: the other window's, in the file, is not taken (the zoom
        // scales this window's own).
        EXPECT_NEAR(two.editor(i).getWidth(), widths[i] * 125 / 100, 1) << "window " << i + 1;
        EXPECT_EQ(two.editor(i).view().prefs.width, widths[i]) << "window " << i + 1 << " took the other's size";
    }

    // Neither writes its old copy back.
    pump(1500);
    const auto file = ui::Prefs::load();
    EXPECT_EQ(file.palette, 1);
    EXPECT_EQ(file.language, "en");
    EXPECT_EQ(file.zoom, 125);
    EXPECT_FALSE(file.response);
    EXPECT_TRUE(file.schematic);
}

TEST(Instances, AnEditorWithAnOlderCopyWritesOnlyItsOwnChangeOverANewerFile)
{
    TwoInstances two;
    auto& first = two.editor(0);
    // The second chooses ambre and closes: the first follows it within the process, without
    // reading the file.
    choosePreference(two.editor(1), 1, 1);
    pump(300);
    two.closeSecond();
    ASSERT_EQ(first.view().prefs.palette, 1);

    // Another process goes back to graphite at 125 %; then the first shows the phase, its own
    // change, which it writes after a quiet second.
    writeAsAnotherLibrary(R"({"format": 1, "palette": "graphite", "zoom": 125, "width": 1060, "height": 720})");
    auto layers = first.curveView.layers;
    layers.phase = true;
    first.curveView.onLayersChanged(layers);
    pump(2500);

    const auto file = ui::Prefs::load();
    EXPECT_EQ(file.palette, 0) << "the first wrote its older palette over the newer file";
    EXPECT_EQ(file.zoom, 125);
    EXPECT_TRUE(file.phase) << "the first's own change was lost";
    EXPECT_EQ(ui::current.load(), 0) << "the first does not show the file's palette";
    EXPECT_EQ(first.view().zoom, 125);
}

// A hidden editor does no work: it does not look at the file. Shown again, it takes what changed
// meanwhile within a second.
TEST(Instances, AHiddenEditorLeavesTheFileAloneAndCatchesUpWhenShown)
{
    TwoInstances two;
    two.closeSecond();
    auto& editor = two.editor(0);
    pump(700);
    editor.setVisible(false);
    ASSERT_TRUE(qrn_test::pumpUntil([&] { return !editor.displayRuns(); }));

    writeAsAnotherLibrary(R"({"format": 1, "palette": "ambre", "width": 1060, "height": 720})");
    pump(1500);
    EXPECT_EQ(editor.view().prefs.palette, 0) << "a hidden editor read the file";
    EXPECT_EQ(ui::current.load(), 0);

    editor.setVisible(true);
    EXPECT_TRUE(qrn_test::pumpUntil([&] { return editor.view().prefs.palette == 1; }, 1500))
        << "shown again, the editor did not take the palette written meanwhile";
    EXPECT_EQ(ui::current.load(), 1);
}

// ---- Two editors in hosts' windows ----

// The colour a host paints its window with where no editor covers it.
const juce::Colour kHostBackground{0xff, 0x00, 0xff};
// The hosts' windows side by side on the test's screen.
constexpr int kHostSecondX = 1350;
// What the window that keeps its own size keeps: room for 125 % (1280 wide), not for 150 %.
constexpr int kKeptWidth = 1340, kKeptHeight = 900;

// A host's window around one editor, as the plug-in wrappers make one: a component on the desktop
// that holds the editor. How it answers the editor's size:
// - follows: the window takes the size the editor asks for, at once;
// - atOnce, late, never: the window keeps its own size (one the host kept, restored at a reopen or
//   after a restart, or a size of its own) and gives it to the editor before the editor shows
//   (atOnce), a while after the window shows and after every request (late), or never (the
//   editor is left at the size it asked, as a host whose embedding window the plug-in's wrapper
//   does not follow).
struct HostWindow : juce::Component, juce::Timer {
    enum class Answer { follows, atOnce, late, never };
    static constexpr int kLateMs = 250;

    // `size` {0, 0}: the window opens at the editor's size.
    HostWindow(Answer given, juce::Point<int> at, juce::Point<int> size = {})
        : answer(given), processor(qrn_test::benchProcessor())
    {
        qrn_test::x::tolerateErrors();
        setOpaque(true);
        editor = std::make_unique<QuarnelEditor>(*processor);
        const bool ownSize = size.x > 0 && size.y > 0;
        setBounds(at.x, at.y, ownSize ? size.x : editor->getWidth(), ownSize ? size.y : editor->getHeight());
        addAndMakeVisible(*editor);
        if (answer == Answer::atOnce || answer == Answer::follows)
            editor->setBounds(getLocalBounds());
        addToDesktop(0);
        setVisible(true);
        qrn_test::pumpUntil([this] { return isShowing() && getPeer() != nullptr; });
        if (answer == Answer::late)
            startTimer(kLateMs);
    }
    ~HostWindow() override
    {
        stopTimer();
        editor.reset();
        pump(50);
    }
    void paint(juce::Graphics& g) override { g.fillAll(kHostBackground); }
    void childBoundsChanged(juce::Component*) override
    {
        if (editor == nullptr || editor->getBounds() == getLocalBounds())
            return;
        if (answer == Answer::follows)
            setSize(editor->getWidth(), editor->getHeight());
        else if (answer == Answer::late)
            startTimer(kLateMs);
    }
    void resized() override
    {
        if (editor != nullptr && answer == Answer::follows)
            editor->setBounds(getLocalBounds());
    }
    void timerCallback() override
    {
        stopTimer();
        editor->setBounds(getLocalBounds());
    }

    Answer answer;
    std::unique_ptr<QuarnelProcessor> processor;
    std::unique_ptr<QuarnelEditor> editor;
};

// What the screen shows of a host's window.
std::vector<std::uint32_t> grabWindow(const HostWindow& host)
{
    const auto area = host.getScreenBounds();
    return qrn_test::x::grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

// The height of the top bar as the screen shows it: the run of the bar's colour from the
// window's top, at its left edge. The bar is 52 content units high, its last row a line.
int shownBarHeight(const HostWindow& host)
{
    const auto area = host.editor->getScreenBounds();
    const auto column = qrn_test::x::grab(area.getX() + 3, area.getY(), 1, 200);
    const auto bar = host.editor->lookAndFeel.palette()[Slot::panel].getARGB();
    int run = 0;
    while (run < static_cast<int>(column.size()) && column[static_cast<std::size_t>(run)] == bar) ++run;
    return run;
}

// The user chooses a zoom in the editor's preferences panel and closes it, by clicks on the screen.
void chooseZoomByClicks(QuarnelEditor& editor, int zoom)
{
    editor.openPreferences();
    pump(200);
    auto& view = editor.preferencesView;
    bool found = false;
    for (const auto& choice : view.choices())
        if (choice.row == 2 && choice.text.startsWith(juce::String(zoom))) {
            const auto at = view.localPointToGlobal(choice.bounds.getCentre()).roundToInt();
            qrn_test::x::click(at.x, at.y);
            found = true;
        }
    ASSERT_TRUE(found) << "no choice " << zoom << " in the zoom row";
    // The window and the panel in it take their new size first, a late host's answer included.
    pump(600);
    const auto close = view.localPointToGlobal(view.closeBounds().getCentre()).roundToInt();
    qrn_test::x::click(close.x, close.y);
    pump(100);
    EXPECT_FALSE(view.isVisible()) << "the panel did not close";
}

TEST(Instances, AZoomChosenInOneEditorIsEveryEditorsAndTheWindowsSettleAtOnce)
{
    for (const bool follows : {true, false}) {
        const std::string host = follows ? "a host's window that follows the editor"
                                         : "a host's window that keeps its size";
        SCOPED_TRACE(host);
        qrn_test::writeSettings(R"({"format": 1, "width": 1060, "height": 720})");
        const auto answer = follows ? HostWindow::Answer::follows : HostWindow::Answer::late;
        const auto kept = follows ? juce::Point<int>() : juce::Point<int>(kKeptWidth, kKeptHeight);
        auto first = std::make_unique<HostWindow>(answer, juce::Point<int>(0, 0), kept);
        auto second = std::make_unique<HostWindow>(answer, juce::Point<int>(kHostSecondX, 0), kept);
        HostWindow* hosts[] = {first.get(), second.get()};
        pump(500);

        struct Step {
            int zoom;
            int storedWidth, storedHeight;  // what the chosen zoom makes of the stored 1060 x 720
        };
        const Step steps[] = {{125, 1325, 900}, {100, 1060, 720}};
        for (const auto& step : steps) {
            SCOPED_TRACE("zoom " + std::to_string(step.zoom) + " %");
            chooseZoomByClicks(*first->editor, step.zoom);
            // Both editors take it within a second.
            EXPECT_TRUE(qrn_test::pumpUntil(
                [&] { return first->editor->view().zoom == step.zoom && second->editor->view().zoom == step.zoom; },
                1000))
                << "the editors show " << first->editor->view().zoom << " and " << second->editor->view().zoom;
            // Settled after a second (a late host's answer, the settings' quiet second).
            pump(1500);
            keepScreen("instances-zoom-" + juce::String(step.zoom) + (follows ? "-follows" : "-keeps"), 2700, 1000);

            std::vector<std::uint32_t> shown[2];
            int layouts[2];
            for (int i = 0; i < 2; ++i) {
                auto& h = *hosts[i];
                const juce::String which = "window " + juce::String(i + 1);
                shown[i] = grabWindow(h);
                layouts[i] = h.editor->relayoutCount();
                // The editor fills the host's window: no band of the host's background shows.
                int band = 0;
                for (const auto p : shown[i]) band += p == kHostBackground.getARGB() ? 1 : 0;
                EXPECT_EQ(band, 0) << which << " leaves " << band << " pixels of the host's window";
                EXPECT_EQ(h.editor->getBounds(), h.getLocalBounds()) << which;
                // Its top bar is drawn at the zoom chosen.
                const int bar = shownBarHeight(h);
                EXPECT_NEAR(bar, 51.0 * step.zoom / 100.0, 2.0) << which << "'s top bar is " << bar << " px high";
                const auto size = follows ? juce::Point<int>(step.storedWidth, step.storedHeight)
                                          : juce::Point<int>(kKeptWidth, kKeptHeight);
                EXPECT_EQ(juce::Point<int>(h.getWidth(), h.getHeight()), size) << which;
            }

            // Nothing changes over five seconds: neither the screen nor the layouts.
            for (int look = 0; look < 10; ++look) {
                pump(500);
                for (int i = 0; i < 2; ++i)
                    EXPECT_TRUE(grabWindow(*hosts[i]) == shown[i])
                        << "window " << i + 1 << " changed " << (look + 1) * 500 << " ms after settling";
            }
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(hosts[i]->editor->relayoutCount(), layouts[i]) << "window " << i + 1 << " laid out again";

            // The settings keep the zoom and the size the chosen zoom gave the stored one.
            const auto stored = ui::Prefs::load();
            EXPECT_EQ(stored.zoom, step.zoom);
            EXPECT_EQ(juce::Point<int>(stored.width, stored.height),
                      juce::Point<int>(step.storedWidth, step.storedHeight));
        }

        // An editor opened later opens at the zoom in force.
        chooseZoomByClicks(*first->editor, 125);
        pump(300);
        second.reset();
        second = std::make_unique<HostWindow>(answer, juce::Point<int>(kHostSecondX, 0), kept);
        pump(1500);
        EXPECT_EQ(second->editor->view().zoom, 125);
        EXPECT_EQ(first->editor->view().zoom, 125);
        const auto stored = ui::Prefs::load();
        EXPECT_EQ(juce::Point<int>(stored.width, stored.height), juce::Point<int>(1325, 900));

        second.reset();
        first.reset();
        qrn_test::removeSettings();
    }
}

// ---- A host's window restored at the host's own size ----

TEST(Instances, AnEditorReopenedOrRestartedInAHostsWindowFillsItOnEveryPath)
{
    using Answer = HostWindow::Answer;
    struct Case {
        const char* what;
        const char* settings;  // null: none, a first start
        Answer answer;
        juce::Point<int> window;
    };
    const char* const at125 = R"({"format": 1, "width": 1600, "height": 1000, "zoom": 125})";
    const Case cases[] = {
        {"first open, the host's window given at once", nullptr, Answer::atOnce, {1340, 900}},
        {"reopened at 125 % in 1920 x 946, given at once", at125, Answer::atOnce, {1920, 946}},
        {"reopened at 125 % in 1920 x 946, given late", at125, Answer::late, {1920, 946}},
        {"reopened at 125 % in 1920 x 946, never given", at125, Answer::never, {1920, 946}},
        {"restarted in a smaller window, never given", at125, Answer::never, {1300, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.settings != nullptr)
            qrn_test::writeSettings(c.settings);
        else
            qrn_test::removeSettings();
        const auto storedBefore = ui::Prefs::load();
        HostWindow host(c.answer, {0, 0}, c.window);
        pump(1500);
        const auto area = host.getScreenBounds();
        const auto shown = qrn_test::x::grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
        int band = 0;
        for (const auto p : shown) band += p == kHostBackground.getARGB() ? 1 : 0;
        EXPECT_EQ(band, 0) << band << " pixels of the host's window show";
        EXPECT_EQ(host.editor->getBounds(), host.getLocalBounds());
        EXPECT_EQ(juce::Point<int>(host.getWidth(), host.getHeight()), c.window) << "the host's window changed";
        // The view bar lies at the window's bottom.
        const auto& bar = host.editor->viewBar;
        EXPECT_EQ(host.editor->getLocalArea(&bar, bar.getLocalBounds()).getBottom(), c.window.y);
        // Still for two seconds, and the host's size is not stored as the user's.
        const int layouts = host.editor->relayoutCount();
        pump(2000);
        EXPECT_EQ(host.editor->relayoutCount(), layouts) << "laid out again at rest";
        host.editor->saveSettings();
        const auto stored = ui::Prefs::load();
        EXPECT_EQ(juce::Point<int>(stored.width, stored.height),
                  juce::Point<int>(storedBefore.width, storedBefore.height));
    }
    qrn_test::removeSettings();
}

}  // namespace
