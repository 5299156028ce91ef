/*
 * Moves a working configuration to and from a versioned JSON file. ExportConfiguration reads the
 * settings image, macro table and key actions, and writes lighting, options, keys and macros as
 * names, hex colours and lines of macro text. ParseConfiguration parses a file and runs the Read*
 * steps in a fixed order; they fill one Wanted while a Reader collects every error with a slash
 * path. Only when no error was found does it return an edit closure. That closure calls Apply,
 * which rewrites the configuration's macros, then every nameable key, then lighting, colour tables
 * and options.
 */
#include "commands/config_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "format/lighting.h"
#include "format/text.h"
#include "keys/catalogue.h"
#include "keys/key_actions.h"
#include "keys/key_names.h"
#include "macros/macro_text.h"

namespace vantor {

namespace {

using Json = nlohmann::ordered_json;

// The order gives the stored direction codes: a stored 1 is "left" and 4 is "bottom". Reading adds
// one to the index, and export subtracts one.
constexpr std::array<std::string_view, 4> kDirections = {"left", "right", "top", "bottom"};

// Keys a file never names: the Fn key takes no action, and the left Windows
// key's bit is the Windows-key lock (an option of its own).
bool Nameable(int key) { return key != kKeyFn && key != kKeyLeftWindows; }

// Writes lowercase, e.g. 255, 128, 0 gives "#ff8000", which ParseHex reads back.
std::string Hex(Byte r, Byte g, Byte b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// Accepts exactly '#' plus six hex digits in either case, each pair giving one channel: "#FF8000"
// gives {255, 128, 0}. Any other length or any non-hex digit gives nullopt.
std::optional<std::array<Byte, 3>> ParseHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<Byte, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    int value = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const char c = text[1 + 2 * i + j];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    rgb[i] = static_cast<Byte>(value);
  }
  return rgb;
}

// Splits on newlines without keeping a final empty line. "a\nb\n" yields {"a", "b"} because the
// loop stops once start reaches the end, and empty text yields no lines. ReadMacros appends a
// newline to each line again, so macro text survives export and import.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// What a checked file holds, ready to apply.
struct Wanted {
  // Apply runs only when no error was collected, so by then every required value below has been
  // taken from the file. Only diy, keys and macros can stay empty, and an empty one clears that
  // part of the configuration.
  Lighting lighting{};
  std::array<std::array<Byte, 3>, kPaletteColours> palette{};
  // Per DIY table, the keys named and their colours (red, green, blue).
  std::array<std::map<int, std::array<Byte, 3>>, kColourTableCount> diy;
  bool game_mode = false;
  bool win_lock = false;
  int response_time = kMinResponseTime;
  int report_rate = 0;
  // Keyed by physical key index, so a key reached through two different names is caught as a
  // duplicate. The action is kept as text and parsed again by KeySet in Apply.
  std::map<int, std::pair<std::string, bool>> keys;  // key -> action, enabled
  std::vector<MacroRecord> macros;
};

// Reads the checked parts of a document, collecting every error with its
// path.
class Reader {
 public:
  // Filled in call order, so the messages follow the order in which the Read* steps check fields.
  std::vector<std::string> errors;

  void Error(const std::string& path, const std::string& text) { errors.push_back(path + ": " + text); }

  // The object at `path`, its fields checked against `known`.
  const Json* Object(const Json& parent, const std::string& key, const std::string& path,
                     std::initializer_list<std::string_view> known, bool required = true) {
    // Unknown fields are reported but the object is still returned, so its known fields are
    // checked too. A missing optional object returns nullptr with no error.
    const auto found = parent.find(key);
    if (found == parent.end()) {
      if (required) Error(path, "missing");
      return nullptr;
    }
    if (!found->is_object()) {
      Error(path, "must be an object");
      return nullptr;
    }
    for (auto it = found->begin(); it != found->end(); ++it) {
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) Error(path + "/" + it.key(), "unknown field");
    }
    return &*found;
  }

  std::optional<int> Integer(const Json& object, const std::string& key, const std::string& path, int low, int high) {
    const auto found = object.find(key);
    if (found == object.end()) {
      Error(path, "missing");
      return std::nullopt;
    }
    if (!found->is_number_integer()) {
      Error(path, "must be a whole number");
      return std::nullopt;
    }
    // Read as long long so that values beyond int are compared and reported before narrowing. Both
    // bounds are inclusive.
    const auto value = found->get<long long>();
    if (value < low || value > high) {
      Error(path, std::to_string(value) + " is out of range (" + std::to_string(low) + ".." + std::to_string(high) + ")");
      return std::nullopt;
    }
    return static_cast<int>(value);
  }

