#pragma once

// The title block's texts, and their fitting: its cells have fixed widths, and a text that does not
// fit is shortened with "…" (U+2026) while the picture keeps the whole text for the field editor.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session.h"
#include "picture/picture.h"

namespace qrn {

// The title block's texts as the picture prints them: the block's fields, its two ISO dates written
// by `date` in the interface language's way and the labels that `text` gives for their keys
// ("titleblock.title", ...) in that language. The circuit's name and the product are the caller's.
// The schematic view and the dossier both take theirs from here.
TitleBlockText titleBlockText(const TitleBlock& block, const std::function<std::string(std::string_view key)>& text,
                              const std::function<std::string(const std::string& iso)>& date);

// The code points of a UTF-8 text, one string each. A sequence cut short by the end of the text
// keeps what is left.
std::vector<std::string> characters(std::string_view text);

// The longest form of the text that fits `width` at text height `size` (0.6 x size per code point):
// the text itself, or its first budget - 1 code points and "…" with `cut` set.
std::string fitted(std::string_view text, double size, double width, bool& cut);

}  // namespace qrn
