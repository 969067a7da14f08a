/*
 * Checks the application's look and feel by calling it directly and comparing what it returns or
 * paints with the palette tables. Drawing tests paint into an off-screen image and read single
 * pixels, so they depend on exact offsets such as item heights, insets and text margins. The
 * palette index and the interface language are shared by the whole process, so tests that change
 * them put a fixed value back; the memory belongs to each look and feel. Helpers compare colours
 * with a tolerance, because smoothed edges and blending rarely give exact values.
 */
#include "headless.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/look_and_feel.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using ui::Slot;

// Sets the process-wide palette for one scope. The destructor sets palette 0, not the palette that
// was there before, so guards must not be nested. Build it before the look and feel under test: an
// existing one takes up a palette change only when it refreshes.
struct PaletteGuard {
    explicit PaletteGuard(int palette) { ui::setCurrentPalette(palette); }
    ~PaletteGuard() { ui::setCurrentPalette(0); }
};

TEST(LookAndFeel, RefreshCopiesThePaletteInForceIntoTheFrameworkColours)
{
    // Pairs a framework colour id with the palette slot it must equal; the name only labels a
    // failure.
    struct Id {
        int id;
        Slot slot;
        const char* name;
    };
    const Id ids[] = {
        {juce::PopupMenu::textColourId, Slot::text, "menu text"},
        {juce::PopupMenu::headerTextColourId, Slot::secondaryText, "menu header"},
        {juce::PopupMenu::highlightedBackgroundColourId, Slot::accentDark, "menu highlight"},
        {juce::PopupMenu::highlightedTextColourId, Slot::textOnAccent, "menu highlighted text"},
        {juce::AlertWindow::backgroundColourId, Slot::panel, "alert background"},
        {juce::AlertWindow::textColourId, Slot::text, "alert text"},
        {juce::AlertWindow::outlineColourId, Slot::outline, "alert outline"},
        {juce::TextButton::buttonColourId, Slot::raised, "button"},
        {juce::TextButton::textColourOffId, Slot::text, "button text"},
        {juce::ResizableWindow::backgroundColourId, Slot::windowBackground, "window background"},
        {juce::TextEditor::backgroundColourId, Slot::raised, "field background"},
        {juce::TextEditor::textColourId, Slot::text, "field text"},
        {juce::CaretComponent::caretColourId, Slot::accent, "caret"},
        {juce::ScrollBar::thumbColourId, Slot::secondaryText, "scroll bar thumb"},
    };
    // Runs through the four tables, two palettes by two memories, so an id tied to a fixed colour
    // instead of a slot fails in at least one of them if that slot differs between tables.
    for (int palette = 0; palette < 2; ++palette)
        for (int memory = 0; memory < 2; ++memory) {
            // The guard comes first so that the look and feel is built with this palette already
            // in force; no refresh is called here.
            PaletteGuard guard(palette);
            ui::QuarnelLookAndFeel laf;
            laf.setMemory(memory);
            const auto& p = ui::table(palette, memory);
            for (const auto& c : ids)
                EXPECT_EQ(laf.findColour(c.id).getARGB(), p[c.slot].getARGB())
                    << c.name << ", palette " << palette << " memory " << memory;
            // The menu background is kept out of the table above because its alpha is 0xfe while
            // the slot's colour is compared as it stands for the others.
            EXPECT_EQ(laf.findColour(juce::PopupMenu::backgroundColourId).getARGB(),
                      p[Slot::raised].withAlpha(static_cast<juce::uint8>(0xfe)).getARGB());
        }
}

