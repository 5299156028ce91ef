/*
 * Tests how LoadMacroDefine and SaveMacroDefine move a MacroTable through MacroDefine.bin in a
 * DataDir. A missing file is created full of zeros, a save round-trips every byte, a short file
 * fills only the records it reaches, and a long file is cut at kMacroTableSize. A path that cannot
 * be read is left alone. Each test gets its own temporary folder, and WriteMacroDefine puts raw
 * bytes at the name the loader reads.
 */
#include "store/macro_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "harness/temp_dir.h"

namespace vantor {
namespace {

class MacroFileTest : public ::testing::Test {
 protected:
  void WriteMacroDefine(const std::vector<Byte>& bytes) {
    WriteBytes(folder_ / "MacroDefine.bin", bytes);
  }

  TempDir temp_{"vantor-macros"};
  const std::filesystem::path folder_ = temp_.path();
};

TEST_F(MacroFileTest, MissingFileIsCreatedZeroFilled) {
  const DataDir dir(folder_);
  MacroTable table{};
  // The stale name proves the load clears the whole table instead of only writing over what it
  // reads.
  table[0].SetName(u"stale");
  const MacroFileLoadResult result = LoadMacroDefine(dir, table);
  EXPECT_EQ(result.source, MacroFileSource::kCreated);
  EXPECT_EQ(table, MacroTable{});
  EXPECT_TRUE(MacroNames(table).empty());
  ASSERT_EQ(std::filesystem::file_size(dir.MacroDefine()), kMacroTableSize);
  const std::vector<Byte> bytes = ReadBytes(dir.MacroDefine());
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](Byte c) { return c == 0; }));
}

TEST_F(MacroFileTest, SaveAndLoadRoundTrip) {
  const DataDir dir(folder_);
  MacroTable table{};
  std::mt19937 rng(7);
  // The generator is seeded, so every byte gets a repeatable value and any field the save or load
  // skipped would show as a mismatch.
  for (Byte& b : table.bytes()) b = static_cast<Byte>(rng());
  ASSERT_TRUE(SaveMacroDefine(dir, table).ok);
  EXPECT_EQ(std::filesystem::file_size(dir.MacroDefine()), kMacroTableSize);
  MacroTable loaded{};
  const MacroFileLoadResult result = LoadMacroDefine(dir, loaded);
  EXPECT_EQ(result.source, MacroFileSource::kLoaded);
  EXPECT_EQ(result.bytes_read, kMacroTableSize);
  EXPECT_EQ(loaded, table);
}

TEST_F(MacroFileTest, ShortFileFillsAsFarAsItReachesAndLongFileIsCut) {
  const DataDir dir(folder_);
  MacroRecord record{};
  record.SetName(u"Macro_001");
  record.SetLoopCount(3);
  std::vector<Byte> bytes(record.bytes().begin(), record.bytes().end());
  bytes.resize(kMacroRecordSize + 100, 0x55);  // part of a second record
  WriteMacroDefine(bytes);

  MacroTable table{};
  // Record 5 lies past the end of the file, and the test expects it back as free.
  table[5].SetName(u"stale");
  LoadMacroDefine(dir, table);
  EXPECT_EQ(table[0], record);
  // The test checks both sides of the edge: the last byte the file reaches and the first one it
  // does not.
  EXPECT_EQ(table[1].name[99], 0x55);
  EXPECT_EQ(table[1].name[100], 0);
  EXPECT_TRUE(table[5].IsFree());
  EXPECT_EQ(std::filesystem::file_size(dir.MacroDefine()), bytes.size());  // not rewritten

  // The file runs 50 bytes past the table, yet bytes_read still stops at kMacroTableSize.
  bytes.assign(kMacroTableSize + 50, 0x11);
  WriteMacroDefine(bytes);
  const MacroFileLoadResult result = LoadMacroDefine(dir, table);
  EXPECT_EQ(result.bytes_read, kMacroTableSize);
  EXPECT_EQ(table[189].pad, 0x11);
}

TEST_F(MacroFileTest, UnreadableFileIsNotReplaced) {
  std::filesystem::create_directories(folder_ / "MacroDefine.bin");  // a folder in its place
  const DataDir dir(folder_);
  MacroTable table{};
  const MacroFileLoadResult result = LoadMacroDefine(dir, table);
  // The loader reports kUnreadable and leaves the table zeroed, and the folder in the file's place
  // is not replaced.
  EXPECT_EQ(result.source, MacroFileSource::kUnreadable);
  EXPECT_EQ(table, MacroTable{});
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "MacroDefine.bin"));
}

}  // namespace
}  // namespace vantor
