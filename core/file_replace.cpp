#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <optional>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace qrn {

namespace {

// Writes every byte, going on after a short write or a signal; false at the first error (ENOSPC,
// EFBIG, EDQUOT, EIO).
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A name no other writer in this process or another picks at the same moment: hidden, beside the
// target, with the process id and a count. O_EXCL refuses a name that exists all the same.
std::string temporaryName(const std::string& path, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt) + ".tmp";
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A target that is a symbolic link (a settings file kept with the user's other dotfiles) is
// replaced where the link points: a file moved over the link itself would cut it and leave the
// linked file behind with the old content. Each link on the way is followed only where the
// kernel's rule would follow it: nothing when one is not. A link to nothing, or a chain too long to
// follow, is replaced as it is.
std::optional<std::string> linkedTarget(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0)
            return hops == 0 ? at : path;
        if (!S_ISLNK(link.st_mode))
            return at;
        const std::string folder = folderOf(at);
        struct stat place {};
        if (::stat(folder.c_str(), &place) != 0 ||
            !mayFollowLink({unsigned(link.st_uid), unsigned(place.st_uid), unsigned(place.st_mode)}, ::geteuid()))
            return std::nullopt;
        std::string target(std::size_t(PATH_MAX), '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return path;
        target.resize(std::size_t(length));
        at = target.front() == '/' ? target : folder + "/" + target;
    }
    return path;
}

}  // namespace

bool mayFollowLink(const LinkPlace& place, unsigned writer)
{
    const bool stickyAndOpenToAll = (place.folderMode & S_ISVTX) != 0 && (place.folderMode & S_IWOTH) != 0;
    return !stickyAndOpenToAll || place.linkOwner == writer || place.linkOwner == place.folderOwner;
}

ReplaceResult replaceFileWhole(const std::string& asked, std::string_view bytes)
{
    const std::optional<std::string> linked = linkedTarget(asked);
    if (!linked)
        return ReplaceResult::readOnly;
    const std::string& path = *linked;
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // The mode bits decide as well as access(), so that a read-only file is refused even to a user
    // (root) whom access() lets through.
    if (exists && (::access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
        return ReplaceResult::readOnly;

    // Every allocation before the file is replaced: one failing afterwards would report a file
    // written as not written.
    const std::string folder = folderOf(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporaryName(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return ReplaceResult::notWritten;
    }
    if (fd < 0)
        return ReplaceResult::notWritten;

    bool ok = writeAll(fd, bytes);
    // A file system may report a full disk only when the data goes out: at fsync or at close.
    ok = ok && ::fsync(fd) == 0;
    ok = ok && (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return ReplaceResult::notWritten;
    }
    // The move itself is on disk once the folder is; a folder that cannot be synced changes nothing
    // for the file, which is whole either way.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::written;
}

}  // namespace qrn
