// The dossier's opener tells a failure from a success: an opener that cannot start, that exits
// with an error or that cannot find the file reports the file once; one that succeeds, or that
// fails only after the viewer had long been shown, reports nothing.

#include "plugin/document_opener.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct OpenerCase {
    const char* what;
    juce::StringArray command;  // the file's path comes last
    bool fileExists;
    int watchMs;
    bool failure;
};

TEST(DocumentOpener, ReportsOnlyAFailureOfTheOpenerWithinItsWatch)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile temporary(".pdf");
    const auto written = temporary.getFile();
    ASSERT_TRUE(written.replaceWithText("%PDF-"));
    const auto missing = written.getSiblingFile("absent.pdf");

    const juce::StringArray fileMustExist{"sh", "-c", "test -f \"$0\""};
    const OpenerCase cases[] = {
        {"an opener that succeeds", {"true"}, true, 5000, false},
        {"an opener that fails", {"false"}, true, 5000, true},
        {"no such opener", {"/nonexistent/quarnel-opener"}, true, 5000, true},
        {"the path handed over, the file there", fileMustExist, true, 5000, false},
        {"the path handed over, no file", fileMustExist, false, 5000, true},
        {"a failure long after the viewer showed", {"sh", "-c", "sleep 0.6; exit 4"}, true, 100, false},
        {"a failure while still watched", {"sh", "-c", "sleep 0.3; exit 4"}, true, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plugin::DocumentOpener opener(c.command, c.watchMs);
        std::vector<juce::File> reported;
        opener.onFailed = [&](const juce::File& file) { reported.push_back(file); };
        const auto file = c.fileExists ? written : missing;
        opener.open(file);
        for (int i = 0; i < 500 && opener.watching(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opener.poll();
        }
        EXPECT_FALSE(opener.watching()) << "the opener is still running or was left unreaped";
        if (c.failure) {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0], file);
        } else {
            EXPECT_TRUE(reported.empty());
        }
    }
}

}  // namespace
