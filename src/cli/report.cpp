#include "report.h"

#include <cstdio>
#include <sstream>

#include "cli/effects.h"
#include "keys/catalogue.h"

namespace vantor::cli {
namespace {

std::string Hex(std::span<const Byte> bytes) {
  std::string out;
  char part[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(part, sizeof part, i ? " %02X" : "%02X", bytes[i]);
    out += part;
  }
  return out;
}

bool AllZero(std::span<const Byte> bytes) {
  for (Byte b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The name of the virtual key whose usage code is `usage` (the first one).
std::string NameOfUsage(Byte usage) {
  static const auto kByUsage = [] {
    std::array<int, 256> table;
    table.fill(-1);
    for (int vk = 255; vk >= 1; --vk) {
      if (UsageOf(vk) != 0) table[UsageOf(vk)] = vk;
    }
    return table;
  }();
  const int vk = kByUsage[usage];
  if (vk < 0) {
    char text[16];
    std::snprintf(text, sizeof text, "usage 0x%02X", usage);
    return text;
  }
  return Trimmed(ToUtf8(NameOf(vk)));
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string KeyName(int key) {
  if (key == kKeyFn) return "Fn";  // it has no virtual key of its own
  std::string name = Trimmed(ToUtf8(NameOf(KeyLayoutTable()[static_cast<std::size_t>(key)].vk)));
  return name.empty() ? "-" : name;
}

std::string Version(const DeviceDescription& device) {
  if (!device.firmware_known) return "unknown";
  return std::to_string(device.firmware.major) + "." + std::to_string(device.firmware.minor);
}

std::string DirectionName(Byte direction) {
  return direction < kDirectionNames.size() ? std::string(kDirectionNames[direction]) : "?";
}

}  // namespace

std::string EffectName(Byte code) {
  const Effect* effect = FindEffect(code);
  return effect ? std::string(effect->name) : "unknown";
}

std::string DescribeAction(const std::array<Byte, 4>& entry) {
  const KeyAction action{entry[0], entry[1], entry[2], entry[3]};
  if (std::u16string name = FunctionName(action); !name.empty()) return Trimmed(ToUtf8(name));
  switch (action.type) {
    case kActionKeys: {
      std::string text;
      for (Byte usage : {action.b1, action.b2, action.b3}) {
        if (usage == 0) continue;
        if (!text.empty()) text += " + ";
        text += NameOfUsage(usage);
      }
      return text.empty() ? "nothing" : text;
    }
    case kActionFn: return "Fn";
    case kActionConsumer: {
      char text[32];
      std::snprintf(text, sizeof text, "consumer control 0x%04X", action.b2 | (action.b3 << 8));
      return text;
    }
    case kActionMacro: return "macro " + std::to_string(action.b2);
    case kActionProgram: {
      return "program key " + Trimmed(ToUtf8(NameOf(action.b2)));
    }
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
    out << (i ? "," : "") << " " << i << ": " << Hex(image.palette[i]);
  }
  out << "\n";
  out << "Keys (index, name, matrix entry, action, enabled):\n";
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyAction a = MatrixEntry(image, key);
    const std::array<Byte, 4> entry = {a.type, a.b1, a.b2, a.b3};
    char head[16];
    std::snprintf(head, sizeof head, "  %3d  ", key);
    std::string name = KeyName(key);
    if (name.size() < 12) name.resize(12, ' ');
    out << head << name << "  " << Hex(entry) << "  " << DescribeAction(entry) << "  "
        << (KeyEnabled(image, key) ? "enabled" : "disabled") << "\n";
  }
  bool any = false;
  for (std::size_t slot = 0; slot < image.macro_slots.size(); ++slot) {
    if (AllZero(image.macro_slots[slot])) continue;
    if (!any) out << "Macro slots:\n";
    any = true;
    out << "  slot " << slot << ": " << Hex(image.macro_slots[slot]) << "\n";
  }
  if (!any) out << "Macro slots: all empty\n";
  any = false;
  for (std::size_t table = 0; table < image.key_colour_tables.size(); ++table) {
    if (AllZero(image.key_colour_tables[table])) continue;
    if (!any) out << "Colour tables:\n";
    any = true;
    out << "  DIY" << table + 1 << ": " << Hex(image.key_colour_tables[table]) << "\n";
  }
  if (!any) out << "Colour tables: all empty\n";
  return out.str();
}

std::string DescribeJson(const SettingsImage& image, const DeviceDescription& device) {
  std::ostringstream out;
  out << "{\n";
  out << "  \"device\": {\"command\": " << JsonString(device.command.string())
      << ", \"listener\": " << JsonString(device.listener.string())
      << ", \"firmware\": " << (device.firmware_known ? JsonString(Version(device)) : "null")
      << "},\n";
  const Lighting& l = image.lighting;
  out << "  \"lighting\": {\"effect\": " << int{l.effect}
      << ", \"effect_name\": " << JsonString(EffectName(l.effect)) << ", \"speed\": " << int{l.speed}
      << ", \"brightness\": " << int{l.brightness} << ", \"colour\": " << int{l.colour}
      << ", \"direction\": " << int{l.direction} << "},\n";
  out << "  \"options\": {\"game_mode\": " << int{image.game_mode}
      << ", \"win_lock\": " << int{image.win_lock}
      << ", \"response_time\": " << int{image.response_time}
      << ", \"response_time_ms\": " << 2 * image.response_time
      << ", \"report_rate\": " << int{image.report_rate} << "},\n";
  out << "  \"palette\": [";
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const auto& c = image.palette[i];
    out << (i ? ", " : "") << "[" << int{c[0]} << ", " << int{c[1]} << ", " << int{c[2]} << "]";
  }
  out << "],\n";
  out << "  \"keys\": [\n";
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyAction a = MatrixEntry(image, key);
    const std::array<Byte, 4> entry = {a.type, a.b1, a.b2, a.b3};
    out << "    {\"index\": " << key << ", \"name\": " << JsonString(KeyName(key))
        << ", \"entry\": [" << int{a.type} << ", " << int{a.b1} << ", " << int{a.b2} << ", "
        << int{a.b3} << "], \"action\": " << JsonString(DescribeAction(entry))
        << ", \"enabled\": " << (KeyEnabled(image, key) ? "true" : "false") << "}"
        << (key + 1 < static_cast<int>(kKeyCount) ? "," : "") << "\n";
  }
  out << "  ],\n";
  out << "  \"macro_slots\": [";
  bool first = true;
  for (std::size_t slot = 0; slot < image.macro_slots.size(); ++slot) {
    if (AllZero(image.macro_slots[slot])) continue;
    out << (first ? "\n" : ",\n") << "    {\"slot\": " << slot
        << ", \"bytes\": " << JsonString(Hex(image.macro_slots[slot])) << "}";
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
  out << "  \"colour_tables\": [";
  first = true;
  for (std::size_t table = 0; table < image.key_colour_tables.size(); ++table) {
    if (AllZero(image.key_colour_tables[table])) continue;
    out << (first ? "\n" : ",\n") << "    {\"table\": " << table
        << ", \"bytes\": " << JsonString(Hex(image.key_colour_tables[table])) << "}";
    first = false;
  }
  out << (first ? "]\n" : "\n  ]\n");
  out << "}\n";
  return out.str();
}

}  // namespace vantor::cli
