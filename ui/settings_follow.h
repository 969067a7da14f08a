#pragma once

// One settings file for every editor of the user, whatever library or process shows it: an LV2
// and a VST3 in one host are two libraries with a copy of the settings each, and the Standalone is
// another process. An open editor looks at the file's stamp on its slow watch and reads the file
// only when the stamp moved; what it then takes is decided here, over plain records.

#include "texts/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// What the file system tells of a file without reading it. A whole replacement (the way every
// editor writes the file) makes a new file: its identity changes even where the size and the
// clock's step do not.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (exists false where there is none or it cannot be looked at).
FileStamp stampOf(const std::string& path);

// Whether the file is read again: a stamp not seen before (`seen` empty: nothing read yet) of a
// file that exists. A file gone is no news: the editor keeps what it shows rather than defaults.
bool readAgain(const std::optional<FileStamp>& seen, const FileStamp& now);

// Whether an open editor takes a field another editor wrote: everything the user chose for the
// interface, but not the window's size (each window keeps its own) nor the texts typed in the
// preferences (an editor may have them half typed in its panel).
bool followedWhileOpen(const qrn::SettingField& field);

// What an editor holds after reading the file: `mine` its copy, `base` the copy as it last read or
// wrote the file (what its next save merges against, qrn::mergedSettings).
struct Followed {
    qrn::Settings mine;
    qrn::Settings base;
    // The keys whose value in `mine` changed, in the table's order.
    std::vector<std::string_view> changed;

    bool has(std::string_view key) const;
};

// For every followed merge group: where the editor holds no change of its own since its base, its
// copy takes the file's; where it does (not yet written), it keeps it, and its next save writes it
// over the file. Either way the base becomes the file's, so that a save writes back only what this
// editor changed, never an older value the file no longer holds. Fields not followed keep both.
Followed followSettings(const qrn::Settings& onFile, const qrn::Settings& base, const qrn::Settings& mine);

// The settings file as one editor watches it: its stamp as last read.
class SettingsFileWatch {
public:
    // The file's settings when it changed since the last call (at the first call, whatever it holds
    // now); nothing when it did not, or is gone. Costs one look at the file's stamp otherwise.
    std::optional<qrn::Settings> changedSettings(const std::string& path);

private:
    std::optional<FileStamp> seen;
};

}  // namespace ui
