// The dialogs JUCE draws for the editor, opened through the editor's own menu actions on a real
// display: the dossier's save dialog and the alert that reports a failed export. Both take the
// editor's look and feel (the palette, not JUCE's #263238) and speak the interface language.

#include "on_screen.h"

#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <functional>
#include <vector>

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
using ui::Slot;
namespace x = qrn_test::x;

// Searches depth first, starting with the parent itself, and returns the first match in child
// order, or null when there is none. The component tree keeps ownership, so the pointer is good
// only while that tree lives.
template <typename T>
T* findInside(juce::Component& parent)
{
    if (auto* found = dynamic_cast<T*>(&parent))
        return found;
    for (auto* child : parent.getChildren())
        if (auto* found = findInside<T>(*child))
            return found;
    return nullptr;
}

// Gathers captions recursively, a component's own before its children's. Visibility is not
// checked, so a hidden button's caption counts as well; buttons that are not a TextButton add
// nothing themselves, but their children are still visited.
std::vector<juce::String> buttonTexts(juce::Component& parent)
{
    std::vector<juce::String> texts;
    if (auto* button = dynamic_cast<juce::TextButton*>(&parent))
        texts.push_back(button->getButtonText());
    for (auto* child : parent.getChildren())
        for (auto& text : buttonTexts(*child)) texts.push_back(text);
    return texts;
}

// Whole captions are compared, case included: "Save" does not match "Save as".
bool has(const std::vector<juce::String>& texts, const char* text)
{
    return std::find(texts.begin(), texts.end(), juce::String::fromUTF8(text)) != texts.end();
}

// Goes through the desktop's own top-level components, where findInside, which starts from the
// editor, would not look. An alert that exists but is not showing is passed over, so callers can
// poll this until one appears.
juce::AlertWindow* shownAlert()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            if (alert->isShowing())
                return alert;
    return nullptr;
}

TEST(Dialogs, TheDossierDialogAndItsErrorAreThemedAndInFrench)
{
    // With no settings stored, the editor opens on its defaults, and the captions expected below
    // are French.
    qrn_test::removeSettings();
    OnScreen screen(qrn_test::benchProcessor());
    auto& editor = *screen.editor;
    const auto& palette = editor.lookAndFeel.palette();

    editor.chooseDossierFile();
    juce::FileChooserDialogBox* dialog = nullptr;
    // The condition stores the pointer as it tests it, so the wait ends with the dialog in hand,
    // and the assertion stops the test before a null one is used.
    ASSERT_TRUE(pumpUntil([&] { return (dialog = findInside<juce::FileChooserDialogBox>(editor)) != nullptr; }));
    pump(200);
    // The addresses are compared: the dialog must use the editor's very object, not another look
    // and feel with similar colours.
    EXPECT_EQ(&dialog->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ(dialog->getBackgroundColour(), palette[Slot::panel]);
    auto* browser = findInside<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    auto* name = findInside<juce::TextEditor>(*browser);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->findColour(juce::TextEditor::backgroundColourId), palette[Slot::raised]);
    const auto buttons = buttonTexts(*dialog);
    EXPECT_TRUE(has(buttons, "Enregistrer"));
    EXPECT_TRUE(has(buttons, "Annuler"));
    EXPECT_TRUE(has(buttons, "Nouveau dossier"));
    // A dialog mixing both languages would pass the checks above, so the English captions must
    // also be absent.
    EXPECT_FALSE(has(buttons, "Save"));
    EXPECT_FALSE(has(buttons, "Cancel"));

    // A name under a plain file cannot be written: the export fails and says so in an alert.
    const auto blocker = browser->getRoot().getChildFile("blocked");
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    // The notification tells the field's listeners of the new name, as typing would; the path is
    // relative to the browser's root, where the blocking file was just made.
    name->setText("blocked/dossier.pdf", juce::sendNotification);
    pump(100);
    // The save button is the one that reads "Enregistrer".
    std::function<juce::TextButton*(juce::Component&)> findSave = [&](juce::Component& c) -> juce::TextButton* {
        // The lambda calls itself through the std::function it captures by reference, which is why
        // its type is spelled out instead of auto.
        if (auto* b = dynamic_cast<juce::TextButton*>(&c); b != nullptr && b->getButtonText() == "Enregistrer")
            return b;
        for (auto* child : c.getChildren())
            if (auto* b = findSave(*child))
                return b;
        return nullptr;
    };
    auto* save = findSave(*dialog);
    ASSERT_NE(save, nullptr);
    // triggerClick only posts the click, so the export runs while the wait below pumps messages.
    save->triggerClick();

    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (alert = shownAlert()) != nullptr; }));
    EXPECT_EQ(&alert->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ(alert->findColour(juce::AlertWindow::backgroundColourId), palette[Slot::panel]);
    EXPECT_EQ(alert->getName(), ui::Strings::get().lookup("dossier.errorTitle"));
    EXPECT_TRUE(has(buttonTexts(*alert), "OK"));
    // Ends the alert without a click. Its pointer is not used after this, since the alert may be
    // deleted once its modal state is over.
    alert->exitModalState(0);
    pump(100);
    blocker.deleteFile();
    qrn_test::removeSettings();
}

