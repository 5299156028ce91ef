// The configuration files in the data directory: keymap.bin (settings image +
// key table, 206916 bytes), VER.bin (the updater's firmware version, read
// only), MacroDefine.bin (macro definitions) and the profile folder.
//
// No file has a header, version or checksum: each is one or two fixed blocks
// written byte for byte. Reads accept short files (the blocks fill as far as
// the file reaches, the rest keeps its content) and ignore excess bytes; every
// write goes through WriteFileAtomically.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "format/config_state.h"
#include "format/firmware_version.h"
#include "format/key_table.h"
#include "format/settings_image.h"
#include "format/status.h"
#include "store/atomic_file.h"

namespace vantor {

inline constexpr std::size_t kConfigurationFileSize = kSettingsImageSize + kKeyTableSize;  // 206916
static_assert(kConfigurationFileSize == 206916);
inline constexpr std::size_t kVerFileReadSize = 12;  // VER.bin: only the first 12 bytes are read

// The data directory: where every data file lives (file names are appended to
// it), and the writer that writes them. The platform layer decides which
// directory that is; tests pass a temporary folder and, to make writes fail, a
// writer of their own (it must outlive the DataDir).
class DataDir {
 public:
  explicit DataDir(std::filesystem::path dir, const FileWriter& writer = DefaultFileWriter())
      : dir_(std::move(dir)), writer_(&writer) {}

  const std::filesystem::path& Path() const { return dir_; }
  const FileWriter& Writer() const { return *writer_; }

  std::filesystem::path Keymap() const { return dir_ / "keymap.bin"; }
  std::filesystem::path MacroDefine() const { return dir_ / "MacroDefine.bin"; }
  std::filesystem::path Ver() const { return dir_ / "VER.bin"; }
  std::filesystem::path ProfileFolder() const { return dir_ / "Configure"; }
  std::filesystem::path Updater() const { return dir_ / "Vantor_Update"; }

 private:
  std::filesystem::path dir_;
  const FileWriter* writer_;
};

// kFull reads the settings image and the key table; kKeyTableOnly reads only
// the key table and leaves the image in memory (with its unsent edits) as it
// is. The mode is given per call, so a key-table-only load never carries over
// to the next load.
enum class KeyTableLoad { kFull, kKeyTableOnly };

enum class KeyTableSource {
  kLoaded,        // keymap.bin was read
  kCreated,       // it was missing and has been created (current image + zero key table)
  kCreateFailed,  // it was missing and could not be created; `error` says why
  kUnreadable,    // it exists but cannot be read; file and key table left as they were
};

struct KeyTableLoadResult {
  KeyTableSource source = KeyTableSource::kLoaded;
  std::size_t bytes_read = 0;  // bytes taken from keymap.bin (kLoaded)
  std::string error;  // one sentence with the system's reason (kCreateFailed, kUnreadable)
};

// Loads keymap.bin:
// - when it can be read: in full mode its first 10056 bytes go into `image`
//   (key-table-only mode reads them and throws them away), the next 196860
//   into `key_table`; a short file fills as far as it reaches;
// - when it is missing: `key_table` is zeroed and keymap.bin is created with
//   the current `image` followed by the zeroed table;
// - when it exists but cannot be read: neither the file nor `key_table` is
//   touched (replacing or clearing either would lose what the file holds);
// and in every case byte 0 of records 0..112 becomes the key's default virtual
// key from `default_key_codes` afterwards (in memory only), so that the key
// records carry their virtual keys whatever the file held. The key catalogue
// gives the codes: LoadKeyTable(dir, mode, image, table, DefaultKeyCodes()).
// Callers may ignore the result.
KeyTableLoadResult LoadKeyTable(const DataDir& dir, KeyTableLoad mode, SettingsImage& image,
                                KeyTable& key_table,
                                std::span<const Byte, kKeyCount> default_key_codes);

// Writes `image` followed by `key_table` (206916 bytes) to `path`, atomically.
// The one layout of keymap.bin and of full profile files.
Status WriteConfigurationFile(const DataDir& dir, const std::filesystem::path& path,
                              const SettingsImage& image, const KeyTable& key_table);
// Reads a file of that layout into `image` and `key_table` (a short file fills
// as far as it reaches). Fails, with the reason, when it cannot be opened.
Status ReadConfigurationFile(const std::filesystem::path& path, SettingsImage& image,
                             KeyTable& key_table, std::size_t* bytes_read = nullptr);

// keymap.bin := image + key table (the working configuration).
Status SaveConfiguration(const DataDir& dir, const SettingsImage& image, const KeyTable& key_table);
// SaveConfiguration bound to `dir`, for code that writes keymap.bin without
// knowing where it lives (the key assignment's commit).
std::function<Status(const SettingsImage&, const KeyTable&)> KeymapSaver(const DataDir& dir);
// keymap.bin := device copy + key table copy (what the keyboard was last sent),
// written when the program ends so that unsent edits are not kept.
Status SaveDeviceCopies(const DataDir& dir, const ConfigState& state);

// The firmware version the updater carries: VER.bin's character 5 is the major
// digit and character 7 the minor digit, each minus the code of "0" (byte
// arithmetic, so the letter A gives 17). A missing VER.bin, or one too short to
// hold character 7, gives 0.0, which never offers an update.
FirmwareVersion LoadFirmwareFileVersion(const DataDir& dir);

}  // namespace vantor
