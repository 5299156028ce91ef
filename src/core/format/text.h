// Text helpers shared by every layer: the UTF-8 / UTF-16 conversion (names are
// UTF-16 throughout; UTF-8 is for file names, the command line and logs), the
// hex form of report bytes, and paths quoted for messages.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "format/byte.h"

namespace vantor {

// Malformed input never fails: a lone surrogate (UTF-16) or an invalid
// sequence (UTF-8: a stray continuation byte, a bad lead byte, a sequence cut
// short, overlong, a surrogate or beyond U+10FFFF) becomes one U+FFFD; an
// invalid UTF-8 sequence ends after its lead byte and the continuation bytes
// its lead announces, as far as they are there.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The bytes as two-digit upper-case hex separated by single spaces
// ("00 08 01 FF"), the form of trace lines and of the dump.
std::string HexBytes(std::span<const Byte> bytes);

// "\"<path>\"", for messages.
std::string Quoted(const std::filesystem::path& path);

}  // namespace vantor
