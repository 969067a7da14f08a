/*
 * Draws two closing pages of the PDF dossier: one compares the stored settings as curves and as a
 * table, the other prints the source and load text and numbered notes. The settings page first
 * builds one setup and one curve per snapshot, since the graph's scale depends on all the curves,
 * and then reuses the setups for the table. Snapshot, setup, curve and colour share one index,
 * which ties a table row to its curve. Both pages start a new page and record its tag in the
 * dossier result.
 */
#include <algorithm>

#include "dossier/dossier_pages.h"
#include "dossier/graph_plan.h"
#include "dossier/graph_plot.h"
#include "dossier/number_text.h"
#include "sim/curve.h"
#include "sim/switch_frequency.h"

namespace qrn {

namespace {

// The slot bounds matter as much as the type: the settings page uses the slot directly as an index
// into the knob arrays. A control outside them is left out of both the setups and the table.
bool isKnobControl(const Control& c) { return !c.isSwitch && c.slot >= 0 && c.slot < kKnobSlots; }
bool isSwitchControl(const Control& c) { return c.isSwitch && c.slot >= 0 && c.slot < kSwitchSlots; }

void heading(Pdf& pdf, const std::string& text)
{
    pdf.text(kFontTypewriterBold, 16, 56, 72, text, -1, 0, 0);
    pdf.rule(0.8, 0, 56, pdf.pageWidth - 56, 80);
}

// "1." then the note wrapped beside it; the notes page never breaks, so a long list runs on past
// the bottom margin.
void numberedNotes(Pdf& pdf, const std::vector<std::string>& notes, double& y)
{
    // The text starts at 78, so this width ends it at pageWidth - 56, level with the end of the
    // heading's rule.
    const double width = pdf.pageWidth - 134;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        pdf.text(kFontTypewriterBold, 10, 56, y, numberText(static_cast<double>(k + 1), 0, '.') + ".", -1, 0, 0);
        for (const std::string& line : pdf.wrap(kFontTypewriter, 10, notes[k], width)) {
            pdf.text(kFontTypewriter, 10, 78, y, line, -1, 0, 0);
            y += 13.5;
        }
        // The position is the caller's own variable and is left below the last note, so whatever
        // follows can be placed from it.
        y += 7;
    }
}

}  // namespace

