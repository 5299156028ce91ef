#include "format/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

TEST(Utf8, ConversionRoundTripsAndReplacesMalformedInput) {
  const std::u16string mixed = u"Caf\u00e9 \u20ac \U0001F600";
  EXPECT_EQ(ToUtf8(mixed), "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(ToUtf8(mixed)), mixed);

  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(FromUtf8("a\x80" "b"), u"a\uFFFDb");                            // stray continuation
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");                                 // truncated at the end
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD");                             // overlong
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD");                         // encoded surrogate
  EXPECT_EQ(FromUtf8("\xE2\x82" "A"), u"\uFFFDA");                        // cut short, then ASCII
}

// Every invalid UTF-8 sequence becomes exactly one U+FFFD: the lead byte and
// the continuation bytes it announces, as far as they are there. A
// continuation byte beyond those is a sequence of its own.
TEST(Utf8, EachInvalidSequenceIsOneReplacement) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"\xC0\x80\x80", u"\uFFFD\uFFFD"},                 // overlong, then a stray byte
      {"\xED\xA0\x80\x80x", u"\uFFFD\uFFFDx"},          // encoded surrogate, stray byte
      {"\xF4\x90\x80\x80", u"\uFFFD"},                   // beyond U+10FFFF
      {"\xF5\x80\x80\x80\x80", u"\uFFFD\uFFFD"},          // never a lead, announces three
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // five-byte lead: all stray
      {"\xFF", u"\uFFFD"},
      {"\xE2\x82", u"\uFFFD"},                           // cut short at the end
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xC3\xA9\xC3", u"\u00e9\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // NUL is a character
      {"\xF0\x9F\x98\x80", u"\U0001F600"},               // four bytes: a surrogate pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.in), c.out) << HexBytes(std::vector<Byte>(c.in.begin(), c.in.end()));
  }
}

TEST(Utf8, LoneSurrogatesBecomeOneReplacementEach) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t{0xDC00}, char16_t{0xD800}}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t{0xD800}, u'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(ToUtf8(std::u16string{char16_t{0xD83D}, char16_t{0xDE00}}), "\xF0\x9F\x98\x80");
}

TEST(HexBytes, UpperCasePairsSeparatedBySingleSpaces) {
  EXPECT_EQ(HexBytes(std::vector<Byte>{0x00, 0x08, 0xAB, 0xFF}), "00 08 AB FF");
  EXPECT_EQ(HexBytes(std::vector<Byte>{}), "");
}

}  // namespace
}  // namespace vantor
