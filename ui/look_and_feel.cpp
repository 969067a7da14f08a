#include "ui/look_and_feel.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A file dialog's row is the framework's list row, 22 px high; its size and date are drawn half as
// high (drawFileRow).
constexpr float kFileRowHeight = 22.0f;
constexpr float kFileRowDetailsPixels = kFileRowHeight * 0.5f;

void applyPalette(juce::LookAndFeel_V4& lf, const Palette& p)
{
    // The scheme colours every widget JUCE draws itself (the file dialogs' lists, combo boxes,
    // scroll bars, labels); the ids set after it are the ones the interface tunes further.
    lf.setColourScheme({p[Slot::windowBackground], p[Slot::panel], p[Slot::raised], p[Slot::outline], p[Slot::text],
                        p[Slot::grid], p[Slot::textOnAccent], p[Slot::accentDark], p[Slot::text]});
    lf.setColour(juce::ListBox::backgroundColourId, p[Slot::raised]);
    // A scroll bar is the only sign that a panel larger than the window scrolls: its thumb is drawn
    // as the secondary texts are, not in the grid's faint colour the scheme would give it.
    lf.setColour(juce::ScrollBar::thumbColourId, p[Slot::secondaryText]);
    // The selected row's texts read on it as drawn (4.5:1), its size and date the smallest of them:
    // memory B's dark accent is too light for them, and either accent leaves small text under 4.5.
    lf.setColour(juce::DirectoryContentsDisplayComponent::highlightColourId,
                 backgroundFor(p[Slot::accentDark], p[Slot::textOnAccent], contrastForText(kFileRowDetailsPixels)));
    lf.setColour(juce::DirectoryContentsDisplayComponent::textColourId, p[Slot::text]);
    lf.setColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId, p[Slot::textOnAccent]);
    lf.setColour(juce::FileChooserDialogBox::titleTextColourId, p[Slot::text]);
    lf.setColour(juce::FileBrowserComponent::currentPathBoxBackgroundColourId, p[Slot::raised]);
    lf.setColour(juce::FileBrowserComponent::currentPathBoxTextColourId, p[Slot::text]);
    lf.setColour(juce::FileBrowserComponent::currentPathBoxArrowColourId, p[Slot::secondaryText]);
    lf.setColour(juce::FileBrowserComponent::filenameBoxBackgroundColourId, p[Slot::raised]);
    lf.setColour(juce::FileBrowserComponent::filenameBoxTextColourId, p[Slot::text]);
    lf.setColour(juce::TextButton::buttonOnColourId, p[Slot::accentDark]);
    lf.setColour(juce::TextButton::textColourOnId, p[Slot::textOnAccent]);
    lf.setColour(juce::TextEditor::outlineColourId, p[Slot::outline]);
    lf.setColour(juce::TextEditor::focusedOutlineColourId, p[Slot::accent]);
    lf.setColour(juce::TextEditor::highlightColourId, p[Slot::accentDark].withAlpha(0.6f));
    // Menus are drawn by drawPopupMenuBackground (opaque); the id's 0xfe alpha only keeps JUCE from
    // taking the menu window for an opaque one, which would leave its rounded corners black.
    lf.setColour(juce::PopupMenu::backgroundColourId, p[Slot::raised].withAlpha(static_cast<juce::uint8>(0xfe)));
    lf.setColour(juce::PopupMenu::textColourId, p[Slot::text]);
    lf.setColour(juce::PopupMenu::headerTextColourId, p[Slot::secondaryText]);
    lf.setColour(juce::PopupMenu::highlightedBackgroundColourId, p[Slot::accentDark]);
    lf.setColour(juce::PopupMenu::highlightedTextColourId, p[Slot::textOnAccent]);
    lf.setColour(juce::AlertWindow::backgroundColourId, p[Slot::panel]);
    lf.setColour(juce::AlertWindow::textColourId, p[Slot::text]);
    lf.setColour(juce::AlertWindow::outlineColourId, p[Slot::outline]);
    lf.setColour(juce::TextButton::buttonColourId, p[Slot::raised]);
    lf.setColour(juce::TextButton::textColourOffId, p[Slot::text]);
    lf.setColour(juce::ResizableWindow::backgroundColourId, p[Slot::windowBackground]);
    lf.setColour(juce::TextEditor::backgroundColourId, p[Slot::raised]);
    lf.setColour(juce::TextEditor::textColourId, p[Slot::text]);
    lf.setColour(juce::CaretComponent::caretColourId, p[Slot::accent]);
}

}  // namespace

