#include "format/text.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace vantor {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many continuation bytes a lead byte announces; 0 for a byte that cannot
// lead a sequence of several bytes.
std::size_t AnnouncedContinuations(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return 0;
}

// The length of the invalid sequence at the start of `bytes`: its lead and the
// continuation bytes the lead announces, as far as they are there.
std::size_t InvalidSequenceLength(std::string_view bytes) {
  const std::size_t wanted = AnnouncedContinuations(static_cast<unsigned char>(bytes[0]));
  std::size_t length = 1;
  while (length <= wanted && length < bytes.size() &&
         IsContinuation(static_cast<unsigned char>(bytes[length]))) {
    ++length;
  }
  return length;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  // Lone surrogates become U+FFFD first; what is left is valid UTF-16.
  std::u16string units(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
      units[i] = kReplacement;
    }
  }
  std::string out;
  out.reserve(units.size());
  utf8::unchecked::utf16to8(units.begin(), units.end(), std::back_inserter(out));
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto bad = utf8::find_invalid(text.begin(), text.end());
    utf8::unchecked::utf8to16(text.begin(), bad, std::back_inserter(out));
    text.remove_prefix(static_cast<std::size_t>(bad - text.begin()));
    if (text.empty()) break;
    out.push_back(kReplacement);
    text.remove_prefix(InvalidSequenceLength(text));
  }
  return out;
}

std::string HexBytes(std::span<const Byte> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace vantor
