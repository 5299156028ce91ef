/*
 * Converts a macro record to and from a line-based text form. ParseMacroText splits the text at
 * '\n' and feeds each numbered line to a MacroTextReader, stopping at the first refused line. The
 * reader checks the header lines, holds each delay until the step that follows it, and appends
 * steps to its own work areas. Only Finish copies those areas into the record, so a refused text
 * yields no record. FormatMacroText walks the record's steps and prints the same keywords in the
 * same order.
 */
#include "macros/macro_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "format/text.h"
#include "keys/catalogue.h"
#include "keys/key_names.h"
#include "macros/macro_manager.h"
#include "macros/macro_model.h"

namespace vantor {

namespace {

// A loop value is refused when it has more digits than this, even if its number would fit.
constexpr std::size_t kLoopDigits = kLoopFieldMaxLength;
// The lowest delay a line takes: the recorder stores 0 ms for two keys that
// change within one millisecond (1 is the no-delay value).
constexpr int kLowestDelay = 0;

constexpr std::string_view kName = "name";
constexpr std::string_view kLoop = "loop";
constexpr std::string_view kRecordDelay = "record-delay";
constexpr std::string_view kDown = "down";
constexpr std::string_view kUp = "up";
constexpr std::string_view kDelay = "delay";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII letters compared without case; every other byte as it is.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Adds 32 only to 'A'..'Z'. Non-ASCII bytes stay as they are, so only ASCII keywords match
    // without case.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Digits only, no leading zero but in "0": the value, held at the largest
// value beyond it; nothing for any other form.
std::optional<std::uint32_t> PlainDecimal(std::string_view text) {
  // Refuses "007" and "" while accepting "0"; "-1" and "+1" fail the digit check below.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digit check leaves overflow as the only error from_chars can report here. For example,
  // "4294967296" gives 4294967295, so the caller's own range check still refuses it.
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint32_t>::max();
  return value;
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string NotANumber(std::string_view text) {
  return Quote(text) + " is not a plain decimal number";
}

// Why `text` cannot be a macro's name, or "".
std::string NameFault(std::string_view text) {
  if (text.empty()) return "the name is empty";
  const std::u16string name = FromUtf8(text);
  // A round trip that changes the bytes means the input was not well-formed UTF-8.
  if (ToUtf8(name) != text) return "the name is not valid UTF-8";
  if (name.find(u'\0') != std::u16string::npos) return "the name holds a zero character";
  // Length is counted in UTF-16 units, not bytes: a name of 100 three-byte characters counts 100.
  if (name.size() > kMacroNameMaxLength) {
    return "the name is too long (" + std::to_string(name.size()) + " UTF-16 units, at most " +
           std::to_string(kMacroNameMaxLength) + ")";
  }
  return {};
}

// One line of the text, read in turn.
class MacroTextReader {
 public:
  // A text without a "loop:" line therefore keeps a loop count of 1.
  MacroTextReader() { record_.SetLoopCount(1); }  // what a new macro gets

  // False when the line is refused; error() says why.
  bool Read(int line, std::string_view text);
  // After the last line (`lines` of them).
  bool Finish(int lines);

  const MacroRecord& record() const { return record_; }
  const std::string& error() const { return error_; }

 private:
  bool ReadHeader(std::string_view key, std::string_view value);
  bool ReadStep(bool release, std::string_view key);
  bool ReadDelay(std::string_view value);
  bool Fail(int line, std::string why) {
    error_ = "line " + std::to_string(line) + ": " + std::move(why);
    return false;
  }
  bool Fail(std::string why) { return Fail(line_, std::move(why)); }

  MacroRecord record_{};
  WorkAreas areas_;
  bool have_name_ = false;
  bool have_loop_ = false;
  bool have_record_delay_ = false;
  bool in_steps_ = false;
  int line_ = 0;
  // Set by ReadDelay and cleared by ReadStep; a header line or the end of the text while it is set
  // is refused at the delay's own line.
  int delay_line_ = 0;  // the line of a delay still waiting for its step, or 0
  int delay_ = kNoDelay;
  std::string error_;
};

bool MacroTextReader::Read(int line, std::string_view text) {
  line_ = line;
  text = Trim(text);
  // Comment and blank lines are skipped before any state check, so they may appear anywhere, even
  // between a delay and its step.
  if (text.empty() || text.front() == '#') return true;

  // A colon makes a header only when the word before it is a header keyword; any other colon line
  // falls through and is refused as unknown.
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view key = Trim(text.substr(0, colon));
    if (SameWord(key, kName) || SameWord(key, kLoop) || SameWord(key, kRecordDelay)) {
      if (delay_line_ != 0) return Fail(delay_line_, "a delay without a step after it");
      // Once any delay or step line has been read, every further header line is refused.
      if (in_steps_) return Fail(Quote(std::string(key) + ":") + " must come before the steps");
      return ReadHeader(key, Trim(text.substr(colon + 1)));
    }
  }

  const std::size_t blank = text.find_first_of(" \t");
  const std::string_view word = text.substr(0, blank);
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view() : Trim(text.substr(blank));
  const bool is_delay = SameWord(word, kDelay);
  if (!is_delay && !SameWord(word, kDown) && !SameWord(word, kUp)) {
    return Fail("unknown line " + Quote(text) +
                DidYouMean(NearestNames(word, {"name:", "loop:", "record-delay:", "down", "up",
                                               "delay"})));
  }
  // Checked before the name, so a bare "down" reports the missing key even when no name has been
  // given yet.
  if (argument.empty()) return Fail(Quote(word) + (is_delay ? " needs a number" : " needs a key"));
  if (!have_name_) return Fail("the \"name:\" line must come before the steps");
  // Set before reading the argument: a refused step still ends the header section, but the parse
  // stops there anyway.
  in_steps_ = true;
  return is_delay ? ReadDelay(argument) : ReadStep(SameWord(word, kUp), argument);
}

bool MacroTextReader::ReadHeader(std::string_view key, std::string_view value) {
  if (SameWord(key, kName)) {
    if (have_name_) return Fail("a second \"name:\" line");
    if (std::string fault = NameFault(value); !fault.empty()) return Fail(std::move(fault));
    record_.SetName(FromUtf8(value));
    have_name_ = true;
  } else if (SameWord(key, kLoop)) {
    if (have_loop_) return Fail("a second \"loop:\" line");
    const std::optional<std::uint32_t> count = PlainDecimal(value);
    if (!count) return Fail(NotANumber(value));
    if (value.size() > kLoopDigits) {
      return Fail("the loop count " + std::string(value) + " has more than " +
                  std::to_string(kLoopDigits) + " digits");
    }
    // The digit limit above is what keeps the value within the 16-bit field.
    record_.SetLoopCount(static_cast<std::uint16_t>(*count));
    have_loop_ = true;
  } else {
    if (have_record_delay_) return Fail("a second \"record-delay:\" line");
    // The value ignores case too, so "ON" and "Off" are accepted.
    if (SameWord(value, "on")) {
      record_.delay_flag = 1;
    } else if (SameWord(value, "off")) {
      record_.delay_flag = 0;
    } else {
      return Fail("record-delay is on or off, not " + Quote(value));
    }
    have_record_delay_ = true;
  }
  return true;
}

bool MacroTextReader::ReadDelay(std::string_view value) {
  if (delay_line_ != 0) return Fail(delay_line_, "a delay without a step after it");
  const std::optional<std::uint32_t> delay = PlainDecimal(value);
  if (!delay) return Fail(NotANumber(value));
  // Only the upper bound needs a test, since the unsigned value is never below kLowestDelay.
  if (*delay > static_cast<std::uint32_t>(kMaxDelay)) {
    return Fail("the delay " + std::string(value) + " is out of range (" +
                std::to_string(kLowestDelay) + ".." + std::to_string(kMaxDelay) + " ms)");
  }
  // The delay is kept until the next down or up line takes it as that step's delay.
  delay_line_ = line_;
  delay_ = static_cast<int>(*delay);
  return true;
}

// Appends the step as the recorder does: after the last step, the press only
// below kPressLimit, nothing past the end of the area.
bool MacroTextReader::ReadStep(bool release, std::string_view key) {
  const std::optional<int> vk = FindVirtualKey(key);
  // A name that maps to a virtual key with usage 0 is refused like an unknown name.
  if (!vk || UsageOf(*vk) == 0) {
    return Fail("unknown key " + Quote(key) + DidYouMean(NearestVirtualKeys(key)));
  }
  const StepWalk walk(areas_);
  if (delay_line_ != 0 && walk.steps().empty()) {
    return Fail(delay_line_, "the first step cannot have a delay");
  }
  // A press at or past kPressLimit and a failed insertion both report the macro as full; a release
  // is still allowed past the press limit.
  if ((!release && walk.end() >= kPressLimit) ||
      !InsertStep(areas_, walk, walk.end(), release, delay_, UsageOf(*vk),
                  static_cast<Byte>(*vk))) {
    return Fail(kMacroFullText);
  }
  delay_line_ = 0;
  delay_ = kNoDelay;
  return true;
}

bool MacroTextReader::Finish(int lines) {
  if (delay_line_ != 0) return Fail(delay_line_, "a delay without a step after it");
  if (!have_name_) return Fail(std::max(lines, 1), "no \"name:\" line");
  // The steps reach the record only here, after every line has passed.
  StoreAreas(areas_, record_);
  return true;
}

}  // namespace

ParsedMacroText ParseMacroText(std::string_view text) {
  MacroTextReader reader;
  int line = 0;
  bool ok = true;
  // Only one fault is ever reported: the loop stops at the first refused line.
  while (ok && !text.empty()) {
    const std::size_t end = text.find('\n');
    ok = reader.Read(++line, text.substr(0, end));
    // A final '\n' leaves the text empty, so no extra empty line is counted. A "\r" before each
    // '\n' is removed by Trim.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (ok) ok = reader.Finish(line);
  if (!ok) return {std::nullopt, reader.error()};
  return {reader.record(), {}};
}

std::string FormatMacroText(const MacroRecord& macro) {
  // All three header lines are always written, even for the defaults, so a printed record always
  // reads back with a name.
  std::string text = std::string(kName) + ": " + ToUtf8(macro.Name()) + "\n";
  text += std::string(kLoop) + ": " + std::to_string(macro.LoopCount()) + "\n";
  // Only the low bit decides on or off; any other bits of delay_flag are not written.
  text += std::string(kRecordDelay) + ": " + ((macro.delay_flag & 1) != 0 ? "on" : "off") + "\n";
  for (const Step& step : StepWalk(AreasOf(macro)).steps()) {
    if (step.delay != kNoDelay) text += std::string(kDelay) + " " + std::to_string(step.delay) + "\n";
    std::string key = VirtualKeyName(step.display_code);
    // The "#N" form starts with '#', so reading it back fails as a key lookup ("unknown key"), not
    // as a comment.
    if (key.empty()) key = "#" + std::to_string(step.display_code);
    text += std::string(step.release ? kUp : kDown) + " " + key + "\n";
  }
  return text;
}

}  // namespace vantor
