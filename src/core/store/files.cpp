#include "store/files.h"

#include <array>
#include <memory>

#include "store/paths.h"

namespace vantor {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kVerMajorAt = 5;  // VER.bin: character 5 is the major digit
constexpr std::size_t kVerMinorAt = 7;  // and character 7 the minor digit

}  // namespace

KeyTableLoadResult LoadKeyTable(const DataDir& dir, KeyTableLoad mode, SettingsImage& image,
                                KeyTable& key_table,
                                std::span<const Byte, kKeyCount> default_key_codes) {
  KeyTableLoadResult result;
  const fs::path path = dir.Keymap();
  Status read;
  if (mode == KeyTableLoad::kFull) {
    read = ReadConfigurationFile(path, image, key_table, &result.bytes_read);
  } else {
    // The file's image part is read past and dropped: the image in memory keeps its edits.
    auto scratch = std::make_unique<SettingsImage>();
    read = ReadConfigurationFile(path, *scratch, key_table, &result.bytes_read);
  }

  if (read) {
    result.source = KeyTableSource::kLoaded;
  } else if (Exists(path)) {
    // Present but unreadable: replacing it would destroy what it holds, and
    // clearing the table in memory would do the same at the next save.
    result.source = KeyTableSource::kUnreadable;
    result.error = read.error;
  } else {
    key_table = KeyTable{};
    const Status written = SaveConfiguration(dir, image, key_table);
    result.source = written ? KeyTableSource::kCreated : KeyTableSource::kCreateFailed;
    result.error = written.error;
  }
  SetKeyCodes(key_table, default_key_codes);
  return result;
}

Status WriteConfigurationFile(const DataDir& dir, const fs::path& path, const SettingsImage& image,
                              const KeyTable& key_table) {
  return WriteFileAtomically(path, {image.bytes(), key_table.bytes()}, dir.Writer());
}

Status ReadConfigurationFile(const fs::path& path, SettingsImage& image, KeyTable& key_table,
                             std::size_t* bytes_read) {
  return ReadFileIntoParts(path, {image.bytes(), key_table.bytes()}, bytes_read);
}

Status SaveConfiguration(const DataDir& dir, const SettingsImage& image, const KeyTable& key_table) {
  return WriteConfigurationFile(dir, dir.Keymap(), image, key_table);
}

std::function<Status(const SettingsImage&, const KeyTable&)> KeymapSaver(const DataDir& dir) {
  return [dir](const SettingsImage& image, const KeyTable& key_table) {
    return SaveConfiguration(dir, image, key_table);
  };
}

Status SaveDeviceCopies(const DataDir& dir, const ConfigState& state) {
  return WriteConfigurationFile(dir, dir.Keymap(), state.device_copy, state.key_table_copy);
}

FirmwareVersion LoadFirmwareFileVersion(const DataDir& dir) {
  std::array<Byte, kVerFileReadSize> head{};
  std::size_t got = 0;
  if (!ReadFileInto(dir.Ver(), head, &got) || got <= kVerMinorAt) return {};
  FirmwareVersion version;
  version.major = static_cast<Byte>(head[kVerMajorAt] - '0');
  version.minor = static_cast<Byte>(head[kVerMinorAt] - '0');
  return version;
}

}  // namespace vantor
