// What `vantorctl dump` prints: the settings the keyboard holds, for people or
// as JSON.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "format/firmware_version.h"
#include "format/settings_image.h"

namespace vantor::cli {

struct DeviceDescription {
  std::filesystem::path command;
  std::filesystem::path listener;
  FirmwareVersion firmware;
  bool firmware_known = false;
};

std::string DescribeText(const SettingsImage& image, const DeviceDescription& device);
std::string DescribeJson(const SettingsImage& image, const DeviceDescription& device);

// "Wave" for a known effect code, "unknown" otherwise.
std::string EffectName(Byte code);
// What a key action entry does, in words ("A", "Ctrl + C", "Volume up",
// "macro 3", "program key 0x41", "Fn").
std::string DescribeAction(const std::array<Byte, 4>& entry);

}  // namespace vantor::cli
