#pragma once

// How deeply a JSON text nests, told before it is parsed. The JSON library keeps one value per
// open bracket while it parses: a few megabytes of "[" cost hundreds of megabytes of memory
// before the text is refused, whatever happens to it afterwards. Texts from outside (project
// files, host states) are checked first.

#include <string_view>

namespace qrn {

// True when some array or object of `text` lies more than `limit` levels deep (brackets inside
// strings do not count). Linear in the text's length; the text need not be valid JSON.
bool jsonNestsDeeperThan(std::string_view text, int limit);

}  // namespace qrn
