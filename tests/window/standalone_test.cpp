// The Standalone's own window, as the application makes it, on a display with a window manager
// (openbox): its frame, the notice of the muted input and the audio settings speak the interface
// language with none of the framework's English frame texts; the audio settings open from the
// editor's main menu; the plug-in's state, the window's place and the input's muting come back
// after a restart; the window manager reads the title, em dash included, as UTF-8.

#include "on_screen.h"

#include "plugin/standalone_frame.h"
#include "plugin/standalone_window.h"
#include "ui/strings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using plugin::standalone::StandaloneWindow;
using qrn_test::pump;
using qrn_test::pumpUntil;
namespace x = qrn_test::x;

// The Standalone's settings file, as the application opens it.
std::unique_ptr<plugin::SettingsStore> standaloneSettings()
{
    return std::make_unique<plugin::SettingsStore>(plugin::standalone::settingsFile());
}

void removeStandaloneSettings() { plugin::standalone::settingsFile().deleteFile(); }

struct Shown {
    explicit Shown(plugin::SettingsStore& settings)
    {
        x::tolerateErrors();
        window = std::make_unique<StandaloneWindow>(&settings);
        window->onClose = [this] { closed = true; };
        window->setVisible(true);
        window->toFront(true);
        pumpUntil([this] { return window->isShowing() && window->getPeer() != nullptr; });
        pump(400);
        // The window manager may still be placing the window (a late frame, the start's place held
        // as it maps it), later on a loaded machine: a click aimed before it settles lands beside
        // its button. Wait until its place has held still for a while.
        auto last = window->getScreenBounds();
        auto stillSince = juce::Time::getMillisecondCounter();
        pumpUntil([&] {
            const auto now = window->getScreenBounds();
            if (now != last) {
                last = now;
                stillSince = juce::Time::getMillisecondCounter();
            }
            return juce::Time::getMillisecondCounter() - stillSince >= 300;
        });
        // And it has the focus. openbox gives a new window the focus, but on a loaded machine it
        // sometimes does not, and then takes the first click on the window for its own focusing:
        // the click a test aims at a button never reaches it. The user's taskbar gives it instead.
        if (!pumpUntil([this] { return window->isActiveWindow(); }, 1000)) {
            x::activate(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
            pumpUntil([this] { return window->isActiveWindow(); });
        }
    }
    ~Shown()
    {
        window.reset();
        pump(50);
    }
    std::unique_ptr<StandaloneWindow> window;
    bool closed = false;
};

// Every text the window shows or says: its name, buttons, labels, lists' items and tooltips.
std::vector<juce::String> textsIn(juce::Component& c)
{
    std::vector<juce::String> texts;
    if (auto* button = dynamic_cast<juce::Button*>(&c)) {
        texts.push_back(button->getButtonText());
        texts.push_back(button->getTooltip());
    }
    if (auto* label = dynamic_cast<juce::Label*>(&c))
        texts.push_back(label->getText());
    if (auto* box = dynamic_cast<juce::ComboBox*>(&c)) {
        texts.push_back(box->getText());
        for (int i = 0; i < box->getNumItems(); ++i) texts.push_back(box->getItemText(i));
    }
    if (auto* banner = dynamic_cast<plugin::standalone::MuteBanner*>(&c))
        texts.push_back(banner->text());
    for (auto* child : c.getChildren())
        for (auto& text : textsIn(*child)) texts.push_back(text);
    return texts;
}

// The framework's own Standalone frame and audio settings, in its English.
const char* const kFrameworkTexts[] = {
    "Options",
    "Audio/MIDI Settings...",
    "Save current state...",
    "Load a saved state...",
    "Reset to default state",
    "Audio input is muted to avoid feedback loop",
    "Settings...",
    "Feedback Loop:",
    "Mute audio input",
    "Audio/MIDI Settings",
};
// The device selector's texts in the framework's English; a French interface shows none of them.
const char* const kSelectorTexts[] = {
    "Audio device type:",
    "Device:",
    "Output:",
    "Input:",
    "Sample rate:",
    "Audio buffer size:",
    "Test",
    "Active output channels:",
    "Active input channels:",
    "Control Panel",
    "Reset Device",
};

template <std::size_t N>
void expectNone(const std::vector<juce::String>& texts, const char* const (&bad)[N])
{
    for (const auto& text : texts)
        for (const char* b : bad) EXPECT_NE(text, juce::String(b)) << "the framework's English text";
}

// The main menu's item of that text, or 0.
int menuItem(QuarnelEditor& editor, const juce::String& text)
{
    juce::PopupMenu menu;
    editor.fillMainMenu(menu);
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}

struct Language {
    const char* code;
    const char* menuText;
    const char* notice;
    const char* unmute;
    const char* close;
};

TEST(StandaloneWindow, FrameNoticeAndAudioSettingsSpeakTheInterfaceLanguage)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;