  std::optional<bool> Boolean(const Json& object, const std::string& key, const std::string& path) {
    const auto found = object.find(key);
    if (found == object.end()) {
      Error(path, "missing");
      return std::nullopt;
    }
    if (!found->is_boolean()) {
      Error(path, "must be true or false");
      return std::nullopt;
    }
    return found->get<bool>();
  }

  std::optional<std::string> String(const Json& object, const std::string& key, const std::string& path) {
    const auto found = object.find(key);
    if (found == object.end()) {
      Error(path, "missing");
      return std::nullopt;
    }
    if (!found->is_string()) {
      Error(path, "must be a string");
      return std::nullopt;
    }
    return found->get<std::string>();
  }
};

// Every field is checked even after an earlier one fails, so a single run reports all lighting
// errors.
void ReadLighting(Reader& r, const Json& document, Wanted& wanted) {
  const Json* lighting = r.Object(document, "lighting", "/lighting",
                                  {"effect", "speed", "brightness", "colour", "direction", "palette", "diy"});
  if (!lighting) return;
  if (const auto effect = r.String(*lighting, "effect", "/lighting/effect")) {
    std::vector<std::string> names;
    bool found = false;
    for (const Effect& e : kEffects) {
      names.emplace_back(e.name);
      // Names match after FoldName on both sides. When none matches, the error suggests the
      // nearest effect names.
      if (FoldName(e.name) == FoldName(*effect)) {
        wanted.lighting.effect = e.code;
        found = true;
      }
    }
    if (!found) r.Error("/lighting/effect", "unknown effect \"" + *effect + "\"" + DidYouMean(NearestNames(*effect, names)));
  }
  if (const auto v = r.Integer(*lighting, "speed", "/lighting/speed", 0, kMaxSpeed)) wanted.lighting.speed = Byte(*v);
  if (const auto v = r.Integer(*lighting, "brightness", "/lighting/brightness", 0, kMaxBrightness))
    wanted.lighting.brightness = Byte(*v);
  if (const auto v = r.Integer(*lighting, "colour", "/lighting/colour", kMinColour, kMaxColour))
    wanted.lighting.colour = Byte(*v);
  if (const auto direction = r.String(*lighting, "direction", "/lighting/direction")) {
    // The folded text is compared against the lowercase names in kDirections.
    const auto at = std::find(kDirections.begin(), kDirections.end(), FoldName(*direction));
    if (at == kDirections.end()) {
      r.Error("/lighting/direction", "\"" + *direction + "\" is none of left, right, top, bottom");
    } else {
      wanted.lighting.direction = static_cast<Byte>(at - kDirections.begin() + 1);
    }
  }
  const auto palette = lighting->find("palette");
  if (palette == lighting->end()) {
    r.Error("/lighting/palette", "missing");
  } else if (!palette->is_array() || palette->size() != kPaletteColours) {
    r.Error("/lighting/palette", "must be a list of " + std::to_string(kPaletteColours) + " colours");
  } else {
    for (std::size_t i = 0; i < kPaletteColours; ++i) {
      const Json& colour = (*palette)[i];
      const auto rgb = colour.is_string() ? ParseHex(colour.get<std::string>()) : std::nullopt;
      if (!rgb) {
        r.Error("/lighting/palette/" + std::to_string(i), "must be a colour \"#rrggbb\"");
      } else {
        wanted.palette[i] = *rgb;
      }
    }
  }
  // The diy object is optional. An absent table is skipped here and ends up all zero after Apply.
  const Json* diy = r.Object(*lighting, "diy", "/lighting/diy", {"DIY1", "DIY2", "DIY3", "DIY4", "DIY5"}, false);
  if (!diy) return;
  for (std::size_t t = 0; t < kColourTableCount; ++t) {
    const std::string name = "DIY" + std::to_string(t + 1);
    const std::string path = "/lighting/diy/" + name;
    const auto table = diy->find(name);
    if (table == diy->end()) continue;
    if (!table->is_object()) {
      r.Error(path, "must be an object of key names and colours");
      continue;
    }
    for (auto it = table->begin(); it != table->end(); ++it) {
      const std::optional<int> key = FindPhysicalKey(it.key());
      // A key name must resolve and must also have a place in the colour tables; a key with a
      // negative offset is reported as unknown.
      if (!key || ColourEntryOffset(*key) < 0) {
        r.Error(path + "/" + it.key(), "unknown key" + DidYouMean(NearestPhysicalKeys(it.key())));
        continue;
      }
      const auto rgb = it->is_string() ? ParseHex(it->get<std::string>()) : std::nullopt;
      if (!rgb) {
        r.Error(path + "/" + it.key(), "must be a colour \"#rrggbb\"");
        continue;
      }
      // If another name reaches the same physical key later, its colour overwrites the earlier
      // one.
      wanted.diy[t][*key] = *rgb;
    }
  }
}

