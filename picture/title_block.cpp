// The title block of the picture: a 56 x 16 drawing-sheet table of the circuit's title,
// description, author and company, site, name and revision, dates and the product line.

#include "picture/title_block.h"

#include <cmath>
#include <string>
#include <vector>

#include "picture/picture_builder.h"

namespace qrn {

namespace {

// Draws the title block through the Builder and shortens UTF-8 texts to fit its cells.
// addTitleBlock sizes the picture's titleTexts and titleCut, draws the rules, then sends the rows
// to addCell or addDescription. Both place a label first, because its length decides where the
// value starts and how much room is left. They then hand the uncut value to registerField, which
// indexes those two arrays, so the sizing has to come before the first cell.
constexpr double kWidth = 56.0;
constexpr double kHeight = 16.0;
const char* const kEllipsis = "\u2026";

std::string joined(const std::vector<std::string>& chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
    return out;
}

}  // namespace

// The lead byte alone sets the length; nothing is validated. A stray continuation byte becomes an
// entry of its own, so the loop always advances.
std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // For "…" the lead byte 0xE2 lies above 0xDF but not above 0xEF, which gives 3 bytes.
        const std::size_t len = lead > 0xEF ? 4 : lead > 0xDF ? 3 : lead < 0xC0 ? 1 : 2;
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

std::string fitted(std::string_view text, double size, double width, bool& cut)
{
    const std::vector<std::string> chars = characters(text);
    // The 1e-9 keeps a quotient that rounding leaves just under a whole number from losing a
    // character. The budget stays a double because a cell without room gives a negative one.
    const double budget = std::floor(width / (0.6 * size) + 1e-9);
    if (static_cast<double>(chars.size()) <= budget) {
        cut = false;
        return std::string(text);
    }
    cut = true;
    // This also guards the cast below, where budget - 1 would be negative. A budget of 1 leaves
    // the ellipsis alone.
    if (budget <= 0.0)
        return {};
    return joined(chars, 0, static_cast<std::size_t>(budget) - 1) + kEllipsis;
}

TitleBlockText titleBlockText(const TitleBlock& block, const std::function<std::string(std::string_view key)>& text,
                              const std::function<std::string(const std::string& iso)>& date)
{
    TitleBlockText tb;
    tb.show = true;
    tb.title = block.title;
    tb.description = block.description;
    tb.author = block.author;
    tb.company = block.company;
    tb.site = block.site;
    tb.revision = block.revision;
    tb.created = date(block.created);
    tb.revised = date(block.revised);
    tb.titleLabel = text("titleblock.title");
    tb.descriptionLabel = text("titleblock.description");
    tb.authorLabel = text("titleblock.author");
    tb.companyLabel = text("titleblock.company");
    tb.siteLabel = text("titleblock.site");
    tb.revisionLabel = text("titleblock.revision");
    tb.createdLabel = text("titleblock.created");
    tb.revisedLabel = text("titleblock.revised");
    tb.schematicLabel = text("titleblock.schematic");
    return tb;
}

namespace picture_detail {

namespace {

// The label and value pointers must outlive the cell; here they point into addTitleBlock's local
// copy of the texts.
struct Cell {
    double xa, xb, ya, yb;
    const std::string* label;
    const std::string* value;
    int field;  // -1 for the circuit's name, which the user does not edit here
    double size;
};

// Emits the cell's label and returns where its value starts.
double addLabel(Builder& b, double xa, double xb, double yc, const std::string& label)
{
    bool cut = false;
    // A label may take 45% of the width inside the margins: in a cell 28 wide that is 27 x 0.45 =
    // 12.15, or 31 code points of 0.39.
    const std::string text = fitted(label, 0.65, (xb - xa - 1.0) * 0.45, cut);
    if (text.empty())
        return xa + 0.5;
    const int n = codePoints(text);
    b.text(Prim::TitleFieldLabel, text, 0.65, {xa + 0.5, yc}, -1);
    // 0.39 is 0.6 x 0.65, the width fitted counts per code point at the label's size; 0.7 is the
    // gap before the value.
    return xa + 0.5 + 0.39 * n + 0.7;
}

void registerField(Builder& b, int field, const std::string& whole, bool cut, double xa, double xb, double ya,
                   double yb)
{
    b.picture.titleTexts[static_cast<std::size_t>(field)] = whole;
    b.picture.titleCut[static_cast<std::size_t>(field)] = cut;
    Picture::Hit hit;
    hit.field = field;
    // The inset keeps the boxes of adjoining cells 0.2 apart, so a point on a shared rule belongs
    // to neither.
    hit.box = {xa + 0.1, ya + 0.1, xb - 0.1, yb - 0.1};
    b.picture.hits.push_back(std::move(hit));
}

void addCell(Builder& b, const Cell& cell)
{
    const double yc = (cell.ya + cell.yb) / 2.0;
    const double xv = addLabel(b, cell.xa, cell.xb, yc, *cell.label);
    bool cut = false;
    const std::string text = fitted(*cell.value, cell.size, cell.xb - 0.5 - xv, cut);
    if (!text.empty())
        b.text(Prim::TitleFieldValue, text, cell.size, {xv, yc}, -1);
    // An empty value is registered too, so its cell still has a hit box.
    if (cell.field >= 0)
        registerField(b, cell.field, *cell.value, cut, cell.xa, cell.xb, cell.ya, cell.yb);
}

bool isSpace(const std::string& c) { return c == " "; }

// The description gets two lines, broken at spaces where it can be.
void addDescription(Builder& b, double left, double right, double top, const std::string& label,
                    const std::string& value)
{
    const double y1 = top + 4.088;
    const double y2 = top + 5.38;
    const double xv = addLabel(b, left, right, y1, label);
    const int n = static_cast<int>(std::floor((right - 0.5 - xv) / 0.6 + 1e-9));
    // At least 1, so that each pass takes a character even when the label leaves no room; n itself
    // stays unclamped for the trimming below.
    const std::size_t budget = static_cast<std::size_t>(n < 2 ? 1 : n);

    const std::vector<std::string> chars = characters(value);
    const std::size_t size = chars.size();
    std::vector<std::vector<std::string>> lines;
    std::size_t pos = 0;
    while (lines.size() < 2) {
        while (pos < size && isSpace(chars[pos])) ++pos;
        if (pos >= size)
            break;
        const std::size_t start = pos;
        const std::size_t candidate = start + budget;
        std::size_t end = size;
        if (candidate < size) {
            // The search starts at the first character that does not fit, so a word filling the
            // line exactly stays whole: with a budget of 5, "hello world" breaks into "hello" and
            // "world". Without a space the line is cut at the budget.
            end = candidate;
            for (std::size_t i = candidate; i >= start + 1; --i)
                if (isSpace(chars[i])) {
                    end = i;
                    break;
                }
        }
        lines.emplace_back(chars.begin() + static_cast<std::ptrdiff_t>(start),
                           chars.begin() + static_cast<std::ptrdiff_t>(end));
        pos = end;
    }
    // Spaces left over after the second line do not count as cut text.
    bool cut = false;
    for (std::size_t i = pos; i < size; ++i)
        if (!isSpace(chars[i]))
            cut = true;
    if (cut && !lines.empty()) {
        // Trimming to n - 1 characters makes room for the ellipsis; a line already shorter, broken
        // at a space, loses nothing.
        std::vector<std::string>& last = lines.back();
        while (!last.empty() && static_cast<int>(last.size()) >= n) last.pop_back();
        last.emplace_back(kEllipsis);
    }

    const double ys[2] = {y1, y2};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = joined(lines[i], 0, lines[i].size());
        if (!text.empty())
            b.text(Prim::TitleFieldValue, text, 1.0, {xv, ys[i]}, -1);
    }
    // Both lines share one hit box, the whole band between the rules.
    registerField(b, 1, value, cut, left, right, top + 3.0, top + 6.4);
}

}  // namespace

void addTitleBlock(Builder& b, double left, double top, const TitleBlockText& texts, bool widthTest)
{
    Picture& pic = b.picture;
    const double T = top;
    const double R = left + kWidth;
    pic.titleBox = {left, top, R, top + kHeight};
    pic.titleTexts.assign(kTitleFields, std::string());
    pic.titleCut.assign(kTitleFields, false);

    // The copy lets the width test replace values, and it holds the strings the cells point to.
    TitleBlockText t = texts;
    if (widthTest) {
        const std::string wide(200, 'W');
        t.title = t.author = t.company = t.site = t.revision = wide;
        const std::string sixty(60, 'W');
        // A line holds at most 91 characters, so it never takes two of these words and the third
        // is always cut.
        t.description = sixty + " " + sixty + " " + sixty;
        t.created = t.revised = "28/12/2026";
        t.schematic = std::string(120, 'W');
    }

    b.line(Prim::TitleRule, {{left, T}, {R, T}, {R, T + kHeight}, {left, T + kHeight}, {left, T}});
    // These heights are repeated in the cells below and in addDescription; a row moved here must
    // move there too.
    for (double dy : {3.0, 6.4, 8.4, 10.4, 12.4, 14.4}) b.line(Prim::TitleRule, {{left, T + dy}, {R, T + dy}});
    b.line(Prim::TitleRule, {{left + 28, T + 6.4}, {left + 28, T + 8.4}});
    b.line(Prim::TitleRule, {{R - 16, T + 10.4}, {R - 16, T + 12.4}});
    b.line(Prim::TitleRule, {{left + 28, T + 12.4}, {left + 28, T + 14.4}});

    // Field numbers index titleTexts and titleCut; the description's 1 is set inside
    // addDescription.
    addCell(b, {left, R, T, T + 3, &t.titleLabel, &t.title, 0, 1.4});
    addDescription(b, left, R, T, t.descriptionLabel, t.description);
    addCell(b, {left, left + 28, T + 6.4, T + 8.4, &t.authorLabel, &t.author, 2, 1.0});
    addCell(b, {left + 28, R, T + 6.4, T + 8.4, &t.companyLabel, &t.company, 3, 1.0});
    addCell(b, {left, R, T + 8.4, T + 10.4, &t.siteLabel, &t.site, 4, 1.0});
    addCell(b, {left, R - 16, T + 10.4, T + 12.4, &t.schematicLabel, &t.schematic, -1, 1.0});
    addCell(b, {R - 16, R, T + 10.4, T + 12.4, &t.revisionLabel, &t.revision, 5, 1.0});
    addCell(b, {left, left + 28, T + 12.4, T + 14.4, &t.createdLabel, &t.created, 6, 1.0});
    addCell(b, {left + 28, R, T + 12.4, T + 14.4, &t.revisedLabel, &t.revised, 7, 1.0});

    bool cut = false;
    // The product line is no field, so its cut flag is dropped; 55 is the block's width less both
    // margins.
    b.text(Prim::TitleProduct, fitted(t.product, 0.7, 55.0, cut), 0.7, {R - 0.5, T + 15.2}, 1);
}

}  // namespace picture_detail

}  // namespace qrn
