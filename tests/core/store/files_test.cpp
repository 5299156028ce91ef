/*
 * Tests for the data folder's files: the paths `DataDir` names, restoring the default key codes,
 * loading and saving keymap.bin, and reading the firmware version from VER.bin. keymap.bin holds
 * the settings image followed by the key table. `LoadKeyTable` fills both, in that order, as far
 * as the file reaches, and then puts the default key code into byte zero of each key record. A
 * missing file is created from the image in memory plus an all-zero table, while an unreadable one
 * is left alone. Saves go through `WriteFileAtomically`, so a failed save keeps the old keymap.
 */
#include "store/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "support/file_writers.h"
#include "support/other_user.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh ConfigState, so edits made by one test never reach another.
  void SetUp() override { state_ = std::make_unique<ConfigState>(); }

  // A pattern that differs from every block's zero state.
  static std::vector<Byte> Pattern(std::size_t n, Byte seed) {
    std::vector<Byte> v(n);
    // For example, seed 1 gives 1, 8, 15, and so on.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<Byte>(seed + i * 7 + i / 251);
    return v;
  }
  static std::vector<Byte> Of(std::span<const Byte> bytes) { return {bytes.begin(), bytes.end()}; }
  static std::vector<Byte> Joined(std::span<const Byte> a, std::span<const Byte> b) {
    std::vector<Byte> v(a.begin(), a.end());
    v.insert(v.end(), b.begin(), b.end());
    return v;
  }
  // The table a load leaves in memory when no file supplies one: all zeros except the default key
  // codes.
  static KeyTable TableWithDefaultsOnly() {
    KeyTable table{};
    RestoreDefaultKeyCodes(table);
    return table;
  }

  TempDir temp_{"vantor-files"};
  const fs::path root_ = temp_.path();
  std::unique_ptr<ConfigState> state_;
};

TEST_F(FilesTest, DataDirNamesEveryFileInsideIt) {
  const DataDir dir(root_);
  EXPECT_EQ(dir.Keymap(), root_ / "keymap.bin");
  EXPECT_EQ(dir.MacroDefine(), root_ / "MacroDefine.bin");
  EXPECT_EQ(dir.Ver(), root_ / "VER.bin");
  EXPECT_EQ(dir.ProfileFolder(), root_ / "Configure");
  EXPECT_EQ(dir.Updater(), root_ / "Vantor_Update");
}

TEST_F(FilesTest, RestoreDefaultKeyCodesSetsByteZeroOfTheKeyRecordsOnly) {
  KeyTable table{};
  for (auto& record : table.records) {
    record.vk = 0xAB;
    record.kind = 3;
  }
  RestoreDefaultKeyCodes(table);
  for (std::size_t i = 0; i < kKeyRecordCount; ++i) {
    SCOPED_TRACE(i);
    // Only the first kKeyCount records get a default; the records after them keep 0xAB, and kind
    // is never touched.
    const Byte expected = i < kKeyCount ? DefaultVirtualKey(static_cast<int>(i)) : 0xAB;
    EXPECT_EQ(table.records[i].vk, expected);
    EXPECT_EQ(table.records[i].kind, 3);
  }
}

TEST_F(FilesTest, FirstStartCreatesImageAndZeroKeyTableWithDefaultsOnlyInMemory) {
  const DataDir dir(root_);
  // Both edits are made before the load, to show that the image is written as it stands while the
  // key table is replaced.
  state_->image.lighting.effect = 5;  // whatever the image holds is what the file gets
  state_->key_table.records[7].kind = 2;

  const KeyTableLoadResult result =
      LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(result.source, KeyTableSource::kCreated);

  const std::vector<Byte> file = ReadBytes(dir.Keymap());
  ASSERT_EQ(file.size(), 206916u);
  const KeyTable zero{};
  // The created file is the image followed by a zero table, even though the table in memory gets
  // the default key codes.
  EXPECT_EQ(file, Joined(state_->image.bytes(), zero.bytes()));
  EXPECT_EQ(state_->key_table, TableWithDefaultsOnly());
}

TEST_F(FilesTest, FirstStartWithNothingAnywhereGivesZerosEverywhere) {
  const DataDir dir(root_);
  LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  // The device copy is taken from the loaded image, so it must equal the image.
  state_->TakeDeviceCopy();
  EXPECT_EQ(state_->image, SettingsImage{});
  EXPECT_EQ(state_->device_copy, SettingsImage{});
  // The file holds zeros throughout, so a default image and a new table both write as zeros.
  EXPECT_EQ(ReadBytes(dir.Keymap()), std::vector<Byte>(206916, 0));
}

TEST_F(FilesTest, MissingFileThatCannotBeCreatedStillClearsTheTableAndSetsDefaults) {
  const DataDir dir(root_ / "absent");
  // Record 200 is set so the check below proves the table was cleared, even though the file could
  // not be created.
  state_->key_table.records[200].kind = 9;
  const KeyTableLoadResult result =
      LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(result.source, KeyTableSource::kCreateFailed);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(state_->key_table, TableWithDefaultsOnly());
  // The missing folder is not created either.
  EXPECT_FALSE(fs::exists(root_ / "absent"));
}

