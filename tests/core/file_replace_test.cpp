// Replacing a file whole: what a failed write, a read-only target or a target's mode do to the
// file that was there.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

#include "core/file_replace.h"
#include "tests/full_disk.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

unsigned modeOf(const fs::path& p)
{
    struct stat s {};
    return ::stat(p.c_str(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

// Only the target may be left in its folder (and the full disk's filler): a temporary file that
// stays behind fills the disk a little more at every failed save.
std::vector<std::string> othersIn(const fs::path& folder, const fs::path& target)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != target && entry.path().filename() != ".filler")
            out.push_back(entry.path().filename().string());
    return out;
}

// Lowers the largest file this process may write to a few bytes while it lives: writes beyond it
// fail with EFBIG, as on a disk that is full, on any machine and without root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

class FileReplace : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("qrn-file-replace-" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        ::umount2(folder.c_str(), MNT_DETACH);
        fs::remove_all(folder);
    }
};

TEST_F(FileReplace, AFailedOrRefusedWriteKeepsTheOldFileAndAWrittenOneItsMode)
{
    const std::string oldText = "{\n  \"format\": 1,\n  \"author\": \"Ada\"\n}\n";
    const std::string newText = std::string(2000, 'x') + "\n";
    struct Case {
        const char* name;
        const char* existing;  // nullptr: no file before
        unsigned mode;         // the target's mode before, when there is one
        std::function<void(const fs::path& target)> prepare;
        bool fullDisk;
        bool sizeLimit;
        qrn::ReplaceResult expected;
        unsigned expectedMode;  // 0: not checked
    };
    const Case cases[] = {
        {"a full disk", "old", 0644, {}, true, false, qrn::ReplaceResult::notWritten, 0644},
        {"a file-size limit below the new text", "old", 0644, {}, false, true, qrn::ReplaceResult::notWritten, 0644},
        {"a read-only target", "old", 0444, {}, false, false, qrn::ReplaceResult::readOnly, 0444},
        {"a target readable by its owner only keeps that mode",
         "old",
         0600,
         {},
         false,
         false,
         qrn::ReplaceResult::written,
         0600},
        {"a target open to the group keeps that mode",
         "old",
         0664,
         {},
         false,
         false,
         qrn::ReplaceResult::written,
         0664},
        {"a new file", nullptr, 0, {}, false, false, qrn::ReplaceResult::written, 0},
        {"a folder where the file should be", nullptr, 0, [](const fs::path& t) { fs::create_directory(t); }, false,
         false, qrn::ReplaceResult::notWritten, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::umount2(folder.c_str(), MNT_DETACH);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::unique_ptr<qrn_test::FullDisk> disk;
        if (c.fullDisk) {
            disk = std::make_unique<qrn_test::FullDisk>(folder);
            if (!disk->mounted()) {
                // Without root no file system can be mounted; the file-size limit holds the same
                // failure on every machine.
                std::cout << "[ note ] " << c.name << ": no tmpfs could be mounted, case left out\n";
                continue;
            }
        }
        const fs::path target = folder / "QRN.settings";
        if (c.existing != nullptr) {
            writeFile(target, oldText);
            fs::permissions(target, static_cast<fs::perms>(c.mode));
        }
        if (c.prepare)
            c.prepare(target);
        if (disk)
            disk->fill();

        qrn::ReplaceResult result;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(100);
            result = qrn::replaceFileWhole(target.string(), newText);
        }
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.expected));
        if (c.expected == qrn::ReplaceResult::written) {
            EXPECT_EQ(contentOf(target), newText);
        } else if (c.existing != nullptr) {
            EXPECT_EQ(contentOf(target), oldText) << "the old file is kept whole";
        }
        if (c.expectedMode != 0) {
            EXPECT_EQ(modeOf(target), c.expectedMode);
        }
        EXPECT_TRUE(othersIn(folder, target).empty()) << "a temporary file was left: " << othersIn(folder, target)[0];
    }
}

// A settings file kept with the user's other dotfiles is a link: the save must go through it,
// not cut it and leave the linked file with the old content.
TEST_F(FileReplace, ALinkedTargetIsReplacedWhereItPointsAndStaysALink)
{
    const fs::path linked = folder / "dotfiles" / "QRN.settings";
    const fs::path link = folder / "QRN.settings";
    fs::create_directories(linked.parent_path());
    writeFile(linked, "old");
    fs::permissions(linked, static_cast<fs::perms>(0600));
    fs::create_symlink(linked, link);

    EXPECT_EQ(static_cast<int>(qrn::replaceFileWhole(link.string(), "new")),
              static_cast<int>(qrn::ReplaceResult::written));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(linked), "new");
    EXPECT_EQ(modeOf(linked), 0600u);
    EXPECT_TRUE(othersIn(linked.parent_path(), linked).empty());
}

}  // namespace
