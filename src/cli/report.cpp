/*
 * Turns a settings image read from the keyboard into a report, either aligned text or an ordered
 * JSON document. DescribeText and DescribeJson walk the image in the same order: device paths and
 * firmware, lighting, options, palette, one row per key, then any macro slots and colour tables
 * that hold a non-zero byte. Each key's four-byte matrix entry is put into words by
 * DescribeAction, which turns usage codes into key names through a lookup table built once on
 * first use. DescribeJson can also merge in the working configuration's own words for key
 * assignments and macros.
 */
#include "report.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

#include "format/lighting.h"
#include "format/text.h"
#include "keys/catalogue.h"
#include "keys/key_names.h"

namespace vantor::cli {
namespace {

// True for an empty span as well, so an empty slot or table counts as empty and is left out of
// both reports.
bool AllZero(std::span<const Byte> bytes) {
  for (Byte b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

// Drops trailing spaces only; leading and inner spaces stay. Names from NameOf and FunctionName
// pass through here before they are shown.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The name of the virtual key whose usage code is `usage` (the first one).
std::string NameOfUsage(Byte usage) {
  // Built once, on the first call. Walking codes from 255 down to 1 lets a smaller virtual key
  // overwrite a larger one with the same usage, so the smallest code wins. Code 0 is never
  // entered, and usages that no key maps to, including usage 0, keep -1.
  static const auto kByUsage = [] {
    std::array<int, 256> table;
    table.fill(-1);
    for (int vk = 255; vk >= 1; --vk) {
      if (UsageOf(vk) != 0) table[UsageOf(vk)] = vk;
    }
    return table;
  }();
  // Any Byte is a valid index into the 256-entry table, so no bounds check is needed.
  const int vk = kByUsage[usage];
  if (vk < 0) {
    // An unmapped usage falls back to its hex value, e.g. 0x87 gives "usage 0x87".
    char text[16];
    std::snprintf(text, sizeof text, "usage 0x%02X", usage);
    return text;
  }
  return Trimmed(ToUtf8(NameOf(vk)));
}

// The key's own name, the one `key show` and `key set` take.
std::string KeyName(int key) { return PhysicalKeyName(key); }

std::string Version(const DeviceDescription& device) {
  // Lets the text report say "unknown" instead of printing an unset version; DescribeJson writes
  // null in this case.
  if (!device.firmware_known) return "unknown";
  return std::to_string(device.firmware.major) + "." + std::to_string(device.firmware.minor);
}

std::string DirectionName(Byte direction) {
  // Codes beyond the end of the name table print as "?" instead of indexing past it.
  return direction < kDirectionNames.size() ? std::string(kDirectionNames[direction]) : "?";
}

}  // namespace

std::string EffectName(Byte code) {
  const Effect* effect = FindEffect(code);
  return effect ? std::string(effect->name) : "unknown";
}

std::string DescribeAction(const std::array<Byte, 4>& entry) {
  const KeyAction action{entry[0], entry[1], entry[2], entry[3]};
  // A name from FunctionName takes priority over the type switch below, so an entry it recognises
  // is never described by its raw type.
  if (std::u16string name = FunctionName(action); !name.empty()) return Trimmed(ToUtf8(name));
  switch (action.type) {
    case kActionKeys: {
      std::string text;
      // Up to three usages are joined with " + " in this order and zeros are skipped. Usages a, 0,
      // b give the names of a and b joined by " + ".
      for (Byte usage : {action.first_usage(), action.key_usage(), action.third_usage()}) {
        if (usage == 0) continue;
        if (!text.empty()) text += " + ";
        text += NameOfUsage(usage);
      }
      // An entry of this type whose usages are all zero reads "nothing".
      return text.empty() ? "nothing" : text;
    }
    case kActionFn: return "Fn";
    case kActionConsumer: {
      char text[32];
      std::snprintf(text, sizeof text, "consumer control 0x%04X", action.consumer_usage());
      return text;
    }
    case kActionMacro: return "macro " + std::to_string(action.macro_index());
    case kActionProgram: return "program key " + Trimmed(ToUtf8(NameOf(action.program_key())));
    // An unknown type shows its number so the entry is still readable, e.g. "type 9".
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "type %u", action.type);
      return text;
    }
  }
}

std::string DescribeText(const SettingsImage& image, const DeviceDescription& device) {
  std::ostringstream out;
  out << "Keyboard: command " << device.command.string() << ", listener "
      << device.listener.string() << ", firmware " << Version(device) << "\n";
  const Lighting& l = image.lighting;
  out << "Lighting: effect " << int{l.effect} << " (" << EffectName(l.effect) << "), speed "
      << int{l.speed} << ", brightness " << int{l.brightness} << ", colour " << int{l.colour}
      << ", direction " << int{l.direction} << " (" << DirectionName(l.direction) << ")\n";
  out << "Options: game mode " << (image.game_mode ? "on" : "off") << ", win lock "
      << (image.win_lock ? "on" : "off") << ", response time " << 2 * image.response_time
      << " ms, report rate " << int{image.report_rate} << "\n";
  out << "Palette:";
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    // Commas go between colours only, none before the first.
    out << (i ? "," : "") << " " << i << ": " << HexBytes(image.palette[i]);
  }
  out << "\n";
  out << "Keys (index, name, matrix entry, action, enabled):\n";
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyAction a = MatrixEntry(image, key);
    const std::array<Byte, 4> entry = {a.type, a.b1, a.b2, a.b3};
    char head[16];
    std::snprintf(head, sizeof head, "  %3d  ", key);
    std::string name = KeyName(key);
    // Pads short names to 12 columns so the columns line up. Longer names are not cut, so their
    // rows shift right.
    if (name.size() < 12) name.resize(12, ' ');
    out << head << name << "  " << HexBytes(entry) << "  " << DescribeAction(entry) << "  "
        << (KeyEnabled(image, key) ? "enabled" : "disabled") << "\n";
  }
  // The header is printed only before the first non-empty slot. If every slot is all zero, a
  // single "all empty" line stands in for the list.
  bool any = false;
  for (std::size_t slot = 0; slot < image.macro_slots.size(); ++slot) {
    if (AllZero(image.macro_slots[slot])) continue;
    if (!any) out << "Macro slots:\n";
    any = true;
    out << "  slot " << slot << ": " << HexBytes(image.macro_slots[slot]) << "\n";
  }
  if (!any) out << "Macro slots: all empty\n";
  // Reset so the colour tables follow the same header rule as the slots.
  any = false;
  for (std::size_t table = 0; table < image.key_colour_tables.size(); ++table) {
    if (AllZero(image.key_colour_tables[table])) continue;
    if (!any) out << "Colour tables:\n";
    any = true;
    // Tables are numbered from 1 in the text report, so index 0 prints as DIY1.
    out << "  DIY" << table + 1 << ": " << HexBytes(image.key_colour_tables[table]) << "\n";
  }
  if (!any) out << "Colour tables: all empty\n";
  return out.str();
}