TEST(Dialogs, TheProjectDialogSpeaksEnglishInAnEnglishInterface)
{
    // Written before the editor is made, so that it opens in English.
    qrn_test::writeSettings(R"({"format": 1, "language": "en"})");
    {
        OnScreen screen(qrn_test::benchProcessor());
        auto& editor = *screen.editor;
        editor.chooseProjectToOpen();
        juce::FileChooserDialogBox* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = findInside<juce::FileChooserDialogBox>(editor)) != nullptr; }));
        const auto buttons = buttonTexts(*dialog);
        EXPECT_TRUE(has(buttons, "Open"));
        EXPECT_TRUE(has(buttons, "Cancel"));
        EXPECT_FALSE(has(buttons, "Ouvrir"));
        // The chooser is closed while its editor still exists; the scope then destroys the editor
        // before the language and the settings are put back.
        editor.fileChooser.reset();
    }
    // The strings are shared through one global object, so the language set here could outlast
    // this editor and reach later tests.
    ui::Strings::get().setLanguage("fr");
    qrn_test::removeSettings();
}

// WCAG's contrast ratio of two opaque colours.
double contrast(juce::Colour a, juce::Colour b) { return ui::contrastRatio(a, b); }

// The contrast of a text as drawn: the background (the commonest colour of the row) against the
// text's strongest pixel, the one farthest from it, within `box` of the row's pixels. Small
// antialiased text reaches its full colour nowhere, so this is below the colours' own contrast.
struct Drawn {
    // 1.0 is the ratio of a colour to itself, so a box with nothing drawn in it fails any
    // threshold above that.
    double contrast = 1.0;
    int inked = 0;  // pixels that differ from the background
};
// The pixels are stored line after line, `width` to a line. The row must not be empty and `box`
// must lie inside it, as neither is checked. The background is counted over the whole row, so a
// box dense with text does not change it.
Drawn drawnContrast(const std::vector<std::uint32_t>& row, int width, juce::Rectangle<int> box)
{
    std::map<std::uint32_t, int> counts;
    for (auto pixel : row) ++counts[pixel];
    const auto background = juce::Colour(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    Drawn drawn;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x) {
            // In a row 600 wide, the pixel at x 40, y 2 is number 2 * 600 + 40 = 1240.
            const juce::Colour pixel(row[static_cast<std::size_t>(y * width + x)]);
            if (pixel == background)
                continue;
            ++drawn.inked;
            drawn.contrast = std::max(drawn.contrast, contrast(pixel, background));
        }
    return drawn;
}

