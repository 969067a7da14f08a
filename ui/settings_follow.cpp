#include "ui/settings_follow.h"

#include "ui/prefs.h"

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

namespace ui {

FileStamp stampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.identity = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
#if defined(__APPLE__)
    const auto& modified = info.st_mtimespec;
#else
    const auto& modified = info.st_mtim;
#endif
    stamp.modifiedNs = static_cast<std::int64_t>(modified.tv_sec) * 1'000'000'000 + modified.tv_nsec;
    return stamp;
}

bool readAgain(const std::optional<FileStamp>& seen, const FileStamp& now)
{
    return now.exists && (!seen || !(*seen == now));
}

bool followedWhileOpen(const qrn::SettingField& field)
{
    return field.group != qrn::MergeGroup::windowSize && field.kind != qrn::SettingKind::text;
}

bool Followed::has(std::string_view key) const
{
    return std::find(changed.begin(), changed.end(), key) != changed.end();
}

Followed followSettings(const qrn::Settings& onFile, const qrn::Settings& base, const qrn::Settings& mine)
{
    const auto fields = qrn::settingFields();
    // A group moves as one: the three views and the schematic's share come from one copy, or the
    // views of two could hide all three.
    const auto changedHere = [&](const qrn::SettingField& f) {
        for (const auto& other : fields)
            if ((&other == &f || (f.group != qrn::MergeGroup::alone && other.group == f.group)) &&
                !qrn::sameSetting(other, mine, base))
                return true;
        return false;
    };
    Followed out{mine, base, {}};
    for (const auto& f : fields) {
        if (!followedWhileOpen(f))
            continue;
        const bool keepMine = changedHere(f);
        std::visit(
            [&](auto member) {
                out.base.*member = onFile.*member;
                if (!keepMine)
                    out.mine.*member = onFile.*member;
            },
            f.member);
        if (!qrn::sameSetting(f, out.mine, mine))
            out.changed.emplace_back(f.key);
    }
    return out;
}

std::optional<qrn::Settings> SettingsFileWatch::changedSettings(const std::string& path)
{
    // The stamp before the bytes: a write between the two is seen at the next look.
    const auto now = stampOf(path);
    if (!readAgain(seen, now))
        return std::nullopt;
    seen = now;
    if (now.size > kMaxSettingsFileSize)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // What the stamp said, and one byte more to find a file that grew since: that one is read
    // again at the next look, its stamp having moved.
    std::string bytes(static_cast<std::size_t>(now.size) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > static_cast<std::size_t>(now.size))
        return std::nullopt;
    bytes.resize(got);
    return qrn::readSettings(bytes);
}

}  // namespace ui
