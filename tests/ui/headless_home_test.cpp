#include "headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::filesystem::path homeOf(pid_t process)
{
    return std::filesystem::temp_directory_path() / ("qrn-ui-home-" + std::to_string(process));
}

// A death test in the threadsafe style (as the real-time tests use) starts the program again and
// ends it inside the test, where no environment tears down: the child must work in the home of
// the program that started it and make none of its own, or a folder is left in the temporary
// folder at every run.
TEST(HeadlessHome, ADeathTestsChildWorksInTheHomeOfTheProgramThatStartedIt)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const char* home = std::getenv("HOME");
            const bool parents = home != nullptr && std::filesystem::path(home) == homeOf(::getppid());
            const bool ownMade = std::filesystem::exists(homeOf(::getpid()));
            std::_Exit(!parents ? 1 : ownMade ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    // The program itself works in its own home, which its environment removes as it ends.
    EXPECT_EQ(qrn_test::testHome(), homeOf(::getpid()));
    EXPECT_TRUE(std::filesystem::is_directory(qrn_test::testHome()));
}

}  // namespace
