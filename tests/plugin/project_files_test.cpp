// Saving the live memory as a project file: the file's bytes, the folders it creates, the failures
// and their message, a failed write that must leave the previous file whole, the file remembered
// per circuit and memory, and the default folder.

#include "tests/plugin/processor_fixture.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "session/project_json.h"

namespace {

using qrn_test::kitProcessor;
using qrn_test::setParameter;

const juce::File& scratch()
{
    static const juce::File folder = juce::File(qrn_test::testHome().string()).getChildFile("projets");
    return folder;
}

std::string bytesOf(const juce::File& file)
{
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProjectFiles, SavedFileIsTheProjectTextWithCrLfIntoFoldersMadeForIt)
{
    auto p = kitProcessor();
    setParameter(*p, "knob1", 0.3f);
    p->addStoredSetting("Voix");
    p->setTitleField(0, "Pupitre « été »");
    const juce::File file = scratch().getChildFile("neuf/sous-dossier/essai.quarnel");
    ASSERT_FALSE(file.getParentDirectory().exists());

    std::string error;
    ASSERT_TRUE(p->saveProject(file, error)) << error;
    EXPECT_TRUE(error.empty());
    const std::string bytes = bytesOf(file);

    const std::string expected = qrn::withCrLf(
        qrn::projectToJson(*p->currentDescription(), p->captureMontage(), p->titleBlock(), "Quarnel 1.0 (5.9.7)"));
    EXPECT_EQ(bytes, expected);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_NE(bytes.find("\"producer\": \"Quarnel 1.0 (5.9.7)\""), std::string::npos);

    // The file opens again as the same memory and title block.
    qrn::Montage montage;
    qrn::TitleBlock block;
    ASSERT_TRUE(qrn::projectFromJson(*p->currentDescription(), bytes, montage, block, error)) << error;
    EXPECT_EQ(montage, p->captureMontage());
    EXPECT_EQ(block, p->titleBlock());

    // Nothing but the file is left beside it (the temporary file was moved over it).
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(
                  juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ(p->currentProjectFile(), file);
}

TEST(ProjectFiles, PathThatCannotBeWrittenFailsWithItsMessageAndRemembersNothing)
{
    auto p = kitProcessor();
    const juce::File blocker = scratch().getChildFile("un-fichier");
    ASSERT_TRUE(scratch().createDirectory().wasOk());
    ASSERT_TRUE(blocker.replaceWithText("pas un dossier"));
    const juce::File folder = scratch().getChildFile("un-dossier");
    ASSERT_TRUE(folder.createDirectory().wasOk());

    const juce::File cases[] = {
        blocker.getChildFile("projet.quarnel"),           // its parent is a file
        blocker.getChildFile("plus/bas/projet.quarnel"),  // a folder above it is a file
        folder,                                           // a folder, not a file
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.getFullPathName());
        std::string error = "inchangé";
        EXPECT_FALSE(p->saveProject(file, error));
        EXPECT_EQ(error, "Le projet n'a pas pu être écrit : " + file.getFullPathName().toStdString());
        EXPECT_EQ(p->currentProjectFile(), juce::File());
    }
    EXPECT_EQ(bytesOf(blocker), "pas un dossier");
    EXPECT_TRUE(folder.isDirectory());
}

// The disk fills up half-way through the writing: the previous project must still be there,
// whole, and no temporary file left behind. The size limit of this process stands in for a full
// disk (writes beyond it fail with EFBIG; the signal that would end the process is ignored).
TEST(ProjectFiles, FailedWriteLeavesThePreviousFileIntact)
{
    auto p = kitProcessor();
    const juce::File file = scratch().getChildFile("plein/projet.quarnel");
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithText("ancien projet"));
    std::string error;

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 512;  // a project of the kit is several kilobytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = p->saveProject(file, error);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "Le projet n'a pas pu être écrit : " + file.getFullPathName().toStdString());
    EXPECT_EQ(bytesOf(file), "ancien projet");
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ(p->currentProjectFile(), juce::File());

    // Without the limit the same save replaces it.
    ASSERT_TRUE(p->saveProject(file, error)) << error;
    EXPECT_NE(bytesOf(file).find("quarnel-project"), std::string::npos);
}