TEST(LookAndFeel, MemoryBChangesOnlyTheAccentsOfItsOwnWindow)
{
    // Two windows of one process, one per instance.
    ui::QuarnelLookAndFeel onA, onB;
    // Taken before the memory changes, to show below that a colour which is no accent keeps its
    // value.
    const auto background = onB.findColour(juce::ResizableWindow::backgroundColourId);
    onB.setMemory(1);
    // Literal values, not slots, so a mistake in the tables themselves also shows: memory B's
    // accent here, memory A's for the other window further down.
    EXPECT_EQ(onB.findColour(juce::CaretComponent::caretColourId).getARGB(), 0xff6fa8e4u);
    EXPECT_EQ(onB.findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff47739fu);
    EXPECT_EQ(onB.findColour(juce::ResizableWindow::backgroundColourId), background);
    EXPECT_EQ(onA.findColour(juce::CaretComponent::caretColourId).getARGB(), 0xff5cc2c9u) << "the other window";
    // Compares addresses, not colours: palette() returns a reference to the shared table itself,
    // so identity tells exactly which palette and memory are in use.
    EXPECT_EQ(&onA.palette(), &ui::table(0, 0));
    EXPECT_EQ(&onB.palette(), &ui::table(0, 1));

    // A view paints with the palette of the window it lies in; outside any, memory A.
    juce::Component window, view, loose;
    window.setLookAndFeel(&onB);
    // The view gets no look and feel of its own; it finds onB through its parent. Adding it
    // without making it visible is enough for that lookup.
    window.addChildComponent(view);
    EXPECT_EQ(&ui::paletteOf(view), &ui::table(0, 1));
    EXPECT_EQ(&ui::paletteOf(loose), &ui::table(0, 0));
    window.setLookAndFeel(nullptr);

    // The process's palette reaches a window when it refreshes, in the window's memory.
    PaletteGuard guard(1);
    EXPECT_EQ(&onB.palette(), &ui::table(0, 1)) << "no refresh yet";
    // Refreshing takes the palette index from the process and keeps the window's own memory: (0,
    // 1) becomes (1, 1), not (1, 0).
    onB.refresh();
    EXPECT_EQ(&onB.palette(), &ui::table(1, 1));
}

TEST(LookAndFeel, UsesTheInterfaceFontsAndMenuSizes)
{
    ui::QuarnelLookAndFeel laf;
    juce::TextButton button;
    struct Case {
        juce::Font font;
        float size;
        bool medium;
        const char* name;
    };
    const Case cases[] = {
        {laf.getTextButtonFont(button, 80), 13.0f, false, "text button"},
        {laf.getAlertWindowTitleFont(), 15.0f, true, "alert title"},
        {laf.getAlertWindowMessageFont(), 13.0f, false, "alert message"},
        {laf.getAlertWindowFont(), 13.0f, false, "alert"},
        {laf.getPopupMenuFont(), 13.0f, false, "menu"},
    };
    for (const auto& c : cases) {
        // Typefaces are compared by pointer, so the fonts must come from the same loaded typeface
        // as ui::fonts::sans, not merely from one with the same name. The size is checked
        // separately below.
        EXPECT_TRUE(c.font.getTypefacePtr() == ui::fonts::sans(c.size, c.medium).getTypefacePtr()) << c.name;
        EXPECT_NEAR(c.font.getHeightInPoints(), c.size, 0.01f) << c.name;
    }
    EXPECT_EQ(laf.getPopupMenuBorderSize(), 6);

    int w = 0, h = 0;
    // A separator has a fixed size: neither its text nor the standard height of 40 passed in
    // counts.
    laf.getIdealPopupMenuItemSize("ignored", true, 40, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 9);
    const juce::String text = juce::String::fromUTF8("Ouvrir un projet…");
    laf.getIdealPopupMenuItemSize(text, false, 40, w, h);
    EXPECT_EQ(h, 28) << "the framework's standard height is not used";
    // The text's width is rounded up so that its last pixel column is not cut, then 58 px are
    // added for the margins, tick and arrow around it.
    EXPECT_EQ(w, static_cast<int>(std::ceil(ui::textWidth(text, ui::fonts::sans(13.0f)))) + 58);
}