std::string DescribeJson(const SettingsImage& image, const DeviceDescription& device,
                         const ConfigurationWords* words) {
  using Json = nlohmann::ordered_json;  // keys in the order written
  const Lighting& l = image.lighting;
  Json document;
  document["device"] = {{"command", device.command.string()},
                        {"listener", device.listener.string()},
                        {"firmware", device.firmware_known ? Json(Version(device)) : Json(nullptr)}};
  document["lighting"] = {{"effect", l.effect},         {"effect_name", EffectName(l.effect)},
                          {"speed", l.speed},           {"brightness", l.brightness},
                          {"colour", l.colour},         {"direction", l.direction}};
  document["options"] = {{"game_mode", image.game_mode},
                         {"win_lock", image.win_lock},
                         {"response_time", image.response_time},
                         {"response_time_ms", 2 * image.response_time},
                         {"report_rate", image.report_rate}};
  Json palette = Json::array();
  // Each palette colour is a three-number array in stored byte order, not a hex string.
  for (const auto& c : image.palette) palette.push_back({c[0], c[1], c[2]});
  document["palette"] = palette;
  Json keys = Json::array();
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyAction a = MatrixEntry(image, key);
    const std::array<Byte, 4> entry = {a.type, a.b1, a.b2, a.b3};
    Json described = {{"index", key},
                      {"name", KeyName(key)},
                      {"entry", entry},
                      {"action", DescribeAction(entry)},
                      {"enabled", KeyEnabled(image, key)}};
    // An assignment is attached only when words are given and key_actions has an entry for this
    // index; keys past its end get none.
    if (words != nullptr && static_cast<std::size_t>(key) < words->key_actions.size())
      described["assignment"] = words->key_actions[static_cast<std::size_t>(key)];
    keys.push_back(described);
  }
  document["keys"] = keys;
  // Without words the document has no "macros" member at all, not an empty list.
  if (words != nullptr) document["macros"] = words->macros;
  Json slots = Json::array();
  // All-zero slots are skipped, so each kept slot carries its own index and a gap means an empty
  // slot.
  for (std::size_t slot = 0; slot < image.macro_slots.size(); ++slot) {
    if (AllZero(image.macro_slots[slot])) continue;
    slots.push_back({{"slot", slot}, {"bytes", HexBytes(image.macro_slots[slot])}});
  }
  document["macro_slots"] = slots;
  Json tables = Json::array();
  // Unlike the text report, tables carry their 0-based index instead of a DIY name.
  for (std::size_t table = 0; table < image.key_colour_tables.size(); ++table) {
    if (AllZero(image.key_colour_tables[table])) continue;
    tables.push_back({{"table", table}, {"bytes", HexBytes(image.key_colour_tables[table])}});
  }
  document["colour_tables"] = tables;
  // A node path need not be valid UTF-8: such bytes become U+FFFD.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vantor::cli
