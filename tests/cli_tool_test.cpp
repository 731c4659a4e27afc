// tq8report as a whole, before any command runs: a word that is no command, or no command at all.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

TEST(CliTool, AMissingOrUnknownCommandIsNamedWithTheCommands) {
  const struct {
    const char* args;
    const char* problem;
  } cases[] = {
      {"bogus", "unknown command \"bogus\""},
      {"Day --date 2024-03-01", "unknown command \"Day\""},  // names are exact
      {"", "no command given"},
      {"--quiet", "no command given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const tq8::test::ToolRun r = tq8::test::RunTq8report(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    const std::string start = "tq8report: " + std::string(c.problem) + ": the commands are ";
    EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
    for (const char* command : {"day", "osa", "check"}) {
      EXPECT_NE(r.err.find(command, start.size()), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.substr(r.err.find(" (")), " (tq8report --help describes them)\n") << r.err;
  }
}

}  // namespace