// Painting one menu item over the menu's background.
juce::Image menuItem(ui::QuarnelLookAndFeel& laf, bool separator, bool active, bool highlighted, bool ticked,
                     bool subMenu, const juce::Colour* textColour = nullptr, int height = 28)
{
    // The image starts fully transparent and is filled with the opaque menu background, so a
    // translucent highlight or text blends as it would in a real menu and the pixels can be
    // compared with overlaidWith results.
    juce::Image image(juce::Image::ARGB, 200, height, true);
    juce::Graphics g(image);
    g.fillAll(laf.palette()[Slot::raised]);
    laf.drawPopupMenuItem(g, {0, 0, 200, height}, separator, active, highlighted, ticked, subMenu, "Graphite", "",
                          nullptr, textColour);
    return image;
}

// Compares red, green and blue one by one and ignores alpha. The default of 2 absorbs rounding in
// flat areas; callers pass more where smoothed edges blend two colours.
bool nearLook(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Every pixel of the text's area lies between the background and `ink`, and at least one reaches it.
void expectTextIn(const juce::Image& image, juce::Colour background, juce::Colour ink, const char* what)
{
    // Columns 28 to 185 leave out the tick on the left and the highlight's edge. The bounds test
    // alone would pass on an empty item, hence the count of pixels that reach the ink. A failed
    // ASSERT leaves this helper only, not the test that called it.
    int reached = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 28; x < 186; ++x) {
            const auto c = image.getPixelAt(x, y);
            // Takes each channel between the two ends in either order, since the ink may be
            // lighter or darker than the background, with 2 levels to spare for rounding.
            auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
            ASSERT_TRUE(between(c.getRed(), background.getRed(), ink.getRed()) &&
                        between(c.getGreen(), background.getGreen(), ink.getGreen()) &&
                        between(c.getBlue(), background.getBlue(), ink.getBlue()))
                << what << " at " << x << "," << y;
            reached += nearLook(c, ink, 12) ? 1 : 0;
        }
    EXPECT_GT(reached, 0) << what;
}

TEST(LookAndFeel, AMenuInsideAZoomedWindowGoesIntoItsZoomedPart)
{
    ui::QuarnelLookAndFeel laf;
    juce::Component window, content, target;
    window.setSize(800, 600);
    window.addChildComponent(content);
    content.addChildComponent(target);
    // Asks again on each call, so the same options show the effect of the transform and of
    // menuLayer as they change.
    const auto parentFor = [&] {
        return laf.getParentComponentForMenuOptions(
            juce::PopupMenu::Options().withParentComponent(&window).withTargetComponent(&target));
    };
    EXPECT_EQ(parentFor(), &window);  // at 100 % nothing is scaled
    // The scale sits on the content, not on the window. A menu placed in the window itself would
    // stay at 100 % beside its enlarged target, so the scaled component must become the parent.
    content.setTransform(juce::AffineTransform::scale(1.25f));
    EXPECT_EQ(parentFor(), &content);
    // A menu on the desktop is left to the framework, which scales it after its target itself.
    EXPECT_EQ(laf.getParentComponentForMenuOptions(juce::PopupMenu::Options().withTargetComponent(&target)), nullptr);

    // A window with a menu layer over the part the screen shows: every menu opens there, whatever
    // scrolls under it; a layer in another window is not this menu's.
    juce::Component layer, elsewhere, otherLayer;
    window.addChildComponent(layer);
    // The layer wins over the scaled content while it lies in the window named by the options.
    laf.menuLayer = &layer;
    EXPECT_EQ(parentFor(), &layer);
    elsewhere.addChildComponent(otherLayer);
    // This layer's parent is not in the menu's window, so the choice falls back to the scaled
    // content as if no layer were set.
    laf.menuLayer = &otherLayer;
    EXPECT_EQ(parentFor(), &content);
    // Cleared before the components it pointed to are destroyed: the look and feel is declared
    // first and so outlives them.
    laf.menuLayer = nullptr;
}

