#pragma once

// The page writers of the dossier, called by writeDossier in page order. Each appends its pages'
// tags to the result as it creates them and raises the result's counts.

#include "dossier/pdf_frame.h"

namespace qrn {

// writeDossier, keeping every line drawn in `drawn` when it is not null.
DossierResult writeDossierDrawn(const DossierInput& input, const std::string& path, std::string* bytes,
                                std::vector<DrawnText>* drawn);

// The cover, portrait, tagged "garde": logo and maker, product, title, description and the
// title-block fields.
void coverPage(Pdf& pdf, DossierContext& dossier);

// The circuit's picture fitted to one page tagged "schema", landscape when the drawing is at least
// as wide as high.
void schematicPage(Pdf& pdf, DossierContext& dossier);

// The parts list grouped by kind with its total, then the switch tables, on portrait pages
// tagged "composants" and "composants (suite)".
void partsPages(Pdf& pdf, DossierContext& dossier);

// The response graphs planned per front-panel section and from the description's own dossier
// graphs, on portrait pages tagged "courbes" and "courbes (suite)"; nothing when none is planned.
void curvePages(Pdf& pdf, DossierContext& dossier);

// One portrait page tagged "reglages": every stored snapshot's response in one graph and, as far
// as the page holds them, its control positions. Made only when there are snapshots.
void snapshotPage(Pdf& pdf, DossierContext& dossier);

// One portrait page tagged "notes": insertion loss, intended source and load, the general build
// notes and the description's own notes.
void notesPage(Pdf& pdf, DossierContext& dossier);

}  // namespace qrn