    const Language languages[] = {
        {"fr", "Réglages audio…", "L'entrée audio est coupée, pour éviter un larsen entre micro et haut-parleurs.",
         "Rétablir l'entrée", "Fermer"},
        {"en", "Audio settings…", "The audio input is muted, to avoid feedback between microphone and speakers.",
         "Unmute the input", "Close"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        removeStandaloneSettings();
        qrn_test::writeSettings(juce::String(R"({"format": 1, "language": ")") + language.code + "\"}");
        auto settings = standaloneSettings();
        Shown shown(*settings);
        auto& window = *shown.window;
        auto* editor = window.editor();
        ASSERT_NE(editor, nullptr);

        // The frame: its own title bar and buttons, the notice of the muted input (muted at the
        // first start), all in the language.
        EXPECT_EQ(window.getTitleBarHeight(), plugin::standalone::kTitleBarHeight);
        EXPECT_TRUE(window.banner().isShowing());
        EXPECT_EQ(window.banner().text(), juce::String::fromUTF8(language.notice));
        EXPECT_EQ(window.banner().unmute.getButtonText(), juce::String::fromUTF8(language.unmute));
        expectNone(textsIn(window), kFrameworkTexts);

        // The audio settings from the editor's main menu, on a card over the window.
        const int id = menuItem(*editor, juce::String::fromUTF8(language.menuText));
        ASSERT_NE(id, 0) << "no audio settings in the main menu";
        editor->mainMenuResult(id);
        pump(300);
        auto* panel = window.audioSettings();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->selector.isShowing());
        EXPECT_EQ(panel->close.getButtonText(), juce::String::fromUTF8(language.close));
        const auto texts = textsIn(window);
        expectNone(texts, kFrameworkTexts);
        if (juce::String(language.code) == "fr") {
            expectNone(texts, kSelectorTexts);
            for (const auto& text : texts) EXPECT_FALSE(text.contains(" samples (")) << text;
        }
        // Escape closes it, pressed once the window has the keyboard, as a person sees it.
        ASSERT_TRUE(pumpUntil([&] { return window.getPeer()->isFocused() && panel->hasKeyboardFocus(true); }));
        x::chord({"Escape"});
        EXPECT_TRUE(pumpUntil([&] { return window.audioSettings() == nullptr; })) << "Escape left it open";
    }
    qrn_test::removeSettings();
    removeStandaloneSettings();
    ui::Strings::get().setLanguage("fr");
}

// The language changed while the window shows (from the preferences, or another instance's): the
// frame follows its editor, which says so, with nothing polling in between.
TEST(StandaloneWindow, TheFrameFollowsALanguageChangedWhileItShows)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    removeStandaloneSettings();
    qrn_test::writeSettings(R"({"format": 1, "language": "fr"})");
    auto settings = standaloneSettings();
    Shown shown(*settings);
    auto& window = *shown.window;
    ASSERT_TRUE(window.banner().isShowing());
    const auto english = juce::String::fromUTF8(
        "The audio input is muted, to avoid feedback between microphone and speakers.");
    ASSERT_NE(window.banner().text(), english);
    ui::Strings::get().setLanguage("en");
    // The editor's update, as its display's next tick runs it, says so to the frame.
    window.editor()->updateNow();
    EXPECT_EQ(window.banner().text(), english);
    ui::Strings::get().setLanguage("fr");
}

