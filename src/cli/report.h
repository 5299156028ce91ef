// What `vantorctl dump` prints: the settings the keyboard holds, for people or
// as JSON.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "format/firmware_version.h"
#include "format/settings_image.h"

namespace vantor::cli {

struct DeviceDescription {
  std::filesystem::path command;
  std::filesystem::path listener;
  FirmwareVersion firmware;
  bool firmware_known = false;
};

// What the working configuration says of the keys and macros, in the words
// of `key set` and of a macro's text form.
struct ConfigurationWords {
  std::vector<std::string> key_actions;           // per key
  std::vector<std::vector<std::string>> macros;   // each macro's text, a line each
};

std::string DescribeText(const SettingsImage& image, const DeviceDescription& device);
// With `words`, each key also gets its "assignment" and the document the
// "macros".
std::string DescribeJson(const SettingsImage& image, const DeviceDescription& device,
                         const ConfigurationWords* words = nullptr);

// "Wave" for a known effect code, "unknown" otherwise.
std::string EffectName(Byte code);
// What a key action entry does, in words ("A", "Ctrl + C", "Volume up",
// "macro 3", "program key 0x41", "Fn").
std::string DescribeAction(const std::array<Byte, 4>& entry);

}  // namespace vantor::cli
