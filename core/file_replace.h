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
// path is UTF-8; a symbolic link is followed, and the file it points to replaced, as long as the
// kernel's own rule for links would follow it (mayFollowLink): a link it would not follow is
// refused as a read-only target, so that a link planted in /tmp by another user cannot make an
// export replace a file of the user's elsewhere. The settings, the projects and the dossier all go
// through here.
ReplaceResult replaceFileWhole(const std::string& path, std::string_view bytes);

// Where a link lies and who owns it.
struct LinkPlace {
    unsigned linkOwner = 0;    // the link's own owner (lstat)
    unsigned folderOwner = 0;  // the owner of the folder holding it
    unsigned folderMode = 0;   // that folder's mode bits
};

// The kernel's rule for following links (fs.protected_symlinks): in a folder that everyone may
// write and that has the sticky bit (as /tmp), a link is followed only by its owner, or when it
// belongs to the folder's owner; elsewhere every link is followed. The rule holds for every user,
// root included.
bool mayFollowLink(const LinkPlace& place, unsigned writer);

}  // namespace qrn