QuarnelLookAndFeel::QuarnelLookAndFeel()
{
    // Text that JUCE lays out in its default font (the file dialogs' lists and labels, fields)
    // takes the interface's sans-serif. The default look and feel resolves every default font of
    // the process, this plug-in's copy of JUCE only.
    const auto sans = fonts::sans(13.0f).getTypefacePtr();
    setDefaultSansSerifTypeface(sans);
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface(sans);
    refresh();
}

QuarnelLookAndFeel::~QuarnelLookAndFeel() = default;

void QuarnelLookAndFeel::refresh()
{
    shownPalette = current.load() > 0 ? 1 : 0;
    applyPalette(*this, palette());
    // Windows JUCE makes on the desktop without any owner (the file dialog's "New folder" box) are
    // drawn with the default look and feel: it takes the palette too, in the memory of the window
    // that refreshed last (such a window opens from the one the user works in).
    if (auto* fallback = dynamic_cast<juce::LookAndFeel_V4*>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        applyPalette(*fallback, palette());
}

void QuarnelLookAndFeel::setMemory(int memory)
{
    shownMemory = memory > 0 ? 1 : 0;
    refresh();
}

const Palette& QuarnelLookAndFeel::palette() const { return table(shownPalette, shownMemory); }

juce::AlertWindow* QuarnelLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType, numButtons,
                                                     associatedComponent);
    // The window holds the look and feel weakly: should the editor close first, it falls back to
    // the default one rather than to a dangling pointer.
    window->setLookAndFeel(this);
    return window;
}

void QuarnelLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout)
{
    const auto& p = palette();
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds, 6.0f);
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 6.0f, 1.0f);

    // The alert window keeps an 80 px column on the left for its icon.
    constexpr float kIconColumn = 80.0f;
    float textLeft = 0.0f;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon) {
        const juce::Rectangle<float> icon{kIconColumn / 2.0f - 17.0f, 28.0f, 34.0f, 30.0f};
        juce::Path shape;
        juce::String mark;
        if (type == juce::MessageBoxIconType::WarningIcon) {
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
            shape = shape.createPathWithRoundedCorners(3.0f);
            g.setColour(p[Slot::warning]);
            mark = "!";
        } else {
            shape.addEllipse(icon.withSizeKeepingCentre(30.0f, 30.0f));
            g.setColour(p[Slot::accent]);
            mark = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }
        g.fillPath(shape);
        drawText(g, mark, fonts::sans(17.0f, true),
                 icon.withTrimmedTop(type == juce::MessageBoxIconType::WarningIcon ? 8.0f : 0.0f),
                 juce::Justification::centred, p[Slot::windowBackground]);
        textLeft = kIconColumn;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, {textLeft, 30.0f, bounds.getWidth() - textLeft - 20.0f,
                        bounds.getHeight() - static_cast<float>(getAlertWindowButtonHeight()) - 20.0f});
}

juce::Component* QuarnelLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    auto* parent = options.getParentComponent();
    if (parent == nullptr)
        return nullptr;  // a menu on the desktop is scaled by the framework after its target already
    if (auto* layer = menuLayer.getComponent(); layer != nullptr && (layer == parent || parent->isParentOf(layer)))
        return layer;
    for (auto* c = options.getTargetComponent(); c != nullptr && c != parent; c = c->getParentComponent())
        if (!c->getTransform().isIdentity() && parent->isParentOf(c))
            return c;
    return parent;
}

juce::Font QuarnelLookAndFeel::getTextButtonFont(juce::TextButton&, int) { return fonts::sans(13.0f); }

juce::Font QuarnelLookAndFeel::getAlertWindowTitleFont() { return fonts::sans(15.0f, true); }

juce::Font QuarnelLookAndFeel::getAlertWindowMessageFont() { return fonts::sans(13.0f); }

juce::Font QuarnelLookAndFeel::getAlertWindowFont() { return fonts::sans(13.0f); }

void QuarnelLookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                                            const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground(g, width, height);
}

void QuarnelLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    g.setColour(p[Slot::raised]);
    if (!transparentWindows.value_or(juce::Desktop::canUseSemiTransparentWindows()))
        g.fillAll();
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f), 8.0f, 1.0f);
}

void QuarnelLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour* textColour)
{
    const auto& p = palette();
    const auto x = static_cast<float>(area.getX());
    const auto y = static_cast<float>(area.getY());
    const auto w = static_cast<float>(area.getWidth());
    const auto h = static_cast<float>(area.getHeight());

    if (isSeparator) {
        g.setColour(p[Slot::outline]);
        g.fillRect(x + 12.0f, y + (h - 1.0f) / 2.0f, w - 24.0f, 1.0f);
        return;
    }

    // A disabled item never lights up, even under the mouse: it cannot be chosen.
    if (isActive && isHighlighted) {
        g.setColour(p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x8c)));
        g.fillRoundedRectangle(x + 4.0f, y + 2.0f, std::max(w - 8.0f, 0.0f), std::max(h - 4.0f, 0.0f), 5.0f);
    }

    const float c = y + h / 2.0f;
    if (isTicked) {
        juce::Path tick;
        tick.startNewSubPath(x + 11.0f, c);
        tick.lineTo(x + 14.0f, c + 3.5f);
        tick.lineTo(x + 20.0f, c - 4.0f);
        g.setColour(p[Slot::accent]);
        g.strokePath(tick, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (hasSubMenu) {
        const float m = x + w - 14.0f;
        juce::Path arrow;
        arrow.addTriangle(m - 3.0f, c - 4.0f, m - 3.0f, c + 4.0f, m + 2.0f, c);
        g.setColour(p[Slot::secondaryText]);
        g.fillPath(arrow);
    }

    juce::Colour colour = p[Slot::faintText];
    if (isActive) {
        colour = textColour != nullptr ? *textColour : p[Slot::text];
        colour = colour.withAlpha(static_cast<juce::uint8>(isHighlighted ? 0xff : 0xeb));
    }

    const float right = hasSubMenu ? 26.0f : 14.0f;
    const auto textArea =
        juce::Rectangle<float>(x + 28.0f, y, std::max(std::max(w - 28.0f, 0.0f) - right, 0.0f), h).toNearestInt();
    g.setColour(colour);
    g.setFont(fonts::sans(13.0f));
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
}

juce::Font QuarnelLookAndFeel::getPopupMenuFont() { return fonts::sans(13.0f); }

void QuarnelLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                   int& idealHeight)
{
    if (isSeparator) {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // Room for the tick on the left (28) and the submenu arrow on the right.
    idealWidth = static_cast<int>(std::ceil(textWidth(text, fonts::sans(13.0f)))) + 58;
    idealHeight = 28;
}

int QuarnelLookAndFeel::getPopupMenuBorderSize() { return 6; }

std::pair<juce::String, juce::String> QuarnelLookAndFeel::fileRowTexts(const juce::File& file, bool isDirectory)
{
    if (isDirectory)
        return {};
    const auto& texts = Strings::get();
    return {texts.fileSize(file.getSize()), texts.fileTime(file.getLastModificationTime())};
}

void QuarnelLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                                            const juce::String& filename, juce::Image* icon, const juce::String&,
                                            const juce::String&, bool isDirectory, bool isItemSelected, int itemIndex,
                                            juce::DirectoryContentsDisplayComponent& component)
{
    juce::ignoreUnused(itemIndex);
    const auto [size, time] = fileRowTexts(file, isDirectory);
    drawFileRow(g, width, height, filename, icon, size, time, isDirectory, isItemSelected, component);
}

QuarnelLookAndFeel::FileRowColours QuarnelLookAndFeel::fileRowColours(bool isItemSelected) const
{
    const auto& p = palette();
    if (isItemSelected)
        return {findColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId),
                findColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId),
                findColour(juce::DirectoryContentsDisplayComponent::highlightColourId)};
    return {findColour(juce::DirectoryContentsDisplayComponent::textColourId), p[Slot::secondaryText],
            findColour(juce::ListBox::backgroundColourId)};
}

void QuarnelLookAndFeel::drawFileRow(juce::Graphics& g, int width, int height, const juce::String& filename,
                                     juce::Image* icon, const juce::String& size, const juce::String& time,
                                     bool isDirectory, bool isItemSelected, juce::DirectoryContentsDisplayComponent&)
{
    // Laid out as the framework lays its rows out: the icon, the name, then the size and the date
    // right-aligned in the last third of a wide row.
    const auto colours = fileRowColours(isItemSelected);
    if (isItemSelected)
        g.fillAll(colours.background);
    const int x = 32;
    const auto iconArea = juce::Rectangle<float>(2.0f, 2.0f, x - 4.0f, static_cast<float>(height) - 4.0f);
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin(*icon, 2, 2, x - 4, height - 4,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                      1.0f);

    g.setColour(colours.name);
    g.setFont(static_cast<float>(height) * 0.7f);
    if (width > 450 && !isDirectory) {
        const int sizeX = juce::roundToInt(static_cast<float>(width) * 0.7f);
        const int dateX = juce::roundToInt(static_cast<float>(width) * 0.8f);
        g.drawFittedText(filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
        g.setFont(static_cast<float>(height) * 0.5f);
        g.setColour(colours.details);
        g.drawFittedText(size, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText(time, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    } else {
        g.drawFittedText(filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

}  // namespace ui
