// The dossier as a PDF reader sees it. Every built-in circuit in French and English, and the edge
// cases that once broke the layout (a switch left with one position, long and many snapshot names,
// characters the fonts lack, the widest scale), are written to files and read back with poppler's
// pdftotext and with mupdf: no tool may warn, no two words may overlap, no word may leave its page,
// and the words extracted from every page must be exactly the words drawn on it.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/translation.h"
#include "dossier/dossier_assembly.h"
#include "dossier/dossier_pages.h"
#include "dossier_fixture.h"
#include "sim/curve.h"
#include "texts/dossier_texts.h"
#include "texts/language_file.h"

namespace {

namespace fs = std::filesystem;

struct Word {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    std::string text;
};

struct Page {
    double width = 0.0;
    double height = 0.0;
    std::vector<Word> words;
};

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a command with its standard error in a file of its own, so that warnings are seen apart
// from the output.
ToolRun run(const std::string& command, const fs::path& errFile)
{
    ToolRun r;
    FILE* pipe = popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
    if (pipe == nullptr)
        return r;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) r.out.append(buffer.data(), n);
    r.status = pclose(pipe);
    r.err = dossier_fixture::readFile(errFile.string());
    return r;
}

bool toolPresent(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string unescape(std::string s)
{
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                            {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) s = qrn::replaceAll(std::move(s), from, to);
    return s;
}

double attribute(const std::string& tag, const std::string& name)
{
    const std::size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

// The pages and word boxes of `pdftotext -bbox-layout`.
std::vector<Page> parseBoxes(const std::string& html)
{
    std::vector<Page> pages;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        const std::size_t close = html.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string tag = html.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.push_back({attribute(tag, "width"), attribute(tag, "height"), {}});
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            const std::size_t end = html.find("</word>", close);
            pages.back().words.push_back({attribute(tag, "xMin"), attribute(tag, "yMin"), attribute(tag, "xMax"),
                                          attribute(tag, "yMax"), unescape(html.substr(close + 1, end - close - 1))});
        }
        at = close + 1;
    }
    return pages;
}

