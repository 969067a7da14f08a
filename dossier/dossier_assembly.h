#pragma once

// The dossier's input made from what its callers hold: the circuit as the editor shows it, the
// interface language and the files the plug-in embeds. The editor and the read-back test both make
// their input here, so that the test reads back the document the editor writes. Plain C++: the
// language comes as two functions and the files as bytes, so that neither the text service nor
// the plug-in's binary resources (both JUCE) are needed to make one.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dossier/dossier_input.h"

namespace qrn {

// What the dossier documents.
struct DossierContent {
    std::shared_ptr<const Schematic> schematic;  // required; shared, never changed
    Setup setup;
    TitleBlock titleBlock;  // its dates ISO ("2026-12-13"), as printed: an empty one prints empty
    std::vector<StoredSetting> storedSettings;
    double gainDb = 0.0;
    int scaleDb = 12;
    DossierSeries series;
};

// The interface language: a text by key as the interface shows it (its own fallbacks included),
// and an ISO date written in the language's way.
struct DossierLanguage {
    std::function<std::string(std::string_view key)> text;
    std::function<std::string(const std::string& iso)> date;
};

// The files the dossier embeds: the logo (SVG) and the six fonts in DossierFont order.
struct DossierFiles {
    std::string logoSvg;
    std::vector<std::string> fonts;
};

// The input of writeDossier: the content with every dossier text, the decimal mark and the title
// block's labels and dates in the language, the files, and this build's product text.
DossierInput dossierInput(DossierContent content, const DossierLanguage& language, DossierFiles files);

}  // namespace qrn
