// One log entry is one line of the log, whatever the data in it: a crafted link or scene text
// cannot end the line or forge the next one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/services/recording_services.h"
#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

TEST(LogLine, ControlCharactersFromDataAreEscapedInTheSinkAndRefusedLinks) {
  test::TempDir dir{"vellicor-log-line"};
  const std::string file = (dir.path() / "log.txt").string();
  {
    Engine engine{EngineConfig{}};
    ASSERT_TRUE(engine.logRecord().openSinkFile(file, LogLevel::Info));
    std::vector<std::string> heard;
    engine.logRecord().listener = [&](std::string_view line, LogLevel) {
      heard.emplace_back(line);
    };
    log("scene text\nforged: line\r\tend");
    engine.linksService().openWebPage("javascript:x\n[warning] forged \"quote\"");
    engine.logRecord().listener = nullptr;
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1],
              "links: refused to open \"javascript:x\\x0a[warning] forged \\\"quote\\\"\" (only "
              "http, https and store addresses)");
  }
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text,
            "scene text\\x0aforged: line\\x0d\tend\n"
            "[warning] links: refused to open \"javascript:x\\x0a[warning] forged \\\"quote\\\"\" "
            "(only http, https and store addresses)\n");
}

}  // namespace
}  // namespace vel