void snapshotPage(Pdf& pdf, DossierContext& dossier)
{
    const DossierInput& in = dossier.input;
    const Schematic& schematic = dossier.schematic;
    const Texts& texts = dossier.texts;
    pdf.newPage(false);
    dossier.result.pageTags.push_back("reglages");
    const double w = pdf.pageWidth;
    const double h = pdf.pageHeight;

    heading(pdf, texts("dossier.settings"));
    pdf.text(kFontTypewriter, 8.5, 56, 96, texts("dossier.settings.caption"), -1, 0.3, 0);

    std::vector<const Control*> knobs;
    std::vector<const Control*> switches;
    for (const Control& c : schematic.controls) {
        if (isKnobControl(c))
            knobs.push_back(&c);
        else if (isSwitchControl(c))
            switches.push_back(&c);
    }

    // Each snapshot's circuit: the printed setup with the snapshot's positions; a switch position
    // of 0 or less leaves the switch where the setup has it.
    std::vector<Setup> setups;
    std::vector<Curve> responses;
    for (std::size_t i = 0; i < in.storedSettings.size(); ++i) {
        const StoredSetting& snapshot = in.storedSettings[i];
        // Starting from the printed setup keeps everything a snapshot doesn't store, and a switch
        // it leaves open.
        Setup s = dossier.setup;
        for (const Control* k : knobs)
            s.knobs[static_cast<std::size_t>(k->slot)] = snapshot.knobs[static_cast<std::size_t>(k->slot)];
        for (const Control* k : switches) {
            const int position = snapshot.switches[static_cast<std::size_t>(k->slot)];
            if (position > 0)
                s.switches[static_cast<std::size_t>(k->slot)] = position;
        }
        // The curve has to be computed before the setup is moved into the list on the next line.
        responses.push_back(curve(schematic, s, curveFrequencies()));
        setups.push_back(std::move(s));
    }

    // The box takes the range that shows every snapshot's curve whole.
    const Graph box{90, 110, w - 146, 180, graphScale(-in.gainDb, in.scaleDb, responses)};
    drawGrid(pdf, box, in.decimal, texts);
    ++dossier.result.graphCount;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        drawCurve(pdf, box, responses[i], hueOf(i), 1.0);
        ++dossier.result.curveCount;
    }

    // At least one column, so that a schematic without usable controls doesn't divide by zero
    // below.
    const std::size_t columns = std::max<std::size_t>(knobs.size() + switches.size(), 1);
    // Columns start at 156 and together end at w - 56. On a page 596 wide, four controls get 384 /
    // 4 = 96 each, which leaves 93 for a head.
    const double columnWidth = (w - 212) / static_cast<double>(columns);
    auto columnX = [&](std::size_t c) { return 156 + columnWidth * static_cast<double>(c); };
    pdf.text(kFontTypewriterBold, 8, 56, 334, texts("dossier.settings.name"), -1, 0, 0);
    // Knobs first, then switches. The rows below run through the two lists in the same order, so a
    // change here must be made there too, or values land under the wrong heads.
    std::vector<const Control*> order = knobs;
    order.insert(order.end(), switches.begin(), switches.end());
    // With many controls the columns get narrow: a head is cut short of the next column rather
    // than run into its neighbour ("FREQ BOOSTFREQ CUT").
    const double room = columnWidth - 3;
    for (std::size_t c = 0; c < order.size(); ++c) {
        pdf.text(kFontTypewriter, 6.5, columnX(c), 324,
                 shortenToFit(pdf, kFontTypewriter, 6.5, order[c]->section, room), -1, 0.45, 0);
        pdf.text(kFontTypewriterBold, 7.5, columnX(c), 334,
                 shortenToFit(pdf, kFontTypewriterBold, 7.5, order[c]->label, room), -1, 0, 0);
    }
    pdf.rule(0.5, 0, 56, w - 56, 338);

    const std::string hz = texts("dossier.unit.hz");
    const std::string khz = texts("dossier.unit.khz");
    // A name is cut short of the first value column, as the column heads are.
    const double nameRoom = columnX(0) - 70 - 3;
    // The page never continues: snapshots beyond the last row that fits are plotted, not listed.
    double baseline = 349;
    // On a page 842 high the baseline must stay below 772, so rows at 349, 362 and so on up to 765
    // fit, 33 in all.
    for (std::size_t i = 0; i < in.storedSettings.size() && baseline < h - 70; ++i, baseline += 13) {
        const StoredSetting& snapshot = in.storedSettings[i];
        const Rgb& hue = hueOf(i);
        HPDF_Page_SetRGBFill(pdf.page, static_cast<HPDF_REAL>(hue.r), static_cast<HPDF_REAL>(hue.g),
                             static_cast<HPDF_REAL>(hue.b));
        // PDF coordinates rise from the bottom edge while the layout here counts down from the
        // top, hence the subtraction from h. The swatch has the colour of the snapshot's curve and
        // sits from 4 to 7 above the baseline, left of the name.
        HPDF_Page_Rectangle(pdf.page, 56, static_cast<HPDF_REAL>(h - (baseline - 4)), 9, 3);
        HPDF_Page_Fill(pdf.page);
        pdf.text(kFontTypewriter, 8.5, 70, baseline, shortenToFit(pdf, kFontTypewriter, 8.5, snapshot.name, nameRoom),
                 -1, 0, 0);
        // One counter runs through both loops, so the switches continue in the column after the
        // last knob.
        std::size_t c = 0;
        for (const Control* k : knobs) {
            // Rotation is stored as a fraction and printed as a whole percentage: 0.5 gives 50.
            const double rotation = snapshot.knobs[static_cast<std::size_t>(k->slot)];
            pdf.text(kFontTypewriter, 8, columnX(c++), baseline, numberText(rotation * 100, 0, in.decimal) + "\u00A0%",
                     -1, 0, 0);
        }
        for (const Control* k : switches) {
            // Read from the snapshot's finished setup and not from the snapshot, whose position
            // may be 0 for a switch it leaves alone. The table thus shows the same circuit as the
            // curve.
            const int p = effectivePosition(schematic, setups[i], k->slot);
            const double f = switchFrequency(schematic, setups[i], k->slot, p);
            pdf.text(kFontTypewriter, 8, columnX(c++), baseline, frequencyText(f, in.decimal, hz, khz), -1, 0, 0);
        }
    }
}

void notesPage(Pdf& pdf, DossierContext& dossier)
{
    const Texts& texts = dossier.texts;
    const Schematic& schematic = dossier.schematic;
    pdf.newPage(false);
    dossier.result.pageTags.push_back("notes");
    heading(pdf, texts("dossier.notes"));

    const Curve neutral = curve(schematic, neutralSetup(schematic, dossier.setup), curveFrequencies());
    // The level is negated to print a loss: a level of -3.2 appears as 3.2. When the curve could
    // not be computed, a question mark takes the number's place in the text.
    const std::string loss = neutral.ok ? numberText(-levelAtKilohertz(neutral), 1, dossier.input.decimal) : "?";

    pdf.text(kFontTypewriterBold, 10, 56, 96, texts("dossier.sourceLoad"), -1, 0, 0);
    pdf.text(kFontTypewriter, 10, 256, 96, dossier.sourceLoad, -1, 0, 0);

    std::vector<std::string> general;
    const std::string text = texts("dossier.notes.general", loss);
    // Each non-empty line of the translated text becomes one numbered note; blank lines are
    // dropped and take no number. Without a further line break the end is the text's size, so the
    // next start lies past it and the loop ends, also for an empty text.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            general.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    double y = 122;
    numberedNotes(pdf, general, y);

    // Without notes of its own the schematic gets no heading. Otherwise the list begins 20 below
    // that heading, and its numbering starts again at 1.
    if (!schematic.notes.empty()) {
        pdf.text(kFontTypewriterBold, 12, 56, y + 10, texts("dossier.notes.schematic"), -1, 0, 0);
        y += 30;
        numberedNotes(pdf, schematic.notes, y);
    }
}

}  // namespace qrn