void ReadOptions(Reader& r, const Json& document, Wanted& wanted) {
  const Json* options =
      r.Object(document, "options", "/options", {"game_mode", "win_lock", "response_time_ms", "report_rate"});
  if (!options) return;
  if (const auto v = r.Boolean(*options, "game_mode", "/options/game_mode")) wanted.game_mode = *v;
  if (const auto v = r.Boolean(*options, "win_lock", "/options/win_lock")) wanted.win_lock = *v;
  // The file gives milliseconds, so the range is twice the stored limits. Only even values are
  // kept, and they are halved: 8 ms is stored as 4, and 7 ms is refused.
  if (const auto ms = r.Integer(*options, "response_time_ms", "/options/response_time_ms", 2 * kMinResponseTime,
                                2 * kMaxResponseTime)) {
    if (*ms % 2 != 0) {
      r.Error("/options/response_time_ms", std::to_string(*ms) + " is not an even number of ms");
    } else {
      wanted.response_time = *ms / 2;
    }
  }
  if (const auto v = r.Integer(*options, "report_rate", "/options/report_rate", 0, kMaxReportRate)) wanted.report_rate = *v;
}

// Optional: without "macros" the list stays empty and Apply clears every macro.
void ReadMacros(Reader& r, const Json& document, Wanted& wanted) {
  const auto macros = document.find("macros");
  if (macros == document.end()) return;
  if (!macros->is_array()) {
    r.Error("/macros", "must be a list of macros, each a list of lines");
    return;
  }
  // Too many macros rejects the whole list before any macro is parsed.
  if (macros->size() > kMaxMacros) {
    r.Error("/macros", std::to_string(macros->size()) + " macros; the keyboard keeps " + std::to_string(kMaxMacros));
    return;
  }
  std::set<std::u16string> names;
  for (std::size_t i = 0; i < macros->size(); ++i) {
    const std::string path = "/macros/" + std::to_string(i);
    const Json& lines = (*macros)[i];
    std::string text;
    bool ok = lines.is_array();
    // A non-array iterates an empty array, so no element access is tried. Once a line is not a
    // string, ok stays false and the later lines are ignored.
    for (const Json& line : lines.is_array() ? lines : Json::array()) {
      ok = ok && line.is_string();
      if (ok) text += line.get<std::string>() + "\n";
    }
    if (!ok) {
      r.Error(path, "must be a list of lines (strings)");
      continue;
    }
    ParsedMacroText parsed = ParseMacroText(text);
    if (!parsed.macro) {
      r.Error(path, parsed.error);
      continue;
    }
    // Names must be unique exactly as ParseMacroText returns them; of two macros with the same
    // name, the first is kept.
    if (!names.insert(parsed.macro->Name()).second) {
      r.Error(path, "a second macro named \"" + ToUtf8(parsed.macro->Name()) + "\"");
      continue;
    }
    wanted.macros.push_back(*parsed.macro);
  }
}

