#pragma once

#include <string>
#include <string_view>

namespace qrn {

enum class ReplaceResult {
    written,
    readOnly,    // the target exists and is not to be written (its mode or the user's rights)
    notWritten,  // the temporary file could not be made, written whole, flushed or moved
};

// Replaces a file's content whole: the bytes go to a temporary file beside the target, and only
// once every byte is written and on disk does it move over the target, so that a failed write (a
// full disk, a quota, a file-size limit) leaves the previous file as it was. A target that exists
// and is read-only is refused rather than replaced (moving a file over it needs only the folder's
// permission); a replaced file keeps its mode, a new one gets the usual mode for new files. The
// path is UTF-8; a symbolic link is followed, and the file it points to replaced. The settings,
// the projects and the dossier all go through here.
ReplaceResult replaceFileWhole(const std::string& path, std::string_view bytes);

}  // namespace qrn