TEST_F(FilesTest, KeymapOfExactlyTheImageSizeLeavesTheKeyTable) {
  const DataDir dir(root_);
  const auto image_bytes = Pattern(kSettingsImageSize, 1);
  WriteBytes(dir.Keymap(), image_bytes);

  const KeyTableLoadResult result =
      LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(result.source, KeyTableSource::kLoaded);
  EXPECT_EQ(result.bytes_read, kSettingsImageSize);
  EXPECT_EQ(Of(state_->image.bytes()), image_bytes);
  // A file that stops at the image's end gives the table nothing, so the table keeps only the
  // defaults.
  EXPECT_EQ(state_->key_table, TableWithDefaultsOnly());
  EXPECT_EQ(ReadBytes(dir.Keymap()).size(), kSettingsImageSize) << "a loaded file is not rewritten";
}

TEST_F(FilesTest, ShortAndLongFilesFillAsFarAsTheyReach) {
  const DataDir dir(root_);
  // Reaches 100 bytes into the key table; the rest keeps what it held.
  auto content = Pattern(kSettingsImageSize + 100, 3);
  WriteBytes(dir.Keymap(), content);
  for (auto& record : state_->key_table.records) record.count = 0x55;
  LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  const auto table = state_->key_table.bytes();
  // Starts at 1 because byte zero is the first record's key code, which the load then overwrites
  // with its default.
  for (std::size_t i = 1; i < 100; ++i) ASSERT_EQ(table[i], content[kSettingsImageSize + i]) << i;
  EXPECT_EQ(state_->key_table.records[0].count, 0x55);  // byte 257 lies past the file's end

  // A longer file: the excess is ignored.
  content = Pattern(kConfigurationFileSize + 500, 9);
  WriteBytes(dir.Keymap(), content);
  // A file 500 bytes longer than needed still reports only kConfigurationFileSize bytes read.
  const KeyTableLoadResult result =
      LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(result.bytes_read, kConfigurationFileSize);
  EXPECT_EQ(Of(state_->image.bytes()),
            std::vector<Byte>(content.begin(), content.begin() + kSettingsImageSize));
}

