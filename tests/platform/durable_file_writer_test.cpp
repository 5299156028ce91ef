/*
 * Tests the atomic writer. WriteFileAtomically has a FileWriter create a new file, writes the
 * content into it and commits it over the target. DurableFileWriter makes that new file either
 * unnamed or as a named temporary ".<target>.<tag>.tmp" in the same folder. A NewFile goes through
 * Create, Write, Finish and Commit in that order. Killing a forked child between Finish and Commit
 * models a crash before the rename.
 */
#include "platform/linux/durable_file_writer.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "harness/temp_dir.h"

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

class DurableWriterTest : public ::testing::Test {
 protected:
  // Names are sorted so comparisons do not depend on the order the directory returns them in.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Starts a write of `target` in a child process and kills the child after
  // the content is written and flushed, before it is committed.
  void KillAWriteBeforeItsRename(const FileWriter& writer, const fs::path& target) {
    // The fork keeps the SIGKILL away from the test process. _exit skips the copied process's exit
    // handlers. Status 3 marks a write that failed before the kill, and 4 is reached only if the
    // kill did not end the child. The parent's check therefore fails on both.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::unique_ptr<NewFile> file;
      const std::vector<Byte> content(100000, 0x42);
      if (!writer.Create(dir_ / ("." + target.filename().string() + ".0123456789ab.tmp"),
                         std::nullopt, file) ||
          !file->Write(content) || !file->Finish()) {
        _exit(3);
      }
      raise(SIGKILL);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  TempDir temp_{"vantor-durable"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DurableWriterTest, WritesAndReplacesThroughTheSyncedPath) {
  const fs::path target = dir_ / "keymap.bin";
  std::array<Byte, 4> first{1, 2, 3, 4};
  std::array<Byte, 2> second{9, 8};
  // The second write is shorter than the first. Reading into a 4-byte buffer returns n = 2, so no
  // old bytes from the earlier content survive past the new end.
  ASSERT_TRUE(WriteFileAtomically(target, {first}, DurableWriter()));
  ASSERT_TRUE(WriteFileAtomically(target, {second}, DurableWriter()));
  std::array<Byte, 4> back{};
  std::size_t n = 0;
  ASSERT_TRUE(ReadFileInto(target, back, &n));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[1], 8);
  // Only the target is left in the folder: no temporaries.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(DurableWriterTest, AFileInAMissingFolderCannotBeWritten) {
  std::array<Byte, 2> bytes{1, 2};
  const Status r = WriteFileAtomically(dir_ / "gone" / "keymap.bin", {bytes}, DurableWriter());
  EXPECT_FALSE(r.ok);
  // The error has the form cannot write "<path>": followed by the strerror text of the failing
  // call.
  EXPECT_EQ(r.error, "cannot write \"" + (dir_ / "gone" / "keymap.bin").string() +
                         "\": No such file or directory");
}

TEST_F(DurableWriterTest, BothKindsOfNewFileKeepTheReplacedFilesPermissions) {
  // The same check runs once with an unnamed new file and once with a named temporary.
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed);
    const DurableFileWriter writer(unnamed);
    const fs::path target = dir_ / "keymap.bin";
    WriteBytes(target, {1, 2, 3});
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    std::array<Byte, 2> bytes{7, 7};
    ASSERT_TRUE(WriteFileAtomically(target, {bytes}, writer));
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{7, 7}));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"});
  }
}

TEST_F(DurableWriterTest, AWriteKilledBeforeItsRenameLeavesNoFileBehind) {
  const fs::path target = dir_ / "keymap.bin";
  WriteBytes(target, {1, 2, 3});
  // With the default writer, a write killed after Finish leaves only the untouched keymap.bin with
  // its old bytes.
  KillAWriteBeforeItsRename(DurableWriter(), target);
  EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"});
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(DurableWriterTest, ANamedTemporaryOfAKilledWriteGoesWithTheNextWrite) {
  // Where files cannot be created without a name, a killed write leaves its
  // temporary; the next write of the same target removes it.
  const DurableFileWriter named(/*unnamed_files=*/false);
  const fs::path target = dir_ / "keymap.bin";
  WriteBytes(target, {1, 2, 3});
  WriteBytes(dir_ / "other.bin", {5});
  KillAWriteBeforeItsRename(named, target);
  KillAWriteBeforeItsRename(named, dir_ / "other.bin");
  // After both kills the folder holds four names: the two targets and their two temporaries.
  ASSERT_EQ(Names().size(), 4u);
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));

  std::array<Byte, 1> bytes{9};
  // Writing keymap.bin again clears its own stale temporary but must leave the one belonging to
  // other.bin.
  ASSERT_TRUE(WriteFileAtomically(target, {bytes}, named));
  EXPECT_EQ(Names(), (std::vector<std::string>{".other.bin.0123456789ab.tmp", "keymap.bin",
                                               "other.bin"}));
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{9}));
}

// A temporary still held open by an unfinished NewFile is not removed by another write of the same
// target. Its later Commit then wins with {1} and leaves only keymap.bin behind.
TEST_F(DurableWriterTest, ATemporaryAWriteIsStillUsingStays) {
  const DurableFileWriter named(/*unnamed_files=*/false);
  const fs::path target = dir_ / "keymap.bin";
  const fs::path live = dir_ / ".keymap.bin.aaaaaaaaaaaa.tmp";
  std::unique_ptr<NewFile> file;
  ASSERT_TRUE(named.Create(live, std::nullopt, file));
  std::array<Byte, 1> mine{1};
  ASSERT_TRUE(file->Write(mine));

  // Another write of the same target meanwhile: it leaves the live temporary.
  std::array<Byte, 1> theirs{2};
  ASSERT_TRUE(WriteFileAtomically(target, {theirs}, named));
  EXPECT_TRUE(fs::exists(live));

  ASSERT_TRUE(file->Finish());
  ASSERT_TRUE(file->Commit(target));
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"});
}

}  // namespace
}  // namespace vantor::platform
