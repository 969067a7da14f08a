// The editor in a host's own top-level window under a window manager (openbox, started here), as
// Ardour shows a plug-in's editor: the window manager's frame, the host's bar above the editor,
// the editor's window embedded in a child window of the host's, and the host growing its window to
// the size the editor asks but never shrinking it. Whatever the zoom and the size stored, the
// host's window with its bar and its frame lies on the screen, the editor fills it, its view bar on
// the screen.

#include "on_screen.h"

#include "plugin/native_window.h"

#include <string>
#include <vector>

namespace {

using qrn_test::pump;
using qrn_test::pumpUntil;
using qrn_test::userArea;
namespace x = qrn_test::x;

const auto* const manager = ::testing::AddGlobalTestEnvironment(new qrn_test::WindowManagerForAll);

// The colour the host paints its windows with where no editor covers them.
constexpr std::uint32_t kHostBackground = 0xff00ff;
// Ardour's bar above a plug-in's editor.
constexpr int kHostBar = 34;

// The plug-in wrapper's component: on the desktop inside the host's embedding window, holding the
// editor, asking the host for the editor's size whenever the editor changes it and giving the
// editor the size the host's window then has (a window that grows but never shrinks, as Ardour's).
// The host answers in the next turn of the message loop, as Ardour's toolkit does. Until it lays
// its window out, its embedding window is 200 x 200 a pixel up and left of its place, as Ardour's
// LV2 window is for a moment after the window manager framed it, and it answers nothing.
struct EmbeddedEditor : juce::Component {
    // `givesSizeBack` false: a host that sizes its own window and says nothing to the editor, whose
    // window stays as the editor sized it (Qtractor's).
    explicit EmbeddedEditor(QuarnelProcessor& processor, bool givesSizeBack = true) : givesSize(givesSizeBack)
    {
        editor = std::make_unique<QuarnelEditor>(processor);
        addAndMakeVisible(*editor);
        setSize(editor->getWidth(), editor->getHeight());
        host = x::makeHostWindow(0, 0, getWidth(), getHeight(), kHostBar, kHostBackground);
        x::placeEmbedding(host, -1, kHostBar - 1, 200, 200);
        addToDesktop(0, reinterpret_cast<void*>(host.embedding));
        setVisible(true);
        pumpUntil([this] { return isShowing() && getPeer() != nullptr; });
    }
    // Framed by the window manager, laid out by the host a moment later, then the editor's room
    // measured and its size asked of the host.
    void frameAndLayOut()
    {
        pumpUntil([this] { return x::framed(host.window).top > 0; });
        pump(300);
        layOut();
        pump(1000);
    }
    void layOut()
    {
        x::placeEmbedding(host, 0, kHostBar, editor->getWidth(), editor->getHeight());
        laidOut = true;
        answer();
    }
    void answer()
    {
        // The host's window takes what it can of the size asked, and the editor its window's.
        const auto given = x::askHostWindow(host, editor->getWidth(), editor->getHeight());
        if (!givesSize) {
            setSize(editor->getWidth(), editor->getHeight());
            return;
        }
        setSize(given.width, given.height);
        editor->setBounds(getLocalBounds());
    }
    ~EmbeddedEditor() override
    {
        editor.reset();
        removeFromDesktop();
        x::destroyHostWindow(host);
        pump(50);
    }
    void childBoundsChanged(juce::Component*) override
    {
        if (editor == nullptr)
            return;
        if (laidOut)
            sizes.push_back({editor->getWidth(), editor->getHeight()});
        if (editor->getBounds() == getLocalBounds())
            return;
        // Before the host makes its window, the wrapper takes the editor's size, which the host
        // makes its window at.
        if (host.window == 0) {
            setSize(editor->getWidth(), editor->getHeight());
            return;
        }
        if (!laidOut)
            return;
        juce::MessageManager::callAsync([self = juce::Component::SafePointer<EmbeddedEditor>(this)] {
            if (self != nullptr && self->editor != nullptr)
                self->answer();
        });
    }

