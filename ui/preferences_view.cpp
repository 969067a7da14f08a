/*
 * Shows the preferences as a card centred on a dimmed view, with rows of choices it paints and
 * hit-tests itself and three real text fields. choices() lays the rows out afresh on each call,
 * and painting, hovering and clicking all use its result, so what is drawn is what is pressed. A
 * click goes through choose and a typed text through fieldChanged; both edit a copy of prefs, and
 * if it differs store it and then call onChange. The fields exist from makeFields until the view
 * is hidden, and their text must be committed before they are dropped.
 */
#include "ui/preferences_view.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>

namespace ui {
namespace {

constexpr int kRows = 6;

// A row's number is its index here, and rowOptions and choose switch on the same number: a row
// moved or added must change in all three.
const char* const kRowLabels[kRows] = {
    "prefs.language", "prefs.palette", "prefs.zoom", "prefs.resistors", "prefs.capacitors", "prefs.inductors",
};

// The choices of the zoom and series rows are the values the settings accept.
const std::vector<int>& allowed(const char* key) { return qrn::settingField(key)->allowed; }

// Choices and the Close button are measured with this font, while paint draws them with its own
// sans 12; the two must stay equal or the texts no longer fit their boxes.
juce::Font choiceFont() { return fonts::sans(12.0f); }
juce::Font zoomNoteFont() { return fonts::sans(11.0f); }

// Needed for literals beyond ASCII, such as the no-break space before the percent sign, which a
// plain juce::String constructor does not decode as UTF-8.
juce::String u8(const char* text) { return juce::String::fromUTF8(text); }

juce::String eName(int number) { return "E" + juce::String(number); }

// The texts of one row and which of them matches the settings.
void rowOptions(int row, const Prefs& prefs, std::vector<std::pair<juce::String, bool>>& out)
{
    // choices() passes the same vector for every row; without this a row would repeat the options
    // of those before it.
    out.clear();
    const auto& texts = Strings::get();
    switch (row) {
    case 0:
        // An option's number is its place in this list, and choose looks the language up again by
        // that number. A stored code that matches no language leaves the row with nothing
        // selected.
        for (const auto& language : texts.availableLanguages())
            out.emplace_back(language.name, language.code.toStdString() == prefs.language);
        break;
    case 1:
        out.emplace_back(texts.lookup("menu.palette.graphite"), prefs.palette == 0);
        out.emplace_back(texts.lookup("menu.palette.ambre"), prefs.palette == 1);
        break;
    case 2:
        for (int zoom : allowed("zoom")) out.emplace_back(juce::String(zoom) + u8("\u00a0%"), prefs.zoom == zoom);
        break;
    case 3:
        for (int e : allowed("resistors")) out.emplace_back(eName(e), prefs.resistors == e);
        break;
    case 4:
        for (int e : allowed("capacitors")) out.emplace_back(eName(e), prefs.capacitors == e);
        break;
    case 5:
        // This row has two fixed options instead of a list from the settings: option 0 stands for
        // the value 0 and option 1 for 12, as choose maps them back.
        out.emplace_back(texts.lookup("menu.series.free"), prefs.inductors == 0);
        out.emplace_back("E12", prefs.inductors == 12);
        break;
    default: break;
    }
}

}  // namespace

PreferencesView::PreferencesView()
{
    setName("PreferencesView");
    // Lets the view itself hold the focus, so that Escape reaches keyPressed when no field is
    // being edited and Return can hand the focus back here.
    setWantsKeyboardFocus(true);
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::makeFields()
{
    for (auto* slot : {&authorField, &companyField, &contactField}) {
        auto& field = slot->make(*this);
        field.setMultiLine(false);
        field.onTextChange = [this] { fieldChanged(); };
        // Return commits the text and takes the focus out of the field. The focus loss may commit
        // again, which is harmless: fieldChanged stays silent when nothing differs.
        field.onReturnKey = [this] {
            fieldChanged();
            grabKeyboardFocus();
        };
        field.onFocusLost = [this] { fieldChanged(); };
        // Closing drops the field whose callback runs: it hands over to the member at once.
        field.onEscapeKey = [this] { close(); };
    }
}

void PreferencesView::visibilityChanged()
{
    if (isVisible())
        return;
    // A text whose change the field has not reported yet (its report is a posted message, which
    // goes with the field) still counts.
    fieldChanged();
    // Dropped only after the commit above, since fieldChanged does nothing once one of the three
    // is gone.
    for (auto* slot : {&authorField, &companyField, &contactField}) slot->drop();
}

juce::Point<float> PreferencesView::panelOrigin() const
{
    // The origin can fall on half a pixel, and turns negative when the view is smaller than the
    // card. Everything on the card is placed from it, so drawing and hit-testing shift together.
    return {(static_cast<float>(getWidth()) - kWidth) / 2.0f, (static_cast<float>(getHeight()) - kHeight) / 2.0f};
}

std::vector<PreferencesView::Choice> PreferencesView::choices() const
{
    const auto origin = panelOrigin();
    const auto font = choiceFont();
    std::vector<Choice> result;
    std::vector<std::pair<juce::String, bool>> options;
    for (int row = 0; row < kRows; ++row) {
        rowOptions(row, prefs, options);
        // A row is never wrapped: a long language list runs past the card's right edge.
        float x = origin.x + 176.0f;
        // Rows are 34 apart and choices 24 high, which leaves 10 between them: row 2 starts 66 +
        // 68 = 134 below the card's top.
        const float y = origin.y + 66.0f + 34.0f * static_cast<float>(row);
        for (size_t i = 0; i < options.size(); ++i) {
            // 22 is the padding, 11 on each side: a text 30 wide gives a box of 52, and the next
            // one starts 58 further right.
            const float w = textWidth(options[i].first, font) + 22.0f;
            result.push_back({row, static_cast<int>(i), {x, y, w, 24.0f}, options[i].first, options[i].second});
            x += w + 6.0f;
        }
    }
    return result;
}

// Takes a row and option as choices() numbers them. An option out of range leaves the copy
// unchanged and so ends at the comparison below, without a callback.
void PreferencesView::choose(int row, int option)
{
    Prefs next = prefs;
    switch (row) {
    case 0: {
        const auto languages = Strings::get().availableLanguages();
        if (option >= 0 && option < static_cast<int>(languages.size()))
            next.language = languages[static_cast<size_t>(option)].code.toStdString();
        break;
    }
    case 1:
        if (option == 0 || option == 1)
            next.palette = option;
        break;
    case 2:
        if (const auto& zooms = allowed("zoom"); option >= 0 && option < static_cast<int>(zooms.size()))
            next.zoom = zooms[static_cast<size_t>(option)];
        break;
    case 3:
        if (const auto& series = allowed("resistors"); option >= 0 && option < static_cast<int>(series.size()))
            next.resistors = series[static_cast<size_t>(option)];
        break;
    case 4:
        if (const auto& series = allowed("capacitors"); option >= 0 && option < static_cast<int>(series.size()))
            next.capacitors = series[static_cast<size_t>(option)];
        break;
    case 5:
        // Any option after the first means 12.
        if (option >= 0)
            next.inductors = option == 0 ? 0 : 12;
        break;
    default: return;
    }
    // Pressing the choice already in force ends here, so onChange hears real changes only.
    if (next == prefs)
        return;
    // Stored before the callback, so that code it runs finds the new values here. The callback
    // must leave this view alive, because repaint follows.
    prefs = next;
    if (onChange)
        onChange(prefs);
    repaint();
}

void PreferencesView::colourFields(const Palette& palette)
{
    for (auto* slot : {&authorField, &companyField, &contactField}) {
        // A slot without a field is skipped, so this has an effect only after makeFields, and
        // fields made anew need it again.
        auto* field = slot->get();
        if (field == nullptr)
            continue;
        field->setColour(juce::TextEditor::backgroundColourId, palette[Slot::raised]);
        field->setColour(juce::TextEditor::textColourId, palette[Slot::text]);
        field->setColour(juce::TextEditor::outlineColourId, palette[Slot::outline]);
        field->setColour(juce::TextEditor::focusedOutlineColourId, palette[Slot::accent]);
        // The text colour holds for text typed from now on; the text there keeps its own.
        field->applyColourToAllText(palette[Slot::text]);
        field->setIndents(8, 5);
        field->repaint();
    }
}

void PreferencesView::fieldChanged()
{
    // The three texts are taken together, so all three fields must exist: a missing one must not
    // be read as a text the user cleared. This also makes the call harmless from close and
    // visibilityChanged when there are no fields.
    if (!authorField.exists() || !companyField.exists() || !contactField.exists())
        return;
    Prefs next = prefs;
    // Only the stored text is trimmed; the field keeps what was typed. "Lab 3" with a space added
    // at its end still equals the stored "Lab 3" and reports nothing.
    next.author = authorField.text().trim().toStdString();
    next.company = companyField.text().trim().toStdString();
    next.contact = contactField.text().trim().toStdString();
    if (next == prefs)
        return;
    prefs = next;
    if (onChange)
        onChange(prefs);
}

juce::Rectangle<float> PreferencesView::closeBounds() const
{
    const auto origin = panelOrigin();
    // The width follows the translated word plus 16 on each side. The button keeps 26 from the
    // card's right and bottom edges, so its top is 54 above the bottom.
    const float w = textWidth(Strings::get().lookup("prefs.close"), choiceFont()) + 32.0f;
    return {origin.x + kWidth - 26.0f - w, origin.y + kHeight - 26.0f - 28.0f, w, 28.0f};
}

juce::Rectangle<float> PreferencesView::zoomNoteBounds() const
{
    const auto origin = panelOrigin();
    float left = origin.x + 176.0f;
    // The note starts 12 past the rightmost zoom choice, on the same line as row 2. When the
    // choices reach the card's right margin, its width stops at 0 instead of turning negative.
    for (const auto& choice : choices())
        if (choice.row == 2)
            left = std::max(left, choice.bounds.getRight());
    left += 12.0f;
    return {left, origin.y + 66.0f + 34.0f * 2.0f, std::max(origin.x + kWidth - 26.0f - left, 0.0f), 24.0f};
}

juce::String PreferencesView::zoomNote() const
{
    // Zero or less means that no limit is to be shown; paint skips the empty text.
    if (limitedZoom <= 0)
        return {};
    return Strings::get().tr("prefs.zoomLimited", juce::String(limitedZoom) + u8("\u00a0%"));
}

void PreferencesView::resized()
{
    const auto origin = panelOrigin();
    // Each field is 28 high and starts 2 below its 32-high label, which paint places at 300, 334
    // and 368, so both share a centre line: 302 + 14 = 300 + 16. Move one and the other must
    // follow.
    const float ys[] = {302.0f, 336.0f, 370.0f};
    ShownField* fields[] = {&authorField, &companyField, &contactField};
    for (int i = 0; i < 3; ++i)
        fields[i]->setBounds(juce::roundToInt(origin.x + 176.0f), juce::roundToInt(origin.y + ys[i]), 358, 28);
}

void PreferencesView::mouseMove(const juce::MouseEvent& e)
{
    const auto p = e.position;
    // -1 stands for no choice under the mouse.
    int row = -1, option = -1;
    for (const auto& choice : choices())
        if (choice.bounds.contains(p)) {
            row = choice.row;
            option = choice.option;
        }
    const bool overClose = closeBounds().contains(p);
    // The mouse moves far more often than the hover changes, so the view repaints only when one of
    // the three differs.
    if (row != hoverRow || option != hoverOption || overClose != closeHover) {
        hoverRow = row;
        hoverOption = option;
        closeHover = overClose;
        repaint();
    }
    setMouseCursor(row >= 0 || overClose ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PreferencesView::close()
{
    // The fields are committed before closing: a text typed but not yet reported still counts.
    fieldChanged();
    // The view does not hide itself: whoever set onClose does, and hiding then drops the fields.
    if (onClose)
        onClose();
}

// A release on the Close button or outside the card closes the view, one on a choice applies it,
// and one elsewhere on the card does nothing.
void PreferencesView::mouseUp(const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto origin = panelOrigin();
    const bool inPanel = p.x >= origin.x && p.x < origin.x + kWidth && p.y >= origin.y && p.y < origin.y + kHeight;
    if (inPanel && !closeBounds().contains(p)) {
        for (const auto& choice : choices())
            if (choice.bounds.contains(p)) {
                choose(choice.row, choice.option);
                return;
            }
        return;
    }
    close();
}

bool PreferencesView::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only Escape without modifiers is taken; other keys return false and go on to the parent
    // components. Inside a field, onEscapeKey does the same job.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && !mods.isCommandDown()) {
        close();
        return true;
    }
    return false;
}

// Paints from back to front: the dimming over the whole view, the card's shadow, the card, then
// its contents. The text fields are child components and draw themselves on top.
void PreferencesView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const auto& texts = Strings::get();
    const auto origin = panelOrigin();
    const float px = origin.x, py = origin.y;
    const auto left = juce::Justification::centredLeft;
    const auto label = fonts::sans(12.0f);

    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x73)));
    const juce::Rectangle<float> panel{px, py, kWidth, kHeight};
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)), 18, {0, 6})
        .drawForRectangle(g, panel.toNearestInt());
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(panel, 10.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(px + 0.5f, py + 0.5f, kWidth - 1.0f, kHeight - 1.0f, 10.0f, 1.0f);

    drawText(g, texts.lookup("prefs.title"), fonts::sans(14.0f, true, 1.0f), {px + 26.0f, py + 20.0f, 508.0f, 22.0f},
             left, p[Slot::text], Fit::ellipsis);
    // A label's box is 32 high from 62 and a choice's 24 high from 66, so both are centred at 78
    // in row 0. Labels end at 26 + 140 = 166, 10 before the choices start.
    for (int row = 0; row < kRows; ++row)
        drawText(g, texts.lookup(kRowLabels[row]), label,
                 {px + 26.0f, py + 62.0f + 34.0f * static_cast<float>(row), 140.0f, 32.0f}, left,
                 p[Slot::secondaryText], Fit::ellipsis);

    for (const auto& choice : choices()) {
        const auto& b = choice.bounds;
        if (choice.selected) {
            g.setColour(p[Slot::accentDark]);
            g.fillRoundedRectangle(b, 5.0f);
        }
        const bool hovered = choice.row == hoverRow && choice.option == hoverOption;
        // Hovering changes the outline alone, and a selected choice keeps its own outline even
        // under the mouse.
        g.setColour(choice.selected ? p[Slot::accentDark] : hovered ? p[Slot::accent] : p[Slot::outline]);
        g.drawRoundedRectangle(b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f),
                               std::max(b.getHeight() - 1.0f, 0.0f), 5.0f, 1.0f);
        drawText(g, choice.text, label, {b.getX() + 4.0f, b.getY(), std::max(b.getWidth() - 8.0f, 0.0f), b.getHeight()},
                 juce::Justification::centred, choice.selected ? p[Slot::textOnAccent] : p[Slot::text], Fit::ellipsis);
    }

    if (const auto note = zoomNote(); note.isNotEmpty())
        drawText(g, note, zoomNoteFont(), zoomNoteBounds(), left, p[Slot::secondaryText], Fit::ellipsis);

    drawText(g, texts.lookup("prefs.userTitle"), fonts::sans(11.0f, true, 2.0f),
             {px + 26.0f, py + 272.0f, 508.0f, 20.0f}, left, p[Slot::secondaryText], Fit::ellipsis);
    // In the order of the fields in resized: author, company, contact.
    const char* const fieldLabels[] = {"prefs.author", "prefs.company", "prefs.contact"};
    for (int i = 0; i < 3; ++i)
        drawText(g, texts.lookup(fieldLabels[i]), label,
                 {px + 26.0f, py + 300.0f + 34.0f * static_cast<float>(i), 140.0f, 32.0f}, left, p[Slot::secondaryText],
                 Fit::ellipsis);

    // The rectangle the mouse handlers test. Its 32 of padding less the 12 taken off for the text
    // leaves 20 spare, so the word needs no fitting.
    const auto cb = closeBounds();
    g.setColour(closeHover ? p[Slot::accent] : p[Slot::accentDark]);
    g.fillRoundedRectangle(cb, 5.0f);
    drawText(g, texts.lookup("prefs.close"), label,
             {cb.getX() + 6.0f, cb.getY(), std::max(cb.getWidth() - 12.0f, 0.0f), cb.getHeight()},
             juce::Justification::centred, p[Slot::textOnAccent], Fit::none);
}

}  // namespace ui
