/*
 * Reads this process's own command line and checks that the call reports no error and that the
 * program comes first.
 */
#include "platform/system/Process.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessTest, TheCommandLineStartsWithTheProgram) {
  int error = -1;
  const std::vector<std::string> arguments = Platform::Process::commandLineArguments(error);
  EXPECT_EQ(error, 0);
  ASSERT_FALSE(arguments.empty());
  const std::string& program = arguments.front();
  EXPECT_NE(program.find("platform_tests"), std::string::npos) << program;
}

}  // namespace
