// The running Vantor's request lines: what goes over its socket, and what a
// malformed line gets.
#include "commands/requests.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// A key-set request with an empty third word goes out as exactly one line whose only newline is
// its last character. It parses back into an equal request, along with the data folder it named.
TEST(Requests, ARequestAndItsAnswerGoOverAndBack) {
  const EditRequest request{"key-set", {"Numpad Enter", "combo:LCtrl+Plus", ""}};
  const std::string line = RequestLine(request, "/home/ana/.config/vantor");
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  const ParsedRequest parsed = ParseRequestLine(line);
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(*parsed.request, request);
  EXPECT_EQ(parsed.data_dir, "/home/ana/.config/vantor");

  // The out text keeps its trailing newline across AnswerLine and ParseAnswerLine.
  const Answer answer{.status = 1, .out = "Burst\n", .error = "not sent"};
  const std::optional<Answer> back = ParseAnswerLine(AnswerLine(answer));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 1);
  EXPECT_EQ(back->out, "Burst\n");
  EXPECT_EQ(back->error, "not sent");
}

TEST(Requests, MalformedRequestsAreRefusedWithWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"show", "not JSON"},
      {"{\"vantor\": 2, \"data_dir\": \"/d\", \"edit\": \"key-set\", \"args\": []}", "version 2"},
      {"{\"data_dir\": \"/d\", \"edit\": \"key-set\", \"args\": []}", "not a Vantor request"},
      {"{\"vantor\": 1, \"data_dir\": \"/d\", \"edit\": \"key-set\", \"args\": [1]}", "needs data_dir, edit and args"},
      {"{\"vantor\": 1, \"edit\": \"key-set\", \"args\": []}", "needs data_dir"},
  };
  // Each malformed line yields no request and an error containing the expected words. The cases
  // cover text that is not JSON, version 2, no vantor field, a number among the args, and a
  // missing data_dir.
  for (const auto& [line, why] : cases) {
    const ParsedRequest parsed = ParseRequestLine(line);
    EXPECT_FALSE(parsed.request) << line;
    EXPECT_NE(parsed.error.find(why), std::string::npos) << line << ": " << parsed.error;
  }
  // Well-formed, but no edit it knows, or the wrong number of words.
  std::string error;
  EXPECT_FALSE(EditFor({"format-disk", {}}, {}, error));
  EXPECT_NE(error.find("unknown edit"), std::string::npos);
  EXPECT_FALSE(EditFor({"key-set", {"F1"}}, {}, error));
  // 0x3 is refused because numbers must be written as plain decimal.
  EXPECT_FALSE(EditFor({"set", {"lighting", "speed", "0x3"}}, {}, error));
  EXPECT_NE(error.find("plain decimal"), std::string::npos);
  EXPECT_FALSE(EditFor({"image", {"00ff"}}, {}, error));
  // A line that is not JSON gives no answer at all.
  EXPECT_FALSE(ParseAnswerLine("ok"));
}

}  // namespace
}  // namespace vantor
