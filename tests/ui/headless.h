#pragma once

// Every interface test runs headless against a home folder of its own: the text service finds its
// languages folder and the settings their file under HOME, so HOME is pointed at a fresh temporary
// folder before anything reads it, and JUCE's message manager is initialised for the whole run.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace qrn_test {

// The folder is only named here (listing the tests must leave nothing behind); the environment
// creates it before the first test and removes it after the last.
//
// A death test in the threadsafe style runs the program again, and the child ends inside the test,
// before any environment tears down: a home of its own would stay behind in the temporary folder.
// So a program started by a test program takes the home it inherits (the variable
// QRN_TEST_HOME_OWNER names the process that made it) and leaves its removal to that process.
struct TestHome {
    std::filesystem::path path;
    bool owned = true;
};

inline const TestHome& testHomeRecord()
{
    static const TestHome home = [] {
        TestHome out;
        const char* owner = std::getenv("QRN_TEST_HOME_OWNER");
        const char* inherited = std::getenv("HOME");
        if (owner != nullptr && inherited != nullptr && *inherited != '\0' &&
            std::string(owner) == std::to_string(::getppid())) {
            out.path = inherited;
            out.owned = false;
        } else {
            out.path = std::filesystem::temp_directory_path() / ("qrn-ui-home-" + std::to_string(::getpid()));
            ::setenv("HOME", out.path.c_str(), 1);
            ::setenv("QRN_TEST_HOME_OWNER", std::to_string(::getpid()).c_str(), 1);
        }
#ifndef QRN_TEST_ON_DISPLAY
        // Headless even when run from a desktop session: the window's size follows the screen.
        ::unsetenv("DISPLAY");
#endif
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        return out;
    }();
    return home;
}

inline const std::filesystem::path& testHome() { return testHomeRecord().path; }

class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(testHome());
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        juce.reset();
        if (!testHomeRecord().owned)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(testHome(), ignored);
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// Set HOME during static initialisation, before any test (or JUCE) can look at it.
inline const bool kHeadless = [] {
    testHome();
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
    return true;
}();

}  // namespace qrn_test