// A file dialog's selected row, its name, size and date as the screen shows them, read at 4.5:1 in
// both palettes: the size and the date, 11 px high, read 3.66:1 and 4.03:1 on colours of 4.81:1.
TEST(Dialogs, TheSelectedRowsTextsReadAsDrawn)
{
    for (int palette = 0; palette < 2; ++palette) {
        SCOPED_TRACE("palette " + std::to_string(palette));
        qrn_test::writeSettings(juce::String(R"({"format": 1, "palette": ")") + (palette == 0 ? "graphite" : "ambre") +
                                "\"}");
        OnScreen screen(qrn_test::benchProcessor());
        auto& editor = *screen.editor;
        // Without this check, a palette setting that was ignored would have both rounds measure
        // the same colours.
        ASSERT_EQ(editor.lookAndFeel.palette().name, palette == 0 ? "graphite" : "ambre");
        editor.chooseDossierFile();
        juce::FileChooserDialogBox* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = findInside<juce::FileChooserDialogBox>(editor)) != nullptr; }));
        auto* browser = findInside<juce::FileBrowserComponent>(*dialog);
        ASSERT_NE(browser, nullptr);
        const auto file = browser->getRoot().getChildFile("mesure-du-contraste.pdf");
        ASSERT_TRUE(file.replaceWithData(std::string(1536, 'x').data(), 1536));
        // The file was made after the browser opened on this folder, so the folder is read again.
        browser->refresh();
        auto* list = findInside<juce::FileListComponent>(*browser);
        ASSERT_NE(list, nullptr);
        int row = -1;
        // The folder is listed in the background, so early tries may see few rows or none, and
        // each try starts again from the first. The loop stops on the match, which leaves that row
        // selected for the grab.
        ASSERT_TRUE(pumpUntil([&] {
            const int rows = list->directoryContentsList.getNumFiles();
            for (int i = 0; i < rows && row < 0; ++i) {
                list->selectRow(i);
                if (list->getSelectedFile(0) == file)
                    row = i;
            }
            return row >= 0;
        }));
        // The list keeps components only for rows around the visible part, so the row is scrolled
        // into view before its component is asked for; the pause lets it be painted on the screen.
        list->scrollToEnsureRowIsOnscreen(row);
        pump(400);
        auto* rowComponent = list->getComponentForRowNumber(row);
        ASSERT_NE(rowComponent, nullptr);
        const auto bounds = rowComponent->getScreenBounds();
        const int w = bounds.getWidth(), h = bounds.getHeight();
        ASSERT_GT(w, 450) << "too narrow a row shows no size nor date";
        const auto pixels = x::grab(bounds.getX(), bounds.getY(), w, h);
        // The loops below index by width and height, so a short grab must stop here.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
        // Only when this variable is set, the grabbed row is saved as an image to look at; the
        // checks do not depend on it.
        if (const char* dir = std::getenv("QRN_VIEW_PNG_DIR")) {
            juce::Image image(juce::Image::RGB, w, h, false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixelAt(x, y, juce::Colour(pixels[static_cast<std::size_t>(y * w + x)]));
            juce::FileOutputStream out(juce::File(dir).getChildFile("selected-row-" + juce::String(palette) + ".png"));
            if (out.openedOk()) {
                // A FileOutputStream opens an existing file at its end, so an earlier image is cut
                // away before the new one is written.
                out.setPosition(0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream(image, out);
            }
        }
        // Where drawFileRow puts the name, the size and the date.
        const int sizeX = juce::roundToInt(static_cast<float>(w) * 0.7f);
        const int dateX = juce::roundToInt(static_cast<float>(w) * 0.8f);
        struct Text {
            const char* what;
            juce::Rectangle<int> box;
        };
        // For a row 600 wide, the size starts at 420 and the date at 480: the boxes span 32 to
        // 420, 420 to 472 and 480 to 592. Starting at 32 leaves out the icon, whose pixels would
        // otherwise count as the name's.
        const Text texts[] = {{"name", {32, 0, sizeX - 32, h}},
                              {"size", {sizeX, 0, dateX - 8 - sizeX, h}},
                              {"date", {dateX, 0, w - 8 - dateX, h}}};
        for (const auto& text : texts) {
            const auto drawn = drawnContrast(pixels, w, text.box);
            // Checked apart from the contrast, so that a missing text is reported as missing, and
            // a few stray pixels do not pass for one.
            EXPECT_GT(drawn.inked, 20) << text.what << ": nothing drawn";
            EXPECT_GE(drawn.contrast, 4.5) << text.what;
            std::printf("palette %d, %s: %.2f:1 as drawn\n", palette, text.what, drawn.contrast);
        }
        // The dialog is closed and its messages handled before the file it lists is deleted.
        editor.fileChooser.reset();
        pump(100);
        file.deleteFile();
    }
    qrn_test::removeSettings();
}

}  // namespace