TEST(LookAndFeel, InactiveMenuItemsAreFaintAndNeverHighlighted)
{
    ui::QuarnelLookAndFeel laf;
    const auto& p = laf.palette();
    // The item is asked for as highlighted yet inactive; inactive must win. Pixel (8, 14) lies
    // past the highlight's 4-px inset and left of the tick, so only a highlight could change it.
    const auto inactive = menuItem(laf, false, false, true, false, false);
    EXPECT_TRUE(nearLook(inactive.getPixelAt(8, 14), p[Slot::raised]))
        << "a highlighted inactive item gets no highlight";
    expectTextIn(inactive, p[Slot::raised], p[Slot::faintText], "inactive text");

    const auto active = menuItem(laf, false, true, true, false, false);
    // The highlight is translucent: alpha 0x8c is 140 of 255, about 55 % of the dark accent over
    // the menu background. The expected colour is therefore the blend, not the slot.
    const auto highlight = p[Slot::raised].overlaidWith(p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x8c)));
    EXPECT_TRUE(nearLook(active.getPixelAt(8, 14), highlight));
    EXPECT_TRUE(nearLook(active.getPixelAt(2, 14), p[Slot::raised])) << "the highlight starts 4 px in";
    // Drops the top and bottom 4 rows of the 28, where the highlight's edge could bring in colours
    // outside the range from highlight to text. The clipped image counts its rows from 0 again.
    expectTextIn(active.getClippedImage({0, 4, 200, 20}), highlight, p[Slot::text], "highlighted text");

    const auto red = juce::Colour(0xffff0000);
    // A colour given by the menu replaces the slot's, but is drawn at alpha 0xeb (235 of 255), so
    // the ink expected below is slightly blended with the background.
    const auto coloured = menuItem(laf, false, true, false, false, false, &red);
    expectTextIn(coloured, p[Slot::raised], p[Slot::raised].overlaidWith(red.withAlpha(static_cast<juce::uint8>(0xeb))),
                 "menu's own colour");
}

TEST(LookAndFeel, MenuItemMarksAndSeparator)
{
    ui::QuarnelLookAndFeel laf;
    const auto& p = laf.palette();
    // Whether some pixel of the area is (nearly) the colour.
    auto anyIn = [](const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) {
        // One matching pixel is enough. The tolerance of 24 is wide because the marks are thin and
        // smoothed, so few of their pixels carry the full colour.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (nearLook(image.getPixelAt(x, y), colour, 24))
                    return true;
        return false;
    };
    // Areas are x, y, width, height: the tick is sought in columns 10 to 21 and the arrow in 182
    // to 187, both in rows 9 to 18, about the middle of a 28-px item.
    const juce::Rectangle<int> tickArea{10, 9, 12, 10}, arrowArea{182, 9, 6, 10};
    const auto ticked = menuItem(laf, false, true, false, true, false);
    EXPECT_TRUE(anyIn(ticked, tickArea, p[Slot::accent])) << "tick";
    // The control for both marks: the same areas without them must not hold the colours, or
    // finding them in the other two images would prove nothing.
    const auto plain = menuItem(laf, false, true, false, false, false);
    EXPECT_FALSE(anyIn(plain, tickArea, p[Slot::accent])) << "no tick";
    const auto sub = menuItem(laf, false, true, false, false, true);
    EXPECT_TRUE(anyIn(sub, arrowArea, p[Slot::secondaryText])) << "submenu arrow";
    EXPECT_FALSE(anyIn(plain, arrowArea, p[Slot::secondaryText]));

    // An odd height puts the 1-px line on a whole pixel row: (29 - 1) / 2 = 14.
    const auto separator = menuItem(laf, true, true, true, true, true, nullptr, 29);
    // The separator was asked for with every other flag set too, so checking all pixels also shows
    // that no highlight, tick or arrow is drawn with it.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 200; ++x) {
            // The line keeps 12 px free at each end: columns 12 to 187 of 200.
            const bool line = y == 14 && x >= 12 && x < 188;
            ASSERT_TRUE(nearLook(separator.getPixelAt(x, y), line ? p[Slot::outline] : p[Slot::raised]))
                << x << "," << y;
        }
}

