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
inline const std::filesystem::path& testHome()
{
    static const std::filesystem::path home = [] {
        const auto path = std::filesystem::temp_directory_path() / ("qrn-ui-home-" + std::to_string(::getpid()));
        ::setenv("HOME", path.c_str(), 1);
#ifndef QRN_TEST_ON_DISPLAY
        // Headless even when run from a desktop session: the window's size follows the screen.
        ::unsetenv("DISPLAY");
#endif
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        return path;
    }();
    return home;
}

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