// Inside a host the devices are the host's: the editor's menu has no audio settings.
TEST(StandaloneWindow, APlugInsEditorOffersNoAudioSettings)
{
    qrn_test::removeSettings();
    qrn_test::OnScreen screen(qrn_test::kitProcessor());
    EXPECT_EQ(menuItem(*screen.editor, juce::String::fromUTF8("Réglages audio…")), 0);
}

TEST(StandaloneWindow, TheStateComesBackAfterARestart)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    removeStandaloneSettings();

    juce::Point<int> place;
    {
        auto settings = standaloneSettings();
        Shown shown(*settings);
        auto& window = *shown.window;
        auto& processor = dynamic_cast<QuarnelProcessor&>(*window.holder().processor);
        // Unmuted by its own button, as a person does: the notice goes and the window shrinks.
        const int heightMuted = window.getHeight();
        auto& unmute = window.banner().unmute;
        const auto at = unmute.localPointToGlobal(unmute.getLocalBounds().getCentre());
        x::click(at.x, at.y);
        const auto clickedIn = window.getScreenBounds();
        ASSERT_TRUE(pumpUntil([&] { return !window.banner().isVisible(); }))
            << "the input is still muted: clicked at " << at.toString() << " in the window at " << clickedIn.toString()
            << ", now at " << window.getScreenBounds().toString() << ", the button at "
            << unmute.getScreenBounds().toString() << (window.isActiveWindow() ? "" : ", the window without focus");
        EXPECT_EQ(window.getHeight(), heightMuted - plugin::standalone::kMuteBannerHeight);

        processor.selectMemory(1);
        processor.addStoredSetting("essai");
        window.setTopLeftPosition(60, 20);
        pump(300);
        place = window.getPosition();
        window.closeButtonPressed();
        EXPECT_TRUE(shown.closed);
    }
    {
        auto settings = standaloneSettings();
        Shown shown(*settings);
        auto& window = *shown.window;
        auto& processor = dynamic_cast<QuarnelProcessor&>(*window.holder().processor);
        EXPECT_EQ(processor.liveMemory(), 1);
        const auto stored = processor.storedSettings();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].name, "essai");
        EXPECT_EQ(window.getPosition(), place);
        EXPECT_FALSE(window.banner().isVisible()) << "the input's muting was not kept";
        window.closeButtonPressed();
    }
    removeStandaloneSettings();
}

// Hostile settings files: the window opens with the defaults (the input muted), nothing crashes.
TEST(StandaloneWindow, AHostileSettingsFileGivesTheDefaults)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    const char* const texts[] = {
        "<Quix>&<Quix>&#x1;1F",
        "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/>"
        "<VALUE name=\"audioSetup\" val=\"&lt;Quix&gt;&amp;&lt;Quix&gt;&amp;#x1;1F\"/>"
        "<VALUE name=\"filterState\" val=\"-1.AAAA\"/></PROPERTIES>",
    };
    const auto file = plugin::standalone::settingsFile();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        removeStandaloneSettings();
        file.getSiblingFile(file.getFileName() + ".unreadable").deleteFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(text));
        auto settings = standaloneSettings();
        Shown shown(*settings);
        EXPECT_NE(shown.window->editor(), nullptr);
        const bool muted = settings->reading() != plugin::SettingsStore::Reading::read;
        EXPECT_EQ(shown.window->banner().isVisible(), muted) << "the input's muting as the file left it";
        EXPECT_EQ(settings->getXmlValue("audioSetup"), nullptr);
    }
    file.getSiblingFile(file.getFileName() + ".unreadable").deleteFile();
    removeStandaloneSettings();
}

