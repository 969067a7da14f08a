#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ui {

struct Palette;

// The window's look and feel: wherever JUCE draws on its own (popup menus, alert windows, text
// buttons, text editors, the window background) it takes the palette in force and the interface
// fonts. The views paint themselves straight from its palette (paletteOf), never from JUCE's ids.
//
// The editor owns one, sets it on its window so that every child inherits it, hands it its
// instance's memory (setMemory) and calls refresh() whenever the process's palette changes. Each
// editor has its own, so that two instances on different memories each paint their own.
class QuarnelLookAndFeel : public juce::LookAndFeel_V4 {
public:
    QuarnelLookAndFeel();
    ~QuarnelLookAndFeel() override;

    // Takes the process's palette in force and copies it, in this look and feel's memory, into
    // JUCE's colour ids. Nothing is notified: menus, alert windows and fields take the new colours
    // when they are next created or painted.
    void refresh();
    // The memory this window paints with, 0 A or 1 B (any value above 0 is B); refreshes.
    void setMemory(int memory);
    int memory() const { return shownMemory; }
    // The palette the window's views paint with: the process's palette as last refreshed, in this
    // window's memory.
    const Palette& palette() const;

    // An alert window drawn with this look and feel rather than the process's default one (the
    // framework builds alert windows on the desktop, outside the window that asked for them).
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    // The palette's background and outline, and a small icon in the column JUCE leaves it (JUCE's
    // own icon is drawn larger than that column, under the title).
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    // A menu shown inside a window goes into the zoomed part of it, so that it takes the zoom: the
    // window's menu layer when it has one (`menuLayer`, over the part of the window the screen
    // shows, whatever scrolls under it), else the zoomed component that holds what opened it.
    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options& options) override;
    juce::Component::SafePointer<juce::Component> menuLayer;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    // A menu's rounded background. Where windows cannot be transparent (no compositing window
    // manager), the framework makes the menu opaque and whitens it first: the background is then
    // painted to the corners, which would otherwise show white.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                            const juce::PopupMenu::Options& options) override;
    // Whether windows can be transparent; unset asks the desktop (set by tests).
    std::optional<bool> transparentWindows;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    // A file dialog's row with its size and date in the interface's language ("1,5 Ko",
    // "13/12/2026 09:05") where the framework writes its own English ones ("1.5 KB", "13 Dec '26").
    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent& component) override;
    // The size and date texts of a file's row; empty for a folder, whose row shows neither.
    static std::pair<juce::String, juce::String> fileRowTexts(const juce::File& file, bool isDirectory);
    // A file dialog's row with the texts given. The size and the date are drawn in the colour of
    // the row's name on a selected row, else in the secondary text colour: the framework's dark grey
    // on the selection's colour could hardly be read.
    void drawFileRow(juce::Graphics& g, int width, int height, const juce::String& filename, juce::Image* icon,
                     const juce::String& size, const juce::String& time, bool isDirectory, bool isItemSelected,
                     juce::DirectoryContentsDisplayComponent& component);
    // The colours of a row's name, of its size and date, and of its background.
    struct FileRowColours {
        juce::Colour name, details, background;
    };
    FileRowColours fileRowColours(bool isItemSelected) const;

private:
    int shownPalette = 0;
    int shownMemory = 0;
};

}  // namespace ui