    x::HostTopLevel host;
    std::unique_ptr<QuarnelEditor> editor;
    // Every size the editor took in the host's window, by itself or given.
    std::vector<juce::Point<int>> sizes;
    bool laidOut = false;
    bool givesSize = true;
};

TEST(HostWindow, TheHostsWindowWithItsBarAndFrameLiesOnTheScreenAndTheEditorFillsIt)
{
    struct Case {
        int zoom;
        int width, height;  // the size stored
    };
    const Case cases[] = {{100, 1280, 800}, {125, 1280, 800}, {150, 1280, 800}, {125, 1600, 1000}, {100, 1600, 1000}};
    const auto area = userArea();
    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", stored " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        qrn_test::writeSettings(R"({"format": 1, "width": )" + juce::String(c.width) + R"(, "height": )" +
                                juce::String(c.height) + R"(, "zoom": )" + juce::String(c.zoom) + "}");
        auto processor = qrn_test::kitProcessor();
        EmbeddedEditor embedded(*processor);
        auto& editor = *embedded.editor;
        embedded.frameAndLayOut();

        const auto f = x::framed(embedded.host.window);
        const juce::Rectangle<int> outer{f.x - f.left, f.y - f.top, f.width + f.left + f.right,
                                         f.height + f.top + f.bottom};
        EXPECT_TRUE(area.contains(outer))
            << "the host's window and frame at " << outer.toString() << " on " << area.toString();
        EXPECT_EQ(f.height, editor.getHeight() + kHostBar) << "the host did not take the editor's size";
        // Where the window system has the editor (the framework's idea of an embedded window's
        // place lags behind the window manager's moves).
        const juce::Rectangle<int> shown{f.x, f.y + kHostBar, editor.getWidth(), editor.getHeight()};
        EXPECT_TRUE(area.contains(shown)) << "the editor at " << shown.toString();
        EXPECT_EQ(editor.getLocalArea(&editor.viewBar, editor.viewBar.getLocalBounds()).getBottom(), editor.getHeight())
            << "the view bar is not at the editor's bottom";
        // Once measured, the room is filled where the size stored is larger: not the room guessed
        // before the window manager framed the host's window.
        const int roomHeight = area.getHeight() - kHostBar - f.top - f.bottom;
        if (c.height >= roomHeight) {
            EXPECT_EQ(editor.getHeight(), roomHeight) << "the room measured is not filled";
        }
        // The host's window grows only: an editor that shrank in it once framed took the host's
        // window as it was before the host answered, and the host's window stays larger.
        for (std::size_t i = 1; i < embedded.sizes.size(); ++i) {
            EXPECT_GE(embedded.sizes[i].y, embedded.sizes[i - 1].y)
                << "the editor shrank from " << embedded.sizes[i - 1].toString() << " to "
                << embedded.sizes[i].toString();
        }
        // The smallest window the user can drag the host's to fits the screen with the bars too.
        const auto* limits = editor.getConstrainer();
        EXPECT_LE(limits->getMinimumHeight() + kHostBar + f.top + f.bottom, area.getHeight());
        EXPECT_LE(limits->getMinimumWidth() + f.left + f.right, area.getWidth());
        // No band of the host's window shows beside or below the editor (once the editor has
        // painted, later on a loaded machine).
        int band = 0;
        pumpUntil([&] {
            const auto pixels = x::grab(f.x, f.y + kHostBar, f.width, f.height - kHostBar);
            band = 0;
            for (const auto p : pixels) band += p == (0xff000000u | kHostBackground) ? 1 : 0;
            return band == 0;
        });
        EXPECT_EQ(band, 0) << band << " pixels of the host's window show";
    }
    qrn_test::removeSettings();
}