// The settings file could not be written as the audio settings close: the window says so, and the
// file is left as it was.
TEST(StandaloneWindow, AFailedSettingsSaveIsSaidInTheWindow)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    removeStandaloneSettings();
    const auto file = plugin::standalone::settingsFile();
    file.getParentDirectory().createDirectory();
    const juce::String old = "<PROPERTIES><VALUE name=\"windowX\" val=\"40\"/></PROPERTIES>";
    ASSERT_TRUE(file.replaceWithText(old));
    ASSERT_TRUE(file.setReadOnly(true));
    {
        auto settings = standaloneSettings();
        Shown shown(*settings);
        auto& window = *shown.window;
        window.openAudioSettings();
        pump(200);
        window.closeAudioSettings();
        pump(200);
        EXPECT_EQ(window.editor()->notice.text(), ui::Strings::get().tr("settings.writeError", file.getFullPathName()));
        EXPECT_EQ(file.loadFileAsString(), old);
    }
    file.setReadOnly(false);
    removeStandaloneSettings();
}

TEST(StandaloneWindow, TheWindowManagerReadsTheTitleAsUtf8)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    removeStandaloneSettings();
    auto settings = standaloneSettings();
    Shown shown(*settings);
    auto& window = *shown.window;
    const auto handle = reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle());
    EXPECT_EQ(x::textProperty(handle, "_NET_WM_NAME").bytes, "Quarnel");

    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile(juce::String::fromUTF8("Kit égaliseur trois bandes.quarnel"));
    juce::String error;
    ASSERT_TRUE(window.editor()->saveProjectTo(file, error)) << error;
    const std::string expected = "Kit \xc3\xa9galiseur trois bandes.quarnel \xe2\x80\x94 Quarnel";
    EXPECT_TRUE(pumpUntil([&] { return x::textProperty(handle, "_NET_WM_NAME").bytes == expected; }))
        << x::textProperty(handle, "_NET_WM_NAME").bytes;
    EXPECT_EQ(x::textProperty(handle, "_NET_WM_NAME").type, "UTF8_STRING");
    EXPECT_EQ(window.getName(), juce::String::fromUTF8(expected.c_str()));
    file.deleteFile();
    removeStandaloneSettings();
}

// The window's limits as the window manager reads them (WM_NORMAL_HINTS): the editor's, with the
// title bar and the notice above it, told before the window shows and kept as the notice, the zoom
// and a move of the window change them or write the hints again; the same with the snapshot panel
// open or closed.
TEST(StandaloneWindow, TheWindowManagerIsToldTheLimits)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    removeStandaloneSettings();
    auto settings = standaloneSettings();
    Shown shown(*settings);
    auto& window = *shown.window;
    auto& editor = *window.editor();
    const auto handle = reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle());
    const auto told = [&](const char* what) {
        SCOPED_TRACE(what);
        const auto hints = x::sizeHints(handle);
        const auto* limits = editor.getConstrainer();
        const int across = window.getWidth() - editor.getWidth();
        const int down = window.getHeight() - editor.getHeight();
        EXPECT_GT(limits->getMinimumWidth(), 0);
        EXPECT_EQ(hints.minWidth, limits->getMinimumWidth() + across);
        EXPECT_EQ(hints.minHeight, limits->getMinimumHeight() + down);
        EXPECT_EQ(hints.maxWidth, limits->getMaximumWidth() + across);
        EXPECT_EQ(hints.maxHeight, limits->getMaximumHeight() + down);
        EXPECT_TRUE(hints.userPosition) << "the window's place is no longer the user's";
        return hints;
    };
    const auto muted = told("opened, the input muted");
    ASSERT_TRUE(window.banner().isVisible());

    window.holder().getMuteInputValue().setValue(false);
    ASSERT_TRUE(pumpUntil([&] { return !window.banner().isVisible(); }));
    pump(200);
    const auto unmuted = told("the notice gone");
    EXPECT_EQ(unmuted.minHeight, muted.minHeight - plugin::standalone::kMuteBannerHeight);

    // Only the controls shown: their own minimum.
    editor.toggleView(ui::View::response);
    pump(300);
    const auto controls = told("the controls alone");
    EXPECT_NE(juce::Point<int>(controls.minWidth, controls.minHeight),
              juce::Point<int>(unmuted.minWidth, unmuted.minHeight));
    editor.toggleView(ui::View::response);
    pump(300);
    auto zoomed = told("the response shown again");
    EXPECT_EQ(zoomed.minHeight, unmuted.minHeight);

    // A screen that holds 125 % (CTest runs this test once more on a desktop's).
    if (qrn_test::userArea().getWidth() >= 1600) {
        auto prefs = editor.view().prefs;
        prefs.zoom = 125;
        editor.applySettings(prefs);
        pump(300);
        ASSERT_EQ(editor.view().zoom, 125);
        zoomed = told("at 125 %");
        EXPECT_GT(zoomed.minWidth, unmuted.minWidth);
        EXPECT_GT(zoomed.minHeight, unmuted.minHeight);
    }

    for (int i = 0; i < 2; ++i) {
        editor.toggleSnapshots();
        pump(200);
        const auto panel = told(i == 0 ? "the snapshot panel open" : "the snapshot panel closed");
        EXPECT_EQ(panel.minWidth, zoomed.minWidth);
        EXPECT_EQ(panel.minHeight, zoomed.minHeight);
    }

    // The framework writes the hints anew, without the limits, as it moves the window.
    window.setTopLeftPosition(40, 30);
    pump(300);
    told("moved");
    // And as it paints again after a pause (it makes its image of the window anew).
    pump(3500);
    editor.repaint();
    pump(300);
    told("painted after a pause");
    window.closeButtonPressed();
    removeStandaloneSettings();
    qrn_test::removeSettings();
}

