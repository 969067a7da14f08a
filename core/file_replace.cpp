#include "core/file_replace.h"

#if defined(_WIN32)
#include <filesystem>
#include <fstream>
#include <system_error>
#else
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qrn {

#if !defined(_WIN32)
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

}  // namespace

ReplaceResult replaceFileWhole(const std::string& path, std::string_view bytes)
{
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // The mode bits decide as well as access(), so that a read-only file is refused even to a user
    // (root) whom access() lets through.
    if (exists && (::access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
        return ReplaceResult::readOnly;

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
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::written;
}

#else

ReplaceResult replaceFileWhole(const std::string& path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    const fs::path target = fs::u8path(path);
    std::error_code error;
    const auto status = fs::status(target, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status))
        return ReplaceResult::notWritten;
    if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return ReplaceResult::readOnly;
    fs::path temporary = target;
    temporary += fs::u8path(".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        const bool ok = out.good();
        out.close();
        if (!ok || out.fail() || fs::file_size(temporary, error) != bytes.size() || error) {
            fs::remove(temporary, error);
            return ReplaceResult::notWritten;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return ReplaceResult::notWritten;
    }
    return ReplaceResult::written;
}

#endif

}  // namespace qrn