TEST(LookAndFeel, MenuBackgroundIsRoundedWhereWindowsCanBeTransparentAndOpaqueToItsCornersElse)
{
    // Without a compositing window manager the framework makes the menu window opaque and fills
    // it white before the look and feel paints it: rounded corners left it white triangles.
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent windows" : "opaque windows");
        ui::QuarnelLookAndFeel laf;
        const auto& p = laf.palette();
        laf.transparentWindows = transparent;
        juce::Image image(juce::Image::ARGB, 120, 80, true);
        {
            juce::Graphics g(image);
            // Stands in for the framework's own white fill, so that any corner left unpainted
            // shows up as white.
            if (!transparent)
                g.fillAll(juce::Colours::white);
            laf.drawPopupMenuBackgroundWithOptions(g, 120, 80, juce::PopupMenu::Options());
        }
        for (const auto corner : {juce::Point<int>{0, 0}, {119, 0}, {0, 79}, {119, 79}}) {
            const auto pixel = image.getPixelAt(corner.x, corner.y);
            // The image began with alpha 0, so a corner outside the rounded shape must still have
            // it.
            if (transparent) {
                EXPECT_EQ(pixel.getAlpha(), 0) << "rounded corner at " << corner.toString();
            } else {
                EXPECT_EQ(pixel.getARGB(), p[Slot::raised].getARGB()) << "corner at " << corner.toString();
            }
        }
        EXPECT_EQ(image.getPixelAt(60, 40).getARGB(), p[Slot::raised].getARGB()) << "opaque, not the id's 0xfe alpha";
        EXPECT_TRUE(nearLook(image.getPixelAt(60, 0), p[Slot::outline], 30)) << "outline";
    }
}

TEST(LookAndFeel, DrawsAWholeMenu)
{
    PaletteGuard guard(1);
    ui::QuarnelLookAndFeel laf;
    struct Item {
        const char* text;
        bool separator, active, highlighted, ticked, sub;
    };
    const Item items[] = {
        {"Nouveau projet", false, true, false, false, false},
        {"Ouvrir un projet\u2026", false, true, true, false, false},
        {"", true, true, false, false, false},
        {"Palette", false, true, false, false, true},
        {"Graphite", false, true, false, true, false},
        {"Renuméroter les repères", false, false, true, false, false},
    };
    // The height starts at 12 for the 6-px border above and below the items. Five items of 28 and
    // a separator of 9 then make 161.
    int width = 0, height = 12, w = 0, h = 0;
    for (const auto& item : items) {
        laf.getIdealPopupMenuItemSize(juce::String::fromUTF8(item.text), item.separator, 24, w, h);
        width = std::max(width, w);
        height += h;
    }
    juce::Image image(juce::Image::ARGB, width + 12, height, true);
    {
        juce::Graphics g(image);
        laf.drawPopupMenuBackground(g, image.getWidth(), image.getHeight());
        int y = 6;
        for (const auto& item : items) {
            // Measured again with the same arguments as in the first pass, so the rows drawn add
            // up to the height the image was given.
            laf.getIdealPopupMenuItemSize(juce::String::fromUTF8(item.text), item.separator, 24, w, h);
            laf.drawPopupMenuItem(g, {6, y, width, h}, item.separator, item.active, item.highlighted, item.ticked,
                                  item.sub, juce::String::fromUTF8(item.text), "", nullptr, nullptr);
            y += h;
        }
    }
    // Writes the menu to menu.png only when the variable names a folder; otherwise the test leaves
    // no file.
    if (const char* dir = std::getenv("QRN_VIEW_PNG_DIR"))
        if (juce::FileOutputStream out(juce::File(juce::String::fromUTF8(dir)).getChildFile("menu.png"));
            out.openedOk()) {
            // The framework opens an existing file at its end, so without going back to 0 and
            // truncating, a second run would append to the old picture.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    const auto& p = ui::table(1, 0);
    // Row 48 is the middle of the second item: 6 of border, 28 for the first item, 14 for half of
    // this one. Column 12 is 6 px into the item, past the highlight's inset.
    EXPECT_TRUE(nearLook(image.getPixelAt(12, 6 + 28 + 14),
                         p[Slot::raised].overlaidWith(p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x8c)))))
        << "the highlighted item";
    // Counted from the bottom: 161 - 6 - 14 = 141, the middle of the last item, which starts at
    // 127.
    EXPECT_TRUE(nearLook(image.getPixelAt(12, height - 6 - 14), p[Slot::raised])) << "the highlighted inactive item";
}