// Words as PDF readers cut them: at white space and at no-break spaces, which they take for spaces.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(qrn::replaceAll(text, "\u00A0", " "));
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The characters of a text but its spaces, sorted: mupdf splits letter-spaced words into letters,
// so its text is compared character by character.
std::vector<std::string> characters(const std::vector<std::string>& list)
{
    std::vector<std::string> out;
    for (const std::string& w : list)
        for (std::size_t i = 0; i < w.size();) {
            std::size_t n = 1;
            while (i + n < w.size() && (static_cast<unsigned char>(w[i + n]) & 0xC0) == 0x80) ++n;
            out.push_back(w.substr(i, n));
            i += n;
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<std::string>& list)
{
    std::string s;
    for (const std::string& w : list) s += (s.empty() ? "" : " | ") + w;
    return s;
}

// What the first sorted list holds more than the second, each surplus once per occurrence.
std::vector<std::string> surplus(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// The words of each page, sorted, from what the writer drew.
std::vector<std::vector<std::string>> drawnWords(const std::vector<qrn::DrawnText>& drawn, std::size_t pages)
{
    std::vector<std::vector<std::string>> out(pages);
    for (const qrn::DrawnText& line : drawn)
        for (std::string& w : words(line.text)) out.at(line.page).push_back(std::move(w));
    for (auto& page : out) std::sort(page.begin(), page.end());
    return out;
}

// ---- the documents -------------------------------------------------------------------------

// A language as the interface gives it to the dossier: English from its language file, a key it
// lacks falling back to French, as in the interface. The interface's French table needs JUCE: here
// French has the dossier's own texts and the title-block labels the picture holds as defaults.
struct Language {
    std::string code;
    std::map<std::string, std::string> strings;  // the language file's texts; none for French

    qrn::DossierLanguage dossier() const
    {
        return {[this](std::string_view key) {
                    const std::string k(key);
                    if (const auto it = strings.find(k); it != strings.end())
                        return it->second;
                    if (const auto it = frenchLabels().find(k); it != frenchLabels().end())
                        return it->second;
                    const auto& french = qrn::dossierFrenchText();
                    const auto it = french.find(k);
                    return it == french.end() ? std::string() : it->second;
                },
                // Day, month and year, whatever the language; any other text unchanged.
                [](const std::string& iso) {
                    return iso.size() != 10 ? iso : iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
                }};
    }

    static const std::map<std::string, std::string>& frenchLabels()
    {
        static const std::map<std::string, std::string> labels = [] {
            const qrn::TitleBlockText t;
            return std::map<std::string, std::string>{
                {"titleblock.title", t.titleLabel},         {"titleblock.description", t.descriptionLabel},
                {"titleblock.author", t.authorLabel},       {"titleblock.company", t.companyLabel},
                {"titleblock.site", t.siteLabel},           {"titleblock.revision", t.revisionLabel},
                {"titleblock.created", t.createdLabel},     {"titleblock.revised", t.revisedLabel},
                {"titleblock.schematic", t.schematicLabel},
            };
        }();
        return labels;
    }
};

Language french() { return {"fr", {}}; }

Language english()
{
    const auto file = qrn::readLanguageFile(
        dossier_fixture::readFile(std::string(QRN_SOURCE_DIR) + "/resources/lang/en.json"));
    EXPECT_TRUE(file.has_value());
    return {"en", file ? file->strings : std::map<std::string, std::string>()};
}

// The logo and the fonts the plug-in embeds, read from their files once for the whole program.
const qrn::DossierFiles& embeddedFiles()
{
    static const qrn::DossierFiles files{
        dossier_fixture::readFile(std::string(QRN_SOURCE_DIR) + "/resources/orvell-logo.svg"),
        dossier_fixture::fonts()};
    return files;
}

qrn::StoredSetting storedSetting(const std::string& name, double level, int position)
{
    qrn::StoredSetting s;
    s.name = name;
    s.knobs = {level, 0.5, 1.0 - level, level, 0.25, 0.75};
    s.switches = {position, 0, 2, 0, 1};
    return s;
}

// A document as the editor holds it; its input is made as the editor makes it.
struct ReadDocument {
    std::string name;
    Language language;
    qrn::DossierContent content;

    qrn::DossierInput input() const { return qrn::dossierInput(content, language.dossier(), embeddedFiles()); }
};

ReadDocument document(const std::string& file, const Language& language, const std::string& name)
{
    const auto base = dossier_fixture::builtIn(file);
    ReadDocument d{name + "-" + language.code, language, {}};
    qrn::DossierContent& c = d.content;
    c.schematic = std::make_shared<const qrn::Schematic>(
        language.code == "fr" ? *base : qrn::localizedSchematic(*base, language.code));
    c.setup = qrn::defaultSetup(*c.schematic);
    c.titleBlock.description = "Relevé du montage d'atelier, µ et Ω compris, à −3 dB près.";
    c.titleBlock.author = "Élodie Marchand";
    c.titleBlock.company = "Atelier Orvell";
    c.titleBlock.site = "orvell.example";
    c.titleBlock.revision = "B";
    c.titleBlock.created = "2026-12-12";
    c.titleBlock.revised = "2026-12-13";
    c.storedSettings = {storedSetting("Tout à fond — 100 %", 1.0, 2), storedSetting("Neutre", 0.5, 1),
                        storedSetting("Creux léger", 0.25, 3)};
    // As a default memory has it: the insertion loss made up, the graphs centred on the curves.
    c.gainDb = qrn::compensationGainDb(*c.schematic, c.setup);
    return d;
}

std::vector<ReadDocument> documents()
{
    const std::vector<std::pair<const char*, const char*>> builtIns = {
        {"quarnelkit.json", "kit"},
        {"briquecloche.json", "cloche"},
        {"briquecreux.json", "creux"},
        {"briquepassebas.json", "passebas"},
        {"briquepassehaut.json", "passehaut"},
        {"briqueplateauaigu.json", "plateauaigu"},
        {"briqueplateaugrave.json", "plateaugrave"},
    };
    std::vector<ReadDocument> out;
    for (const Language& language : {french(), english()}) {
        for (const auto& [file, name] : builtIns) out.push_back(document(file, language, name));

        // Every position of the kit's first switch but one disabled: it prints as a fixed part.
        // Every switch of the kit left with one position: each prints as a part fitted for good.
        ReadDocument single = document("quarnelkit.json", language, "kit-one-position");
        for (std::size_t slot = 0; slot < qrn::kSwitchSlots; ++slot) {
            single.content.setup.disabled[slot].assign(12, true);
            single.content.setup.disabled[slot][1] = false;
            single.content.setup.switches[slot] = 2;
        }
        out.push_back(std::move(single));

        ReadDocument longName = document("quarnelkit.json", language, "kit-long-snapshot-name");
        longName.content.storedSettings.front().name = "Réglage d'écoute pour la voix — très doux";
        out.push_back(std::move(longName));

        ReadDocument many = document("briquecloche.json", language, "cloche-40-snapshots");
        many.content.storedSettings.clear();
        for (int i = 0; i < 40; ++i)
            many.content.storedSettings.push_back(
                storedSetting("Réglage n° " + std::to_string(i + 1), 0.025 * i, 1 + i % 5));
        out.push_back(std::move(many));

        ReadDocument missing = document("briquecloche.json", language, "cloche-missing-glyphs");
        missing.content.titleBlock.title = "Cloche \u2192 test \u2713 \u2248 \u65E5\u672C";
        out.push_back(std::move(missing));

        ReadDocument wide = document("quarnelkit.json", language, "kit-widest-scale");
        wide.content.scaleDb = 24;
        wide.content.gainDb = 6.5;
        out.push_back(std::move(wide));
    }
    return out;
}

// ---- the checks ----------------------------------------------------------------------------

// The folder the documents are written to: QRN_DOSSIER_KEEP's, kept, or a temporary one removed
// however the test ends.
struct WorkDir {
    fs::path path;
    bool keep = false;

    WorkDir()
    {
        if (const char* kept = std::getenv("QRN_DOSSIER_KEEP")) {
            path = kept;
            keep = true;
        } else {
            path = fs::temp_directory_path() / ("qrn-dossier-readback-" + std::to_string(::getpid()));
        }
        fs::create_directories(path);
    }
    ~WorkDir()
    {
        std::error_code ignored;
        if (!keep)
            fs::remove_all(path, ignored);
    }
};

// Two words overlap when they share more than a sliver across and more than a fifth of the lower
// one's height down the page. A word's box is its font's whole line height, accents and descenders
// included, so the boxes of stacked lines (a schematic label's reference over its value) may cross
// by a point or so while their letters stay apart; text drawn over text shares far more.
bool overlap(const Word& a, const Word& b)
{
    const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return across > 0.5 && down > 0.2 * std::min(a.y1 - a.y0, b.y1 - b.y0);
}

TEST(DossierReadbackCases, EveryDocumentIsReadBackCleanly)
{
    // Missing readers fail the test rather than skip it: a skipped check would pass unseen.
    ASSERT_TRUE(toolPresent("pdftotext") && toolPresent("pdffonts") && toolPresent("mutool"))
        << "poppler-utils and mupdf-tools are needed: run scripts/setup.sh";
    const WorkDir work;
    const fs::path& dir = work.path;
    for (ReadDocument& doc : documents()) {
        SCOPED_TRACE(doc.name);
        const fs::path pdf = dir / (doc.name + ".pdf");
        std::vector<qrn::DrawnText> drawn;
        const qrn::DossierResult result = qrn::writeDossierDrawn(doc.input(), pdf.string(), nullptr, &drawn);
        ASSERT_TRUE(result.ok) << result.error;
        const std::size_t pageCount = result.pageTags.size();

        const ToolRun boxes = run("pdftotext -bbox-layout '" + pdf.string() + "' -", dir / (doc.name + ".err"));
        EXPECT_EQ(boxes.status, 0);
        EXPECT_EQ(boxes.err, "") << "pdftotext warns";
        const ToolRun fonts = run("pdffonts '" + pdf.string() + "' >/dev/null", dir / (doc.name + ".err"));
        EXPECT_EQ(fonts.err, "") << "pdffonts warns";
        const ToolRun mupdf = run("mutool draw -q -F txt -o - '" + pdf.string() + "'", dir / (doc.name + ".err"));
        EXPECT_EQ(mupdf.status, 0);
        // This build of mupdf says once that it lacks colour management; that is about the tool.
        EXPECT_EQ(qrn::replaceAll(mupdf.err, "warning: ICC support is not available\n", ""), "") << "mutool warns";

        const std::vector<Page> pages = parseBoxes(boxes.out);
        ASSERT_EQ(pages.size(), pageCount);
        const auto expected = drawnWords(drawn, pageCount);

        // mupdf's text, page by page (pages end in a form feed).
        std::vector<std::vector<std::string>> mupdfPages(pageCount);
        {
            std::size_t p = 0;
            std::string current;
            for (const char c : mupdf.out) {
                if (c == '\f') {
                    if (p < pageCount)
                        for (std::string& w : words(current)) mupdfPages[p].push_back(std::move(w));
                    current.clear();
                    ++p;
                } else {
                    current += c;
                }
            }
        }

        for (std::size_t p = 0; p < pageCount; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + " (" + result.pageTags[p] + ")");
            const Page& page = pages[p];
            std::vector<std::string> extracted;
            for (const Word& w : page.words) {
                extracted.push_back(w.text);
                EXPECT_TRUE(w.x0 >= 0 && w.y0 >= 0 && w.x1 <= page.width && w.y1 <= page.height)
                    << "\"" << w.text << "\" leaves the page at " << w.x0 << ", " << w.y0 << ", " << w.x1 << ", "
                    << w.y1;
            }
            for (std::size_t i = 0; i < page.words.size(); ++i)
                for (std::size_t j = i + 1; j < page.words.size(); ++j) {
                    const Word& a = page.words[i];
                    const Word& b = page.words[j];
                    EXPECT_FALSE(overlap(a, b)) << "\"" << a.text << "\" (" << a.x0 << ", " << a.y0 << ", " << a.x1
                                                << ", " << a.y1 << ") overlaps \"" << b.text << "\" (" << b.x0 << ", "
                                                << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
                }
            std::sort(extracted.begin(), extracted.end());
            EXPECT_TRUE(extracted == expected[p])
                << "poppler extracts other words than were drawn: extra [" << joined(surplus(extracted, expected[p]))
                << "], missing [" << joined(surplus(expected[p], extracted)) << "]";
            const std::vector<std::string> got = characters(mupdfPages[p]);
            const std::vector<std::string> want = characters(expected[p]);
            EXPECT_TRUE(got == want) << "mupdf extracts other characters than were drawn: extra ["
                                     << joined(surplus(got, want)) << "], missing [" << joined(surplus(want, got))
                                     << "]";
        }
    }
}

}  // namespace