// Must run after ReadMacros, because actions are resolved against this file's macros and not the
// configuration's current ones. A macro that failed to parse therefore also makes every key that
// names it fail.
void ReadKeys(Reader& r, const Json& document, Wanted& wanted) {
  const auto keys = document.find("keys");
  if (keys == document.end()) return;
  if (!keys->is_object()) {
    r.Error("/keys", "must be an object of key names and actions");
    return;
  }
  // Actions name macros of this file.
  MacroTable macros{};
  // Fills the table from index 0 in file order, the same layout Apply gives the configuration.
  for (std::size_t i = 0; i < wanted.macros.size(); ++i) macros[i] = wanted.macros[i];
  for (auto it = keys->begin(); it != keys->end(); ++it) {
    const std::string path = "/keys/" + it.key();
    const std::optional<int> key = FindPhysicalKey(it.key());
    if (!key) {
      r.Error(path, "unknown key" + DidYouMean(NearestPhysicalKeys(it.key())));
      continue;
    }
    // Fn and left Windows are refused even though their names resolve; see Nameable.
    if (!Nameable(*key)) {
      r.Error(path, "this key takes no action");
      continue;
    }
    std::string action;
    bool enabled = true;
    if (it->is_string()) {
      action = it->get<std::string>();
    } else if (it->is_object()) {
      // Unknown fields are reported, but they do not stop the action and enabled fields from being
      // read.
      for (auto field = it->begin(); field != it->end(); ++field) {
        if (field.key() != "action" && field.key() != "enabled") r.Error(path + "/" + field.key(), "unknown field");
      }
      const auto a = r.String(*it, "action", path + "/action");
      const auto e = r.Boolean(*it, "enabled", path + "/enabled");
      // Both fields are required; a missing one has already been reported.
      if (!a || !e) continue;
      action = *a;
      enabled = *e;
    } else {
      r.Error(path, "must be an action, or {\"action\": ..., \"enabled\": ...}");
      continue;
    }
    const ParsedKeyAction parsed = ParseKeyAction(action, macros);
    if (!parsed.pending) {
      r.Error(path, parsed.error);
      continue;
    }
    // CheckActionPath can refuse an action that parsed; its text becomes the error.
    if (const std::string refused = CheckActionPath(*parsed.pending); !refused.empty()) {
      r.Error(path, refused);
      continue;
    }
    // Checked after parsing, so a duplicate with a bad action reports the bad action instead.
    if (wanted.keys.contains(*key)) {
      r.Error(path, "the key is named twice");
      continue;
    }
    // The key ends up disabled if the file says so or if the parsed action itself is not enabled.
    wanted.keys[*key] = {action, enabled && parsed.pending->enabled};
  }
}

// Changes the configuration in place, step by step. If a key is refused, the macros and the keys
// before it have already been rewritten when the error returns.
EditOutcome Apply(const Wanted& wanted, WorkingConfiguration& configuration) {
  // The macros first: the keys' actions name them.
  MacroTable& macros = configuration.macros();
  // Cleared first so that macros absent from the file are removed, then copied into the image's
  // macro slots.
  macros = MacroTable{};
  for (std::size_t i = 0; i < wanted.macros.size(); ++i) macros[i] = wanted.macros[i];
  SettingsImage& image = configuration.state().image;
  CopyMacrosToSlots(macros, image);

  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    if (!Nameable(key)) continue;
    const auto named = wanted.keys.find(key);
    // A key the file does not name is reset to "default" and enabled, so the file describes every
    // key rather than a set of changes.
    const std::string action = named == wanted.keys.end() ? "default" : named->second.first;
    const bool enabled = named == wanted.keys.end() || named->second.second;
    // Keys are addressed by "#" and their index; the third argument is the negation of enabled.
    const EditOutcome done = KeySet("#" + std::to_string(key), action, !enabled)(configuration);
    if (!done.ok) return EditOutcome::Refused("/keys/" + PhysicalKeyName(key) + ": " + done.error);
  }

  image.lighting = wanted.lighting;
  image.palette = wanted.palette;
  for (std::size_t t = 0; t < kColourTableCount; ++t) {
    auto& table = image.key_colour_tables[t];
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
      const int offset = ColourEntryOffset(key);
      if (offset < 0) continue;
      const auto found = wanted.diy[t].find(key);
      // A key not named in a table is written as black, so each table is replaced in full.
      const std::array<Byte, 3> rgb = found == wanted.diy[t].end() ? std::array<Byte, 3>{} : found->second;
      // Each entry is four bytes: a zero, then blue, green and red. "#102030" becomes 00 30 20 10,
      // and ExportConfiguration reads the same layout back.
      Byte* entry = table.data() + offset;
      entry[0] = 0;
      entry[1] = rgb[2];
      entry[2] = rgb[1];
      entry[3] = rgb[0];
    }
  }
  image.game_mode = wanted.game_mode ? 1 : 0;
  image.win_lock = wanted.win_lock ? 1 : 0;
  image.response_time = static_cast<Byte>(wanted.response_time);
  image.report_rate = static_cast<Byte>(wanted.report_rate);
  EditOutcome outcome;
  // Always set, because the macro table was replaced.
  outcome.macros_changed = true;
  return outcome;
}

}  // namespace

