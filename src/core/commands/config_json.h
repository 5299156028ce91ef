// The whole working configuration as a JSON file a person can read, diff and
// share:
//
//   {
//     "version": 1,
//     "lighting": {"effect": "Wave", "speed": 3, "brightness": 50, "colour": 8,
//                  "direction": "left", "palette": ["#ff0000", ...],
//                  "diy": {"DIY1": {"Esc": "#ff0000", ...}, ...}},
//     "options": {"game_mode": false, "win_lock": false,
//                 "response_time_ms": 8, "report_rate": 2},
//     "keys": {"Caps": "key:LCtrl", "F12": {"action": "default", "enabled": false}},
//     "macros": [["name: Burst", "loop: 3", "record-delay: off", "down LCtrl", ...]]
//   }
//
// Keys speak the action grammar of `key set` (only those that differ from
// the factory, unless all are asked for) and macros their text form, one line
// a string. An import is checked whole first (every error with its JSON
// path, nothing changed), then applied in one step: what the file names
// replaces what the configuration holds; keys it does not name get their
// factory action, enabled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/edits.h"
#include "commands/working_configuration.h"

namespace vantor {

inline constexpr int kConfigurationFileVersion = 1;

std::string ExportConfiguration(const WorkingConfiguration& configuration, bool all_keys);

struct ParsedConfiguration {
  std::optional<Edit> edit;         // applies the file (empty when refused)
  std::vector<std::string> errors;  // "/lighting/speed: 12 is out of range (0..9)", ...
};
ParsedConfiguration ParseConfiguration(std::string_view text);

}  // namespace vantor
