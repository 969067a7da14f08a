/*
 * Moves the caller's content and files into one DossierInput and asks the language for its texts;
 * both of the language's functions must be set, since calling an empty std::function throws.
 */
#include "dossier/dossier_assembly.h"

#include <utility>

#include "core/version.h"
#include "picture/title_block.h"
#include "texts/dossier_texts.h"

namespace qrn {

DossierInput dossierInput(DossierContent content, const DossierLanguage& language, DossierFiles files)
{
    DossierInput in;
    // Has to run before titleBlock is moved out below.
    in.titleText = titleBlockText(content.titleBlock, language.text, language.date);
    in.schematic = std::move(content.schematic);
    in.setup = std::move(content.setup);
    in.titleBlock = std::move(content.titleBlock);
    in.storedSettings = std::move(content.storedSettings);
    in.gainDb = content.gainDb;
    in.scaleDb = content.scaleDb;
    in.series = content.series;
    for (const auto& entry : dossierFrenchText()) in.texts[entry.first] = language.text(entry.first);
    // The value texts are ASCII: a mark outside ASCII falls back to the comma, as on the screen.
    const std::string mark = language.text("number.decimal");
    // Only the first byte counts: "." (46) is kept, while an empty mark gives 0 and a UTF-8 lead
    // byte such as 217 is above 127, and both end as the comma.
    const auto first = mark.empty() ? 0u : static_cast<unsigned char>(mark[0]);
    in.decimal = first > 0 && first < 128 ? static_cast<char>(first) : ',';
    in.product = kProductText;
    in.logoSvg = std::move(files.logoSvg);
    in.fontData = std::move(files.fonts);
    return in;
}

}  // namespace qrn