// Sizes a window manager or a tool asks below the minimum: the window has its minimum in the sides
// made too small and the asked size in the others; a snap to the screen's left half gives the
// minimum width at the snap's place, the screen's height, and is kept as the user's size.
TEST(StandaloneWindow, ASizeBelowTheMinimumGivesTheMinimum)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
    qrn_test::removeSettings();
    removeStandaloneSettings();
    auto settings = standaloneSettings();
    Shown shown(*settings);
    auto& window = *shown.window;
    auto& editor = *window.editor();
    window.holder().getMuteInputValue().setValue(false);
    ASSERT_TRUE(pumpUntil([&] { return !window.banner().isVisible(); }));
    pump(200);
    const auto handle = reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle());
    const auto* limits = editor.getConstrainer();
    const int minWidth = limits->getMinimumWidth(), minHeight = limits->getMinimumHeight();
    const int across = window.getWidth() - editor.getWidth();
    const int down = window.getHeight() - editor.getHeight();
    const auto area = qrn_test::userArea();

    // Both sides too small, then one: the asked side is taken where it is within the limits.
    struct Case {
        int width, height;
        juce::Point<int> editorSize;
    };
    const Case cases[] = {
        {minWidth + across - 100, minHeight + down - 50, {minWidth, minHeight}},
        {minWidth + across - 200, minHeight + down + 100, {minWidth, minHeight + 100}},
        {minWidth + across + 60, minHeight + down - 150, {minWidth + 60, minHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        x::windowSize(handle, c.width, c.height);
        EXPECT_TRUE(pumpUntil([&] { return juce::Point<int>(editor.getWidth(), editor.getHeight()) == c.editorSize; }))
            << editor.getWidth() << " x " << editor.getHeight();
        pump(300);
        EXPECT_EQ(juce::Point<int>(editor.getWidth(), editor.getHeight()), c.editorSize) << "the size did not hold";
    }

    // The left half of the screen: the frame at the screen's top left, as high as the screen.
    x::moveResize(handle, area.getX(), area.getY(), area.getWidth() / 2, area.getHeight());
    EXPECT_TRUE(pumpUntil([&] { return editor.getWidth() == minWidth && window.getHeight() > minHeight + down + 100; }))
        << editor.getWidth() << " x " << editor.getHeight();
    pump(700);
    const auto f = x::framed(handle);
    EXPECT_EQ(editor.getWidth(), minWidth);
    EXPECT_EQ(f.x - f.left, area.getX()) << "the snap's place";
    EXPECT_EQ(f.y - f.top, area.getY()) << "the snap's place";
    EXPECT_EQ(f.height + f.top + f.bottom, area.getHeight());
    EXPECT_EQ(editor.view().prefs.width, minWidth) << "the snap's size is not the user's";
    EXPECT_EQ(editor.view().prefs.height, editor.getHeight());
    window.closeButtonPressed();
    removeStandaloneSettings();
    qrn_test::removeSettings();
}

// The first window of a fresh home opens centred on the screen at every start of the application,
// a window manager started just before it, as at a session's start (the window manager put it in
// the screen's corner in 4 to 8 starts of 12). The application itself, started afresh each time:
// the window's own X connection and its first moments are what is tried.
TEST(StandaloneWindow, TheFirstWindowOpensCentredAtEveryStart)
{
    const auto area = qrn_test::userArea();
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("home", "");
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        home.deleteRecursively();
        ASSERT_TRUE(home.createDirectory());
        qrn_test::WindowManager manager;
        ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;
        juce::ChildProcess app;
        ASSERT_TRUE(app.start(juce::StringArray{"env", "HOME=" + home.getFullPathName(), QRN_STANDALONE_APP}, 0));
        unsigned long window = 0;
        const bool shown = pumpUntil(
            [&] {
                const auto windows = x::clientWindows();
                window = windows.empty() ? 0 : windows.back();
                return window != 0 && x::framed(window).width > 1;
            },
            20000);
        // Past the window manager's first moves and the window's own answers to them. The window
        // is looked up again: the one first seen may have been a passing one of the framework's,
        // whose successor a loaded machine maps a moment later.
        pump(1500);
        pumpUntil(
            [&] {
                const auto windows = x::clientWindows();
                window = windows.empty() ? 0 : windows.back();
                return window != 0 && x::framed(window).width > 1;
            },
            5000);
        const auto f = x::framed(window);
        app.kill();
        app.waitForProcessToFinish(5000);
        ASSERT_TRUE(shown) << "no window";
        const juce::Rectangle<int> outer{f.x - f.left, f.y - f.top, f.width + f.left + f.right,
                                         f.height + f.top + f.bottom};
        // The place is what is tried (the corner was hundreds of pixels off): openbox now and then
        // trims a few pixels of the size as it maps the window (seen: 1282 x 746 for 1288 x 752,
        // at the centred place), which moves the centre by half as much.
        constexpr int kTrim = 8;
        EXPECT_LE(std::abs(outer.getCentreX() - area.getCentreX()), kTrim) << outer.toString();
        EXPECT_LE(std::abs(outer.getCentreY() - area.getCentreY()), kTrim) << outer.toString();
        EXPECT_GT(f.width, 1200) << "the window took a size passed through while it was mapped";
    }
    home.deleteRecursively();
}