// Replacing goes through a temporary file moved over the target, which the folder's permission
// alone allows: a read-only project must be refused, not replaced, and a replaced one must keep
// its mode instead of taking the default one.
TEST(ProjectFiles, ReadOnlyFileIsRefusedAndAReplacedFileKeepsItsMode)
{
    auto p = kitProcessor();
    const juce::File folder = scratch().getChildFile("modes");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto modeOf = [](const juce::File& f) {
        struct stat st {};
        return ::stat(f.getFullPathName().toRawUTF8(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    const juce::File readOnly = folder.getChildFile("lecture-seule.quarnel");
    ASSERT_TRUE(readOnly.replaceWithText("ancien projet"));
    ASSERT_EQ(::chmod(readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    std::string error;
    EXPECT_FALSE(p->saveProject(readOnly, error));
    EXPECT_EQ(error, "Le projet n'a pas pu être écrit : " + readOnly.getFullPathName().toStdString());
    EXPECT_EQ(bytesOf(readOnly), "ancien projet");
    EXPECT_EQ(modeOf(readOnly), 0444);
    EXPECT_EQ(p->currentProjectFile(), juce::File());

    for (const int mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        const juce::File file = folder.getChildFile("mode-" + juce::String(mode) + ".quarnel");
        ASSERT_TRUE(file.replaceWithText("ancien projet"));
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), mode_t(mode)), 0);
        ASSERT_TRUE(p->saveProject(file, error)) << error;
        EXPECT_NE(bytesOf(file).find("quarnel-project"), std::string::npos);
        EXPECT_EQ(modeOf(file), mode);
    }
}

// Opening reads the whole file: one larger than any project is refused with its message without
// being read (the file here is sparse: it takes no room on the disk).
TEST(ProjectFiles, OpeningReadsAProjectWholeButNoFileLargerThanAProjectCanBe)
{
    auto p = kitProcessor();
    const juce::File saved = scratch().getChildFile("lecture/projet.quarnel");
    std::string error, text;
    ASSERT_TRUE(p->saveProject(saved, error)) << error;
    ASSERT_TRUE(plugin::readProjectText(saved, text, error)) << error;
    EXPECT_EQ(text, bytesOf(saved));

    const juce::File huge = saved.getSiblingFile("enorme.quarnel");
    ASSERT_TRUE(huge.replaceWithText("{"));
    ASSERT_EQ(::truncate(huge.getFullPathName().toRawUTF8(), off_t(qrn::kMaxProjectBytes + 1)), 0);
    text = "inchangé";
    EXPECT_FALSE(plugin::readProjectText(huge, text, error));
    EXPECT_EQ(error, "Ce fichier est trop gros pour être un projet de Quarnel.");
    EXPECT_TRUE(text.empty());
}

TEST(ProjectFiles, FileIsRememberedPerCircuitAndMemory)
{
    auto p = kitProcessor();
    const juce::File fileA = scratch().getChildFile("memoires/a.quarnel");
    std::string error;
    EXPECT_EQ(p->currentProjectFile(), juce::File()) << "none before a save";
    ASSERT_TRUE(p->saveProject(fileA, error)) << error;
    EXPECT_EQ(p->currentProjectFile(), fileA);

    p->selectMemory(1);
    EXPECT_EQ(p->currentProjectFile(), juce::File());
    p->selectSchematic("briquecloche");
    EXPECT_EQ(p->currentProjectFile(), juce::File()) << "another circuit";
    p->selectSchematic("quarnelkit");
    p->selectMemory(0);
    EXPECT_EQ(p->currentProjectFile(), fileA);
}

TEST(ProjectFiles, DefaultFolderIsOrvellQuarnelInTheDocumentsFolderAndIsNotMadeByAsking)
{
    const juce::File folder = QuarnelProcessor::defaultProjectFolder();
    EXPECT_EQ(folder, juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                          .getChildFile("Orvell")
                          .getChildFile("Quarnel"));
    EXPECT_TRUE(folder.isAChildOf(juce::File(qrn_test::testHome().string())));
    EXPECT_FALSE(folder.exists());

    auto p = kitProcessor();
    std::string error;
    ASSERT_TRUE(p->saveProject(folder.getChildFile("Kit.quarnel"), error)) << error;
    EXPECT_TRUE(folder.getChildFile("Kit.quarnel").existsAsFile());
}

}  // namespace