// WCAG's contrast ratio of two opaque colours.
double contrast(juce::Colour a, juce::Colour b)
{
    // Relative luminance: each channel is made linear first, then weighted by how bright it looks.
    // The weights add up to 1, so white gives 1 and black 0.
    const auto luminance = [](juce::Colour c) {
        const auto linear = [](juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger on top makes the order of the arguments irrelevant. Equal colours give 1;
    // black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text of a file dialog's row, selected or not, reads against its background (4.5:1 at least)
// in both palettes and both memories: the size and date were grey on the selection (1.6:1).
TEST(LookAndFeel, FileDialogRowsTextsReadAgainstTheirBackground)
{
    for (int palette = 0; palette < 2; ++palette)
        for (int memory = 0; memory < 2; ++memory)
            for (bool selected : {false, true}) {
                SCOPED_TRACE("palette " + std::to_string(palette) + ", memory " + std::to_string(memory) +
                             (selected ? ", selected" : ""));
                PaletteGuard guard(palette);
                ui::QuarnelLookAndFeel laf;
                laf.setMemory(memory);
                // Returns the row's background with the colours of the name and the details, so
                // both texts are measured against what is really behind them, selected or not.
                const auto colours = laf.fileRowColours(selected);
                EXPECT_GE(contrast(colours.name, colours.background), 4.5);
                EXPECT_GE(contrast(colours.details, colours.background), 4.5);
                // A scroll bar's thumb shows on the views and the panels it scrolls (3:1, as for
                // any part of the interface that is not text).
                const auto& p = ui::table(palette, memory);
                EXPECT_GE(contrast(laf.findColour(juce::ScrollBar::thumbColourId), p[Slot::panel]), 3.0);
                EXPECT_GE(contrast(laf.findColour(juce::ScrollBar::thumbColourId), p[Slot::windowBackground]), 3.0);
                // A panel's bar lies on its card.
                EXPECT_GE(contrast(laf.findColour(juce::ScrollBar::thumbColourId), p[Slot::raised]), 3.0);
            }
}

// A file dialog's row shows the size and date in the interface's language: drawn by the look and
// feel from the framework's English texts (which the dialog hands it), it must equal the row drawn
// with the expected texts.
TEST(LookAndFeel, FileDialogRowsSpeakTheInterfaceLanguage)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qrn-file-rows");
    // Clears what an interrupted run may have left, so createDirectory starts from nothing.
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory());
    // The drawing calls need a list component, which in turn needs a contents list and a thread.
    // The thread is never started, and each object must outlive the ones built on it, hence this
    // order.
    juce::TimeSliceThread thread("rows");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);
    ui::QuarnelLookAndFeel lookAndFeel;
    // Months count from 0 in juce::Time, so 11 is December.
    const juce::Time changed(2026, 11, 13, 9, 5);  // 13 December 2026, 09:05 local time

    struct Case {
        const char* language;
        juce::int64 bytes;
        const char* size;
        const char* time;
    };
    // Sizes chosen for the wording: 0 is plural and 1 singular in French, 1536 is 1.5 x 1024, and
    // the last is 2.5 x 1024 x 1024. The 13th keeps day and month from being mistaken for each
    // other.
    const Case cases[] = {
        {"fr", 0, "0 octets", "13/12/2026 09:05"},
        {"fr", 1, "1 octet", "13/12/2026 09:05"},
        {"fr", 107, "107 octets", "13/12/2026 09:05"},
        {"fr", 1536, "1,5 Ko", "13/12/2026 09:05"},
        {"fr", 5 * 1024 * 1024 / 2, "2,5 Mo", "13/12/2026 09:05"},
        {"en", 107, "107 bytes", "12/13/2026 09:05"},
        {"en", 1536, "1.5 KB", "12/13/2026 09:05"},
        {"en", 5 * 1024 * 1024 / 2, "2.5 MB", "12/13/2026 09:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.bytes));
        ui::Strings::get().setLanguage(c.language);
        const auto file = folder.getChildFile("projet.quarnel");
        // Deleted and created anew so that each case starts from an empty file, which is then
        // extended to the wanted size.
        file.deleteFile();
        ASSERT_TRUE(file.create());
        std::filesystem::resize_file(file.getFullPathName().toStdString(), static_cast<std::uintmax_t>(c.bytes));
        // Set after resizing, because changing the file's size updates its modification time.
        ASSERT_TRUE(file.setLastModificationTime(changed));

        // Paints one row, either through the framework's entry point with its English texts or
        // directly with the expected ones. The file on disk and the English texts give the same
        // size and time, and all else is equal, so any difference comes from the texts.
        const auto paint = [&](bool expectedTexts) {
            juce::Image image(juce::Image::RGB, 600, 24, true);
            juce::Graphics g(image);
            if (expectedTexts)
                lookAndFeel.drawFileRow(g, 600, 24, file.getFileName(), nullptr, juce::String::fromUTF8(c.size),
                                        juce::String::fromUTF8(c.time), false, false, list);
            else
                lookAndFeel.drawFileBrowserRow(g, 600, 24, file, file.getFileName(), nullptr,
                                               juce::File::descriptionOfSizeInBytes(c.bytes),
                                               changed.formatted("%d %b '%y %H:%M"), false, false, 0, list);
            return image;
        };
        const auto drawn = paint(false), expected = paint(true);
        // Counts first and reports once, instead of one failure for each of up to 14,400 pixels.
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 600; ++x) differing += drawn.getPixelAt(x, y) != expected.getPixelAt(x, y);
        EXPECT_EQ(differing, 0) << "the row does not show " << c.size << " and " << c.time;
    }
    // The language is shared by the process and the last case left it English.
    ui::Strings::get().setLanguage("fr");
    folder.deleteRecursively();
}

