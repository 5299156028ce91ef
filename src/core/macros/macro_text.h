// A macro in words, one item a line: what `vantorctl macro show` and `macro
// export` print and what `macro import` reads.
//
//   name: Burst            required; at most 254 UTF-16 units once converted
//   loop: 3                0..999, as the loop field takes it; absent: 1
//   record-delay: off      on|off, the record's delay flag; absent: off
//   down LCtrl             a step: down|up and a virtual key's name
//   down C
//   delay 20               the wait before the next step, 2..60000 ms
//   up C
//   up LCtrl
//
// The header lines come first, in any order; the steps follow. A step without
// a delay line carries the no-delay value; a delay from 127 ms on makes a long
// step. Blank lines and lines starting with '#' are skipped, every line is
// trimmed, keywords ignore case, key names are looked up as FindVirtualKey
// does ("volume-up" finds "Volume UP"). Numbers are plain decimal: digits only,
// no sign, no leading zero except in "0" itself.
//
// A macro read from text is the record the macro manager makes for the same
// name, loop count, option and keystrokes, with the delays typed into its step
// list: a fresh record, the steps appended as the recorder appends them (no
// press from byte 184 on, nothing past byte 190). The text of a record the
// manager made reads back into the same bytes, unless the record holds what
// the text cannot say: a delay nobody can type (the 0 ms the recorder stores
// for two keys that change within one millisecond), a press at byte 184 or
// later (left there by a longer delay typed in or by an insertion), a key
// without a name, or a name with spaces at either end or a line break in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/macro_record.h"

namespace vantor {

struct ParsedMacroText {
  std::optional<MacroRecord> macro;  // empty: refused
  std::string error;                 // "line 7: unknown key ..." when refused
};

// The record `text` describes, or the first fault with its line number. Nothing
// partial is returned: either the whole macro or none. Only the record itself
// is checked; where it goes in the table (at most 32 macros, a name the others
// do not have) is for the caller to decide.
ParsedMacroText ParseMacroText(std::string_view text);

// The record in the form above, every line ending in '\n': name, loop,
// record-delay, then for each step its delay line (when the step carries a
// delay) and its down/up line. A record read from any file prints: a virtual
// key without a name is written "#N" (its code), which ParseMacroText refuses.
std::string FormatMacroText(const MacroRecord& macro);

}  // namespace vantor
