/*
 * Checks the one-line trace format. A line holds the seconds with six decimals, then a channel tag
 * (cmd or lis), then the report kind, then each byte as an upper-case hex pair led by a space.
 */
#include "device/trace.h"

#include <gtest/gtest.h>

#include "device/commands.h"

namespace vantor {
namespace {

TEST(TraceTest, LineFormat) {
  const FeatureReport info = MakeFeatureReport(0x80);
  EXPECT_EQ(FormatTraceLine(1.5, TraceKind::kSetFeature, info),
            "1.500000 cmd SET_FEATURE 00 80 00 00 00 00 00 00 7F");
  const ListenerReport ack = {4, 4, 0, 0xAB};
  EXPECT_EQ(FormatTraceLine(0.0000019, TraceKind::kInput, ack), "0.000002 lis INPUT 04 04 00 AB");
  BlockReport block{};
  block[64] = 0xFF;
  const std::string line = FormatTraceLine(12, TraceKind::kRead, block);
  EXPECT_EQ(line.substr(0, 24), "12.000000 cmd READ 00 00");
  // Each of the 65 block bytes adds three characters, a space and two hex digits, so the last
  // byte, 0xFF, closes the line.
  EXPECT_EQ(line.size(), std::string("12.000000 cmd READ").size() + 65 * 3);
  EXPECT_EQ(line.substr(line.size() - 3), " FF");
  // An empty span adds nothing after the kind name, not even a space.
  EXPECT_EQ(FormatTraceLine(0, TraceKind::kGetFeature, {}), "0.000000 cmd GET_FEATURE");
  EXPECT_EQ(FormatTraceLine(0, TraceKind::kWrite, {}), "0.000000 cmd WRITE");
}

}  // namespace
}  // namespace vantor