// Small text needs more contrast on paper than 4.5:1 to read at 4.5:1 as drawn; large text not.
TEST(LookAndFeel, SmallTextAsksMoreContrastOfItsColours)
{
    struct Case {
        float pixels;
        double contrast;
    };
    // The requirement is 7.0 up to 12 px and 4.5 from 18 px. Between them 15 px is halfway, and so
    // is its value: 7.0 - 2.5 x 3 / 6 = 5.75.
    const Case cases[] = {{8.0f, 7.0}, {11.0f, 7.0}, {12.0f, 7.0}, {15.0f, 5.75}, {18.0f, 4.5}, {40.0f, 4.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ui::contrastForText(c.pixels), c.contrast) << c.pixels << " px";

    // The selection's colour under a file dialog's row gives its 11-px texts that much.
    for (int palette = 0; palette < 2; ++palette)
        for (int memory = 0; memory < 2; ++memory) {
            PaletteGuard guard(palette);
            ui::QuarnelLookAndFeel laf;
            laf.setMemory(memory);
            // Only the selected row and its details are held to 7.0 here, a stricter bound than
            // the 4.5 asked of every row text above.
            const auto colours = laf.fileRowColours(true);
            EXPECT_GE(contrast(colours.details, colours.background), 7.0) << palette << " " << memory;
        }
}

}  // namespace