TEST_F(FilesTest, KeyTableOnlyModeLeavesTheImageAndTheNextLoadIsFull) {
  const DataDir dir(root_);
  const auto file = Pattern(kConfigurationFileSize, 5);
  WriteBytes(dir.Keymap(), file);
  state_->image.lighting.brightness = 42;  // an unsent edit
  const SettingsImage edited = state_->image;

  LoadKeyTable(dir, KeyTableLoad::kKeyTableOnly, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(state_->image, edited);
  KeyTable expected{};
  // The expected table is the file's tail after the image, with default key codes on top.
  std::copy(file.begin() + kSettingsImageSize, file.end(), expected.bytes().begin());
  RestoreDefaultKeyCodes(expected);
  EXPECT_EQ(state_->key_table, expected);

  // The key-table-only mode leaves nothing behind, so the next full load reads the image from the
  // file again.
  LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(Of(state_->image.bytes()),
            std::vector<Byte>(file.begin(), file.begin() + kSettingsImageSize));
}

TEST_F(FilesTest, KeyTableOnlyModeOnAMissingFileWritesTheImageInMemory) {
  const DataDir dir(root_);
  state_->image.game_mode = 1;
  // In this mode a missing file is still created from the image in memory, so the set game_mode
  // value shows up in it.
  LoadKeyTable(dir, KeyTableLoad::kKeyTableOnly, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(state_->image.game_mode, 1);
  EXPECT_EQ(ReadBytes(dir.Keymap())[7476], 1);
}

TEST_F(FilesTest, UnreadableKeymapIsNeitherReplacedNorClearedInMemory) {
  const DataDir dir(root_);
  // A folder at the keymap path exists but cannot be read as a file.
  fs::create_directory(dir.Keymap());  // exists, cannot be read as a file
  state_->key_table.records[20].kind = 6;
  const KeyTableLoadResult result =
      LoadKeyTable(dir, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  EXPECT_EQ(result.source, KeyTableSource::kUnreadable);
  EXPECT_TRUE(fs::is_directory(dir.Keymap()));
  EXPECT_EQ(state_->key_table.records[20].kind, 6);
  // The table is not cleared (kind stays 6), but the default key codes are still applied.
  EXPECT_EQ(state_->key_table.records[20].vk, DefaultVirtualKey(20));
}

// A keymap.bin of mode 0600 that belongs to someone else: the load says which
// file and why, and leaves it alone.
TEST_F(FilesTest, UnreadableKeymapSaysWhy) {
  const DataDir dir(root_);
  WriteBytes(dir.Keymap(), {1, 2, 3});
  fs::permissions(dir.Keymap(), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  // A non-root owner also drops its own access. For root, mode 0600 already locks out the other
  // user.
  if (geteuid() != 0) fs::permissions(dir.Keymap(), fs::perms::none, fs::perm_options::replace);
  // The load runs inside `AsAnotherUser`, and only its error message is carried out of the lambda.
  const std::string error = AsAnotherUser([&] {
    auto state = std::make_unique<ConfigState>();
    return LoadKeyTable(dir, KeyTableLoad::kFull, state->image, state->key_table, DefaultKeyCodes())
        .error;
  });
  EXPECT_EQ(error, "cannot read " + Quoted(dir.Keymap()) + ": Permission denied");
  // Gives the owner read access back so the bytes can be checked; the file must still hold its
  // three bytes.
  if (geteuid() != 0) fs::permissions(dir.Keymap(), fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_EQ(ReadBytes(dir.Keymap()), (std::vector<Byte>{1, 2, 3}));
}

TEST_F(FilesTest, SaveConfigurationAndDeviceCopiesRoundTrip) {
  const DataDir dir(root_);
  auto& s = *state_;
  const auto image = Pattern(kSettingsImageSize, 11);
  const auto table = Pattern(kKeyTableSize, 13);
  std::copy(image.begin(), image.end(), s.image.bytes().begin());
  std::copy(table.begin(), table.end(), s.key_table.bytes().begin());

  ASSERT_TRUE(SaveConfiguration(dir, s.image, s.key_table).ok);
  EXPECT_EQ(ReadBytes(dir.Keymap()), Joined(image, table));

  auto loaded = std::make_unique<ConfigState>();
  EXPECT_EQ(LoadKeyTable(dir, KeyTableLoad::kFull, loaded->image, loaded->key_table, DefaultKeyCodes()).source,
            KeyTableSource::kLoaded);
  EXPECT_EQ(loaded->image, s.image);
  // A reloaded table equals the saved one except for the key codes the load restores.
  KeyTable expected = s.key_table;
  RestoreDefaultKeyCodes(expected);
  EXPECT_EQ(loaded->key_table, expected);

  // The device copies, not the edited blocks, are written when the program ends.
  s.device_copy.report_rate = 2;
  s.key_table_copy.records[3].kind = 7;
  // `SaveDeviceCopies` writes device_copy and key_table_copy, not the edited image and table.
  ASSERT_TRUE(SaveDeviceCopies(dir, s).ok);
  EXPECT_EQ(ReadBytes(dir.Keymap()), Joined(s.device_copy.bytes(), s.key_table_copy.bytes()));
}

TEST_F(FilesTest, FailedSaveKeepsTheOldKeymapAndSaysSo) {
  const DataDir good(root_);
  ASSERT_TRUE(SaveConfiguration(good, state_->image, state_->key_table).ok);
  const auto before = ReadBytes(good.Keymap());

  const DiskFullWriter writer(100);  // the disk fills after 100 bytes
  // Same folder as good, but with a writer whose disk fills after 100 bytes, so every save through
  // full fails partway.
  const DataDir full(root_, writer);
  state_->image.report_rate = 3;
  const Status result = SaveConfiguration(full, state_->image, state_->key_table);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("No space"), std::string::npos);
  EXPECT_EQ(ReadBytes(good.Keymap()), before);
  // The device copies go through the same writer and fail the same way, again without touching the
  // keymap.
  EXPECT_FALSE(SaveDeviceCopies(full, *state_).ok);
  EXPECT_EQ(ReadBytes(good.Keymap()), before);
}

TEST_F(FilesTest, FirmwareFileVersionFromCharactersFiveAndSeven) {
  struct Case {
    std::string content;
    Byte major;
    Byte minor;
  };
  const Case cases[] = {
      {"Tarvo1.2-xyz", 1, 2},     // digits
      {"zzzzz1z2zzzz", 1, 2},     // the other ten characters do not matter
      {"VER  A.9    ", 17, 9},    // a letter gives its code minus 0x30
      {"VER  /.0    ", 0xFF, 0},  // byte arithmetic wraps
      {"VER  3.4", 3, 4},         // eight bytes hold both digits
      {"VER  3.", 0, 0},          // too short to hold the minor digit: no version
      {"", 0, 0},
  };
  const DataDir dir(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Each case overwrites VER.bin. The version comes from characters 5 and 7, each minus 0x30 as
    // a Byte.
    WriteBytes(dir.Ver(), std::vector<Byte>(c.content.begin(), c.content.end()));
    const FirmwareVersion v = LoadFirmwareFileVersion(dir);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
  }
  fs::remove(dir.Ver());
  // With no VER.bin at all, the result is the default version, the same as content too short to
  // read.
  EXPECT_EQ(LoadFirmwareFileVersion(dir), FirmwareVersion{});
}

}  // namespace
}  // namespace vantor
