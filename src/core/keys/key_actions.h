// What a key does, in words: the grammar of `vantorctl key set KEY ACTION`,
// of `key list` and of configuration files.
//
//   key:NAME              a single key (a virtual key's name, or a physical
//                         key's name for its default virtual key)
//   combo:A+B[+C]         a combination of one to three keys ("+" is "Plus")
//   function:NAME         one of the basic functions ("function:Play/Pause")
//   macro:NAME, macro:#N  a macro of the macro list, by name or position
//   sound:PATH, startup:PATH, file:PATH, folder:PATH
//                         the program-side actions, with an absolute path
//   default               the key's factory action (and the key enabled)
//   disable               the factory action, the key disabled
//
// A parsed action is the pending assignment the key map panel's Save would
// hand over for the same choice; committing it gives the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/config_state.h"
#include "format/macro_record.h"
#include "keys/assignment.h"

namespace vantor {

struct ParsedKeyAction {
  std::optional<PendingAssignment> pending;  // empty: refused
  std::string error;                         // why (one line), when refused
};

// The pending assignment for `text` (current key left unset, enabled unless
// the action is `disable`). `macros` is the macro table as last saved. A
// path must be absolute and fit a key record; whether it exists is the
// caller's to check.
ParsedKeyAction ParseKeyAction(std::string_view text, const MacroTable& macros);

// What key `key` does in `state`, in the same grammar (never "disable": the
// enable bit is separate, see KeyEnabled). A macro is named by its position
// ("macro:#3") when its name is empty or shared.
std::string DescribeKeyAction(const ConfigState& state, const MacroTable& macros, int key);

// The words of the basic functions, the program-side kinds and the plain
// actions, for completion and messages ("key:", "combo:", ..., "default").
const std::vector<std::string>& KeyActionPrefixes();

}  // namespace vantor
