#pragma once

// What travels between the editor and the dossier writer. The writer reads nothing but the input:
// no settings, no processor state, no text service, so the editor fills it on the message thread
// from its own copies and the writer may run anywhere. The result says whether the document was
// made and, page by page, what it holds.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/series.h"
#include "core/session.h"
#include "core/setup.h"
#include "picture/picture.h"

namespace qrn {

// The series against which the parts list checks each kind's values.
struct DossierSeries {
    Series resistors = Series::E24;
    Series capacitors = Series::E12;
    Series inductors = Series::libre;
    Series pots = Series::usuelles;

    bool operator==(const DossierSeries&) const = default;
};

// Font slots of the dossier, in the order of `fontPaths` and `fontData`.
enum DossierFont : int {
    kFontSans = 0,            // cover texts, title-block fields
    kFontSansMedium = 1,      // product name and title on the cover
    kFontMono = 2,            // schematic texts
    kFontMonoMedium = 3,      // schematic references and bold schematic texts
    kFontTypewriter = 4,      // table rows, legends, notes, footers
    kFontTypewriterBold = 5,  // headings, column heads, off-series values
};
inline constexpr int kDossierFonts = 6;

struct DossierInput {
    std::shared_ptr<const Schematic> schematic;  // required; shared, never changed
    Setup setup;                                 // printed with its series mode switched off
    TitleBlock titleBlock;                       // its two dates are not read: see titleText
    TitleBlockText titleText;                    // cover labels, date texts, schematic title block
    std::vector<StoredSetting> storedSettings;   // the snapshot page exists only when not empty
    double gainDb = 0.0;                         // every graph is centred on minus this
    int scaleDb = 12;                            // graph half range, 3 for anything below 4
    DossierSeries series;
    std::map<std::string, std::string> texts;  // dossier texts in the interface language
    char decimal = ',';
    std::string product;  // product and version text
    std::string logoSvg;
    std::array<std::string, kDossierFonts> fontPaths;  // used unless fontData holds exactly six
    std::vector<std::string> fontData;                 // TrueType files in memory, slots 0 to 5
};

struct DossierResult {
    bool ok = false;
    std::string error;                  // French; empty on success
    std::vector<std::string> pageTags;  // "garde", "schema", "composants", ... in page order
    std::vector<bool> landscape;        // per page, same order
    int partCount = 0;
    int switchTableCount = 0;
    int graphCount = 0;
    int curveCount = 0;
};

}  // namespace qrn
