#pragma once

// The picture of a circuit for one setup: a flat list of drawing primitives in grid units, the hit
// regions that tell which part of the drawing a point belongs to, and the title block's boxes and
// texts. The picture carries no colours, fonts or widths: each primitive has a kind, a role and
// eight flags, and the schematic view and the dossier choose their own look per role and flag.
//
// Text widths are estimated, never measured: 0.6 x the text height per UTF-8 code point, so that
// the view and the dossier, with different fonts, agree on where everything lies.

#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/schematic.h"
#include "core/series.h"
#include "core/setup.h"

namespace qrn {

struct Prim {
    enum PrimKind : int { Polyline = 0, Polygon = 1, Circle = 2, Rect = 3, Text = 4 };

    enum Role : int {
        WireLine = 0,       // a wire, a piece of an openable wire, a dossier fixed connection
        SymbolStroke = 1,   // strokes of a symbol, the pot's arrow head, ground marks
        Contact = 2,        // switch contact, radius 0.3
        Common = 3,         // switch common, radius 0.22
        Blade = 4,          // switch blade
        Junction = 5,       // junction dot, radius 0.26
        Terminal = 6,       // input or output terminal, radius 0.38
        Lever = 7,          // the end circles and the arc of an openable wire
        LinkDash = 8,       // dashed line between linked switches
        PositionBox = 9,    // clickable box beside a switch contact
        RefText = 10,       // reference designator
        ValueText = 11,     // value, or an inductor's winding resistance
        AltValueText = 12,  // the other reading of an off-series value
        PointLabel = 13,
        TerminalLabel = 14,
        WireLabel = 15,
        PositionNumber = 16,  // dossier mode only
        TitleRule = 17,
        TitleFieldLabel = 18,
        TitleFieldValue = 19,
        TitleProduct = 20,
    };

    int kind = Polyline;
    int role = WireLine;
    bool inactive = false;  // takes no part in the signal path as the circuit stands
    bool open = false;      // the openable wire is open
    bool changed = false;   // differs from the description
    bool enabled = false;   // switch position enabled
    bool locked = false;    // last enabled position of its switch
    bool bold = false;      // value off the chosen series
    bool dashed = false;
    bool filled = false;
    std::vector<Pt> points;  // Polyline, Polygon
    Pt centre;               // Circle
    double radius = 0.0;     // Circle
    Box box;                 // Rect; for Text the box the text occupies
    std::string text;        // Text, UTF-8
    double size = 1.0;       // Text height
    int align = -1;          // Text: -1 left, 0 centre, 1 right
    int component = -1;
    int wire = -1;
    int position = -1;  // switch position, from 0
};

// The eight editable title-block fields, by index.
inline constexpr int kTitleFields = 8;

struct TitleBlockText {
    bool show = false;
    std::string title;
    std::string description;
    std::string author;
    std::string company;
    std::string site;
    std::string revision;
    std::string created;  // display texts, formatted by the caller
    std::string revised;
    std::string schematic;  // the circuit's name; not editable
    std::string product = "Quarnel";
    std::string titleLabel = "Titre";
    std::string descriptionLabel = "Description";
    std::string authorLabel = "Auteur";
    std::string companyLabel = "Soci\u00E9t\u00E9";
    std::string siteLabel = "Site ou adresse";
    std::string revisionLabel = "R\u00E9vision";
    std::string createdLabel = "Cr\u00E9\u00E9e le";
    std::string revisedLabel = "R\u00E9vis\u00E9e le";
    std::string schematicLabel = "Sch\u00E9ma de d\u00E9part";
};

struct PictureOptions {
    std::string inputLabel = "ENTR\u00C9E";
    std::string outputLabel = "SORTIE";
    char decimalMark = ',';
    bool widthTest = false;  // every value text replaced by its widest template
    SeriesSet series;        // E24, E12, libre, usuelles
    TitleBlockText titleBlock;
    double symbolScale = kDefaultSymbolScale;
    double labelSize = 1.0;  // times the drawing's text scale
    bool dossier = false;    // draw only what the export selection holds, no setup-dependent flags
};

struct Picture {
    // A region of the drawing that reacts to the pointer. Sorts: a component (component set,
    // position -1), an openable wire (wire set, with its segments), a switch position (position from
    // 1), a title-block field (field 0..7).
    struct Hit {
        int component = -1;
        int wire = -1;
        int slot = -1;
        int position = -1;  // from 1; 0 or less is no position hit
        int field = -1;
        bool locked = false;
        Box box;
        std::vector<std::pair<Pt, Pt>> segments;
    };

    std::vector<Prim> prims;  // drawing order: later ones over earlier ones
    Box bounds;               // content and title block, grown by 1
    std::vector<Hit> hits;
    Box content;   // every primitive before the title block
    Box titleBox;  // 56 x 16, all 0 without a title block
    bool titleInCorner = false;
    std::vector<std::string> titleTexts;  // the whole texts of the eight editable fields
    std::vector<bool> titleCut;           // whether each field's drawn text was shortened
};

// The picture of a circuit for a setup. `used` holds one flag per component (the used flags of the
// network structure built from the same description and setup); an empty list dims no component.
// A description without a drawing gives an empty picture.
Picture buildPicture(const Schematic& schematic, const Setup& setup, const std::vector<bool>& used,
                     const PictureOptions& options);

// An edge of the point graph: a closed wire or a switch's connected contact.
struct PointEdge {
    int a = -1;
    int b = -1;
};

// One flag per edge: with the edge removed, a live point remains on each side, or the edge lies on
// a cycle of a connected part holding at least two live points. A wire that only leads to dead
// ends carries no signal even when it is closed.
std::vector<bool> carryingEdges(int pointCount, const std::vector<bool>& live, const std::vector<PointEdge>& edges);

}  // namespace qrn