// A host's window that never shrinks below its first size (Qtractor keeps it as the window's
// minimum, Ardour's keeps any size it grew to) refuses the grip dragged smaller, whether it gives
// the editor its size back (Ardour) or leaves the editor's own window as dragged, smaller than the
// host's (Qtractor): the editor ends filling the host's window, and the settings keep that size,
// the one the user saw, rather than the one dragged, which would reopen the editor smaller than it
// was shown.
TEST(HostWindow, AGripDraggedSmallerThanTheHostKeepsStoresTheSizeShown)
{
    struct Case {
        const char* host;
        bool givesSizeBack;
    };
    const Case cases[] = {{"gives the editor its size back", true}, {"keeps its window and says nothing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        qrn_test::writeSettings(R"({"format": 1, "width": 1100, "height": 600, "zoom": 100})");
        auto processor = qrn_test::kitProcessor();
        juce::Point<int> shown;
        {
            EmbeddedEditor embedded(*processor, c.givesSizeBack);
            auto& editor = *embedded.editor;
            embedded.frameAndLayOut();
            shown = {editor.getWidth(), editor.getHeight()};
            // The grip, where the window system has the editor.
            const auto f = x::framed(embedded.host.window);
            const int right = f.x + editor.getWidth() - 6, bottom = f.y + kHostBar + editor.getHeight() - 6;
            x::drag(right, bottom, right - 60, bottom - 40);
            pump(1000);
            EXPECT_EQ(editor.getWidth(), shown.x) << "the editor does not fill the host's window";
            EXPECT_EQ(editor.getHeight(), shown.y);
        }
        const auto stored = ui::Prefs::load();
        EXPECT_EQ(juce::Point<int>(stored.width, stored.height).toString().toStdString(),
                  shown.toString().toStdString())
            << "the settings keep another size than the one shown";
        qrn_test::removeSettings();
    }
}

// The window manager moves the host's window after the editor opened, partly off the screen. The
// framework does not see the move of an embedded window; the preferences' dimming covers the part
// of the editor the screen shows all the same, whether the panel was open during the move or opens
// after it.
TEST(HostWindow, APanelDimsThePartOfTheEditorTheScreenShowsAfterTheHostsWindowMoved)
{
    qrn_test::writeSettings(R"({"format": 1, "width": 1280, "height": 800, "zoom": 100})");
    auto processor = qrn_test::kitProcessor();
    EmbeddedEditor embedded(*processor);
    auto& editor = *embedded.editor;
    embedded.frameAndLayOut();
    const auto area = userArea();
    // The part of the editor on the screen, in its own coordinates, where the window system has it.
    const auto onScreen = [&] {
        const auto f = x::framed(embedded.host.window);
        const juce::Rectangle<int> editorOnScreen{f.x, f.y + kHostBar, editor.getWidth(), editor.getHeight()};
        return area.getIntersection(editorOnScreen).translated(-editorOnScreen.getX(), -editorOnScreen.getY());
    };
    const auto moveBy = [&](int dx, int dy) {
        const auto f = x::framed(embedded.host.window);
        x::windowMove(embedded.host.window, f.x - f.left + dx, f.y - f.top + dy);
        pumpUntil([&] { return x::framed(embedded.host.window).x == f.x + dx; });
    };
    const auto dimmed = [&] { return editor.preferencesScroller.getBounds(); };

    editor.openPreferences();
    pump(200);
    ASSERT_EQ(dimmed(), onScreen()) << "before the move";

    moveBy(-300, 60);
    ASSERT_NE(onScreen(), editor.getLocalBounds()) << "the host's window did not leave the screen in part";
    EXPECT_TRUE(pumpUntil([&] { return dimmed() == onScreen(); }))
        << "open during the move: " << dimmed().toString() << " for " << onScreen().toString();

    editor.closePopovers();
    moveBy(100, 0);
    pump(1000);
    editor.openPreferences();
    pump(100);
    EXPECT_EQ(dimmed(), onScreen()) << "opened after the move";
    qrn_test::removeSettings();
}

// The window manager's frame around a host's window, caught while the host's window grows: openbox
// resizes its frame first and the window inside a moment later, so the frame's windows, read one
// after the other, say the frame is deeper below and wider right than it is. The frame the window
// manager announces holds at every moment; a manager that announces none is read from its windows.
TEST(HostWindow, TheWindowManagersFrameIsTheOneItAnnouncesWhileTheHostsWindowGrows)
{
    struct Case {
        const char* what;
        std::vector<long> extents;  // left, right, top, bottom
        juce::BorderSize<int> frame;
    };
    // The frame 1000 x 600, the host's window at 1, 20 in it, 900 x 500: the frame has grown, the
    // window not yet.
    const Case cases[] = {
        {"announced", {1, 1, 20, 5}, {20, 1, 5, 1}},
        {"announced none", {}, {20, 1, 80, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto framed = x::frameByHand(100, 50, 1000, 600, 1, 20, 900, 500, kHostBar, c.extents);
        juce::Component editor;
        editor.setSize(900, 500 - kHostBar);
        editor.addToDesktop(0, reinterpret_cast<void*>(framed.host.embedding));
        editor.setVisible(true);
        ASSERT_TRUE(pumpUntil([&] { return editor.getPeer() != nullptr && editor.isShowing(); }));
        plugin::WindowQueries queries;
        const auto native = queries.nativeWindow(*editor.getPeer());
        ASSERT_TRUE(native.has_value());
        EXPECT_TRUE(native->embedded);
        EXPECT_TRUE(native->framed);
        EXPECT_EQ(native->embedder, juce::Point<int>(900, 500 - kHostBar));
        EXPECT_EQ(native->outer, juce::Rectangle<int>(100, 50, 1000, 600));
        EXPECT_EQ(native->inner, juce::Point<int>(101, 70 + kHostBar));
        EXPECT_EQ(native->manager, c.frame)
            << "top " << native->manager.getTop() << ", left " << native->manager.getLeft() << ", bottom "
            << native->manager.getBottom() << ", right " << native->manager.getRight();
        editor.removeFromDesktop();
        x::destroyHandFramed(framed);
        pump(50);
    }
}

}  // namespace