std::string ExportConfiguration(const WorkingConfiguration& configuration, bool all_keys) {
  const SettingsImage& image = configuration.state().image;
  Json document;
  document["version"] = kConfigurationFileVersion;

  Json lighting;
  const Effect* effect = FindEffect(image.lighting.effect);
  // An effect without a known name is written as its code in decimal text.
  lighting["effect"] = effect ? std::string(effect->name) : std::to_string(image.lighting.effect);
  lighting["speed"] = image.lighting.speed;
  lighting["brightness"] = image.lighting.brightness;
  lighting["colour"] = image.lighting.colour;
  const int direction = image.lighting.direction;
  // A direction code outside 1..4 is written as decimal text instead of a name.
  lighting["direction"] = direction >= 1 && direction <= 4 ? std::string(kDirections[std::size_t(direction - 1)])
                                                           : std::to_string(direction);
  Json palette = Json::array();
  for (const auto& c : image.palette) palette.push_back(Hex(c[0], c[1], c[2]));
  lighting["palette"] = palette;
  Json diy = Json::object();
  for (std::size_t t = 0; t < kColourTableCount; ++t) {
    Json table = Json::object();
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
      const int offset = ColourEntryOffset(key);
      if (offset < 0) continue;
      const Byte* entry = image.key_colour_tables[t].data() + offset;
      // Entries with zero blue, green and red are omitted, and a table left with none is omitted
      // from diy. The diy object itself is always written, even if empty.
      if (entry[1] == 0 && entry[2] == 0 && entry[3] == 0) continue;
      table[PhysicalKeyName(key)] = Hex(entry[3], entry[2], entry[1]);
    }
    if (!table.empty()) diy["DIY" + std::to_string(t + 1)] = table;
  }
  lighting["diy"] = diy;
  document["lighting"] = lighting;

  Json options;
  options["game_mode"] = image.game_mode != 0;
  options["win_lock"] = image.win_lock != 0;
  options["response_time_ms"] = 2 * image.response_time;
  options["report_rate"] = image.report_rate;
  document["options"] = options;

  Json keys = Json::object();
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    if (!Nameable(key)) continue;
    const std::string action = DescribeKeyAction(configuration.state(), configuration.macros(), key);
    const bool enabled = KeyEnabled(image, key);
    // Unless all_keys is set, keys that are default and enabled are left out. Apply sets any
    // unnamed key to default and enabled, so leaving them out changes nothing on import.
    if (!all_keys && action == "default" && enabled) continue;
    // Enabled keys get the bare action string; disabled ones get the object form that ReadKeys
    // also accepts.
    if (enabled) {
      keys[PhysicalKeyName(key)] = action;
    } else {
      keys[PhysicalKeyName(key)] = Json{{"action", action}, {"enabled", false}};
    }
  }
  document["keys"] = keys;

  Json macros = Json::array();
  const std::vector<std::u16string> names = MacroNames(configuration.macros());
  // One entry per name from MacroNames, each holding that macro's text split into lines by Lines.
  for (std::size_t i = 0; i < names.size(); ++i) macros.push_back(Lines(FormatMacroText(configuration.macros()[i])));
  document["macros"] = macros;
  return document.dump(2) + "\n";
}

ParsedConfiguration ParseConfiguration(std::string_view text) {
  ParsedConfiguration result;
  Json document;
  try {
    // A parse failure yields one error, and no further checks run.
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    result.errors.push_back(std::string("not JSON: ") + error.what());
    return result;
  }
  Reader r;
  if (!document.is_object()) {
    result.errors.push_back("/: must be an object");
    return result;
  }
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (it.key() != "version" && it.key() != "lighting" && it.key() != "options" && it.key() != "keys" &&
        it.key() != "macros")
      r.Error("/" + it.key(), "unknown field");
  }
  // The version must equal kConfigurationFileVersion exactly. Only the error matters here, so the
  // result is discarded.
  r.Integer(document, "version", "/version", kConfigurationFileVersion, kConfigurationFileVersion);
  // Shared so the returned edit can be copied while every copy uses the same Wanted.
  auto wanted = std::make_shared<Wanted>();
  ReadLighting(r, document, *wanted);
  ReadOptions(r, document, *wanted);
  // ReadMacros must come before ReadKeys, which resolves actions against wanted.macros.
  ReadMacros(r, document, *wanted);
  ReadKeys(r, document, *wanted);
  if (!r.errors.empty()) {
    result.errors = std::move(r.errors);
    return result;
  }
  // Set only when every check passed; a result with errors carries no edit.
  result.edit = [wanted](WorkingConfiguration& configuration) { return Apply(*wanted, configuration); };
  return result;
}

}  // namespace vantor
