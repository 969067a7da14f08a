// Replacing a file whole: what a failed write, a read-only target or a target's mode do to the
// file that was there, and which symbolic links it follows.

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

// The kernel's rule for links, as a table: only in a folder open to all with the sticky bit does
// the owner of a link matter.
TEST(LinkRule, ALinkInAStickyFolderOpenToAllIsFollowedOnlyByItsOwnerOrTheFoldersOwner)
{
    struct Case {
        const char* what;
        qrn::LinkPlace place;
        unsigned writer;
        bool follows;
    };
    const unsigned sticky = S_IFDIR | 01777, open = S_IFDIR | 0777, plain = S_IFDIR | 0755,
                   stickyGroup = S_IFDIR | 01775;
    const Case cases[] = {
        {"another user's link in /tmp", {1001, 0, sticky}, 1000, false},
        {"another user's link in /tmp, root writing", {1001, 0, sticky}, 0, false},
        {"the writer's own link in /tmp", {1000, 0, sticky}, 1000, true},
        {"the folder owner's link in /tmp", {0, 0, sticky}, 1000, true},
        {"another user's link in a folder open to all without the sticky bit", {1001, 0, open}, 1000, true},
        {"another user's link in the user's folder", {1001, 1000, plain}, 1000, true},
        {"another user's link in a sticky folder only its group may write", {1001, 0, stickyGroup}, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qrn::mayFollowLink(c.place, c.writer), c.follows);
    }
}

// The rule applied by the writer: a link in a sticky folder open to all (as /tmp) that belongs to
// another user is refused and the file it points to kept; the user's own links are followed.
// Another user's link is made by giving it away (lchown), which needs root: without, skipped.
struct LinkCase {
    const char* what;
    bool stickyFolder;
    unsigned linkOwnerOffset;    // 0: the writer's; else another user's uid above the writer's
    unsigned folderOwnerOffset;  // likewise for the folder holding the link
    bool followed;
};

TEST_F(FileReplace, LinksAreFollowedWhereTheKernelWouldFollowThem)
{
    const LinkCase cases[] = {
        {"another user's link in a sticky folder open to all", true, 4242, 0, false},
        {"the user's own link in a sticky folder open to all", true, 0, 0, true},
        {"the folder owner's link in a sticky folder open to all", true, 4242, 4242, true},
        {"another user's link in the user's folder", false, 4242, 0, true},
    };
    const unsigned writer = ::geteuid();
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = folder / ("place" + std::to_string(index));
        const fs::path home = folder / ("home" + std::to_string(index++));
        fs::create_directories(place);
        fs::create_directories(home);
        const fs::path precious = home / "precious.txt";
        writeFile(precious, "the user's own");
        const fs::path link = place / "dossier.pdf";
        fs::create_symlink(precious, link);
        ASSERT_EQ(::chmod(place.c_str(), c.stickyFolder ? 01777 : 0755), 0);
        if (::lchown(link.c_str(), writer + c.linkOwnerOffset, gid_t(-1)) != 0 ||
            ::chown(place.c_str(), writer + c.folderOwnerOffset, gid_t(-1)) != 0) {
            GTEST_SKIP() << "giving a link to another user needs root";
        }

        const auto result = qrn::replaceFileWhole(link.string(), "exported");
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.followed) {
            EXPECT_EQ(static_cast<int>(result), static_cast<int>(qrn::ReplaceResult::written));
            EXPECT_EQ(contentOf(precious), "exported");
        } else {
            EXPECT_EQ(static_cast<int>(result), static_cast<int>(qrn::ReplaceResult::readOnly));
            EXPECT_EQ(contentOf(precious), "the user's own");
            EXPECT_TRUE(othersIn(place, link).empty());
        }
    }
}

// A chain is refused when any link on it would be: the user's own link pointing at another's in
// /tmp.
TEST_F(FileReplace, AChainThroughAnotherUsersLinkInAStickyFolderIsRefused)
{
    const fs::path tmp = folder / "tmp";
    fs::create_directories(tmp);
    const fs::path precious = folder / "precious.txt";
    writeFile(precious, "the user's own");
    fs::create_symlink(precious, tmp / "planted");
    fs::create_symlink(tmp / "planted", folder / "mine");
    ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    if (::lchown((tmp / "planted").c_str(), ::geteuid() + 4242, gid_t(-1)) != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    EXPECT_EQ(static_cast<int>(qrn::replaceFileWhole((folder / "mine").string(), "exported")),
              static_cast<int>(qrn::ReplaceResult::readOnly));
    EXPECT_EQ(contentOf(precious), "the user's own");
}

}  // namespace