// The buffer sizes of the device selector, in the interface language; other texts are left alone.
TEST(StandaloneFrame, BufferSizesAreWrittenInTheLanguage)
{
    struct Case {
        const char* language;
        const char* framework;
        const char* shown;  // empty: not a buffer size
    };
    const Case cases[] = {
        {"fr", "512 samples (10.7 ms)", "512 échantillons (10,7 ms)"},
        {"en", "512 samples (10.7 ms)", "512 samples (10.7 ms)"},
        {"fr", "64 samples (1.3 ms)", "64 échantillons (1,3 ms)"},
        {"fr", "48000 Hz", ""},
        {"fr", "samples (10.7 ms)", ""},
        {"fr", "512 samples (10..7 ms)", ""},
        {"fr", "512 samples (ms)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framework);
        ui::Strings::get().setLanguage(c.language);
        const auto shown = plugin::standalone::bufferSizeText(c.framework);
        if (*c.shown == 0)
            EXPECT_FALSE(shown.has_value());
        else {
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(*shown, juce::String::fromUTF8(c.shown));
        }
    }
    ui::Strings::get().setLanguage("fr");
}

// The lists of the audio settings show the buffer sizes in the language, the one selected too
// (a running device's, which the box showed as it was when the framework selected it).
TEST(StandaloneFrame, TheBufferSizeSelectedIsShownInTheLanguage)
{
    ui::Strings::get().setLanguage("fr");
    juce::Component settings;
    juce::ComboBox sizes, rates;
    settings.addChildComponent(sizes);
    settings.addChildComponent(rates);
    sizes.addItem("512 samples (10.7 ms)", 1);
    sizes.addItem("1024 samples (21.3 ms)", 2);
    sizes.setSelectedId(2, juce::dontSendNotification);
    rates.addItem("48000 Hz", 1);
    rates.setSelectedId(1, juce::dontSendNotification);

    plugin::standalone::relabelBufferSizes(settings);
    EXPECT_EQ(sizes.getText(), juce::String::fromUTF8("1024 échantillons (21,3 ms)"));
    EXPECT_EQ(sizes.getItemText(0), juce::String::fromUTF8("512 échantillons (10,7 ms)"));
    EXPECT_EQ(sizes.getSelectedId(), 2);
    EXPECT_EQ(rates.getText(), "48000 Hz");
}

// A device type of the test's making, listing the devices it is given; it opens none.
struct FakeDeviceType : juce::AudioIODeviceType {
    FakeDeviceType(const juce::String& name, juce::StringArray outputs, juce::StringArray inputs)
        : juce::AudioIODeviceType(name), outputNames(std::move(outputs)), inputNames(std::move(inputs))
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return wantInputNames ? inputNames : outputNames;
    }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override { return nullptr; }
    juce::StringArray outputNames, inputNames;
};

