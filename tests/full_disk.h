#pragma once

// A small file system filled to its last byte, for tests of what a write does when the disk is
// full: a 64 KiB tmpfs mounted over a folder (which needs root; `mounted()` says whether it
// worked), then a filler file that takes every free block. Unmounted, with what it holds, when the
// object goes.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qrn_test {

class FullDisk {
public:
    // Mounts the small file system over `folder` (created when missing) and leaves it empty: call
    // fill() once the files that must be there before the disk is full are written.
    explicit FullDisk(const std::filesystem::path& folder) : where(folder)
    {
        std::error_code error;
        std::filesystem::create_directories(where, error);
        ok = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (ok)
            ::umount2(where.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return ok; }

    // Writes a filler file until the file system refuses a single byte more.
    void fill() const
    {
        std::FILE* f = std::fopen((where / ".filler").c_str(), "wb");
        if (f == nullptr)
            return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const char block[512] = {};
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {}
        while (std::fputc(0, f) != EOF) {}
        std::fclose(f);
    }

    // Removes the filler: the disk has room again.
    void makeRoom() const
    {
        std::error_code ignored;
        std::filesystem::remove(where / ".filler", ignored);
    }

private:
    std::filesystem::path where;
    bool ok = false;
};

}  // namespace qrn_test