// The audio settings offer JACK only while a server runs (it then lists the server's clients), and
// say why a list is empty: a machine without a sound card opened on an empty device-type box with
// no word, and JACK was offered with no server.
TEST(StandaloneFrame, AudioSettingsOfferLiveTypesAndSayWhyAListIsEmpty)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, juce::StringArray, juce::StringArray>> types;
        std::vector<const char*> offered;
        const char* note;  // key, empty: no note
    };
    const juce::StringArray none, card{"hw:0"}, server{"system"};
    const Case cases[] = {
        {"no sound card, no JACK server", {{"ALSA", none, none}, {"JACK", none, none}}, {"ALSA"}, "audio.noDevice"},
        {"a sound card, no JACK server", {{"ALSA", card, card}, {"JACK", none, none}}, {"ALSA"}, ""},
        {"a JACK server", {{"ALSA", card, card}, {"JACK", server, server}}, {"ALSA", "JACK"}, ""},
        {"JACK alone, no server", {{"JACK", none, none}}, {}, "audio.noDeviceType"},
        {"outputs only", {{"ALSA", card, none}}, {"ALSA"}, "audio.noInputDevice"},
        {"inputs only", {{"ALSA", none, card}}, {"ALSA"}, "audio.noOutputDevice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        juce::AudioDeviceManager devices;
        for (const auto& [name, outputs, inputs] : c.types)
            devices.addAudioDeviceType(std::make_unique<FakeDeviceType>(name, outputs, inputs));
        plugin::standalone::offerLiveDeviceTypes(devices);
        std::vector<juce::String> offered;
        for (auto* type : devices.getAvailableDeviceTypes()) offered.push_back(type->getTypeName());
        EXPECT_EQ(offered, std::vector<juce::String>(c.offered.begin(), c.offered.end()));

        juce::Value muted;
        plugin::standalone::AudioSettingsPanel panel(devices, 2, 2, muted, true);
        EXPECT_EQ(panel.note(), *c.note == 0 ? juce::String() : ui::Strings::get().lookup(c.note));
    }
}

}  // namespace
