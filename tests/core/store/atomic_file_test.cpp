/*
 * Tests for writing a file atomically and for reading files into fixed buffers. A write joins its
 * parts in order into a temporary file in the target's folder, then puts that file in place of the
 * target. The tests check that a replaced file keeps its permissions and that a symbolic link
 * stays a link. They check that any failure leaves the old content, leaves no temporary behind and
 * gives a message that names the target and the reason. Reads fill only as far as the file
 * reaches, and they refuse folders and pipes. Temporary names follow a pattern that
 * `IsTemporaryOf` recognises, even for names of the longest allowed length.
 */
#include "store/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_writers.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {
namespace fs = std::filesystem;

// A fresh folder under the system's temporary directory, removed afterwards.
class AtomicFileTest : public ::testing::Test {
 protected:
  // Builds a run of n values where each is first plus its index, cast to Byte; for example,
  // Bytes(3, 7) gives 7, 8, 9. The tests use it so that parts and old content differ from one
  // another.
  static std::vector<Byte> Bytes(std::size_t n, Byte first) {
    std::vector<Byte> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<Byte>(first + i);
    return v;
  }
  // Lists the bare names in the test folder. `directory_iterator` gives no fixed order, so callers
  // compare only against empty or one-name lists.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  // temp_ is declared before dir_, so it is built first; dir_ reads its path during construction.
  TempDir temp_{"vantor-atomic"};
  const fs::path dir_ = temp_.path();
};

TEST_F(AtomicFileTest, WritesThePartsOneAfterAnotherAndLeavesNoTemporary) {
  const auto a = Bytes(10, 1);
  const auto b = Bytes(300, 100);
  const fs::path path = dir_ / "keymap.bin";
  // The two parts must land back to back: 10 bytes of a, then 300 of b, 310 in all.
  const Status result = WriteFileAtomically(path, {a, b});
  ASSERT_TRUE(result.ok) << result.error;

  std::vector<Byte> expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(ReadBytes(path), expected);
  // Only the target is left; a temporary in the folder would show up as a second name.
  EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"});

  // Replacing a longer file leaves nothing of its tail.
  ASSERT_TRUE(WriteFileAtomically(path, {a}).ok);
  EXPECT_EQ(ReadBytes(path), a);
  EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"});
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissions) {
  const fs::path path = dir_ / "keymap.bin";
  WriteBytes(path, Bytes(4, 0));
  // Sets mode 0600 on purpose, so the check below proves the replacement copied the old mode
  // rather than getting a default one.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ASSERT_TRUE(WriteFileAtomically(path, {Bytes(8, 9)}).ok);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, WritingThroughASymbolicLinkKeepsTheLink) {
  const fs::path real = dir_ / "real.bin";
  const fs::path link = dir_ / "keymap.bin";
  WriteBytes(real, Bytes(4, 0));
  // The link target is relative, so it resolves inside dir_. The write must follow the link to
  // real.bin rather than put a plain file in the link's place.
  fs::create_symlink("real.bin", link);
  ASSERT_TRUE(WriteFileAtomically(link, {Bytes(6, 50)}).ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), Bytes(6, 50));
}

TEST_F(AtomicFileTest, MissingFolderFailsWithAReason) {
  const fs::path path = dir_ / "absent" / "keymap.bin";
  const Status result = WriteFileAtomically(path, {Bytes(4, 0)});
  EXPECT_FALSE(result.ok);
  // The message must name the missing folder, and the write must not create that folder.
  EXPECT_NE(result.error.find("absent"), std::string::npos) << result.error;
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

TEST_F(AtomicFileTest, InterruptedWriteLeavesTheOldFileAndReportsFailure) {
  // A full disk (half the bytes really written), a failed flush, a failed rename.
  for (const auto step : {FaultyFile::Step::kFullAfter, FaultyFile::Step::kFinish,
                          FaultyFile::Step::kCommit}) {
    // Labels any failure with the numeric value of the step, because the three passes share the
    // same assertions.
    SCOPED_TRACE(static_cast<int>(step));
    const fs::path path = dir_ / "keymap.bin";
    const auto old_content = Bytes(1000, 7);
    // Each pass restores the 1000-byte old content, so a pass never depends on what the one before
    // left.
    WriteBytes(path, old_content);

    // With kFullAfter and a limit of 1000, the disk fills halfway through the 2000-byte first
    // part. The other steps get past the writes and fail later.
    const FaultyWriter writer(step, 1000);
    const Status result = WriteFileAtomically(path, {Bytes(2000, 1), Bytes(10, 3)}, writer);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ReadBytes(path), old_content);
    EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"}) << "temporary left behind";
  }
}

TEST_F(AtomicFileTest, InterruptedFirstWriteLeavesNoFile) {
  // The disk fills after 50 of the 100 bytes. Since no target existed, the folder must end up
  // empty, with neither a partial target nor a temporary.
  const DiskFullWriter writer(50);
  EXPECT_FALSE(WriteFileAtomically(dir_ / "MacroDefine.bin", {Bytes(100, 0)}, writer).ok);
  EXPECT_TRUE(Names().empty());
}

// Notes the name of every temporary it creates.
class RecordingWriter : public FileWriter {
 public:
  // Records the name and then hands off to the base `FileWriter`, so a real temporary is still
  // created and the write can finish. Create is const, so the record is held in a mutable member.
  Status Create(const fs::path& temporary, std::optional<fs::perms> permissions,
                std::unique_ptr<NewFile>& file) const override {
    created.push_back(temporary.filename().string());
    return FileWriter::Create(temporary, permissions, file);
  }
  mutable std::vector<std::string> created;
};

TEST_F(AtomicFileTest, FileNamesOfTheLongestLengthAreWrittenAndReplaced) {
  // 255 bytes is the longest name a Linux folder takes; the temporary must fit
  // too, and is cut before a UTF-8 sequence, not inside one.
  std::string two_byte_letters;
  // 125 two-byte letters plus ".bin" make a 254-byte name, next to the 255-byte name of x's.
  for (int i = 0; i < 125; ++i) two_byte_letters += "\xC3\xBC";  // u with diaeresis
  for (const std::string& name : {std::string(251, 'x') + ".bin", two_byte_letters + ".bin"}) {
    SCOPED_TRACE(name.size());
    const fs::path path = dir_ / name;
    // The first write creates the file and the second replaces it, so the temporary's length is
    // checked in both cases.
    for (const Byte first : {Byte{1}, Byte{2}}) {
      // A new writer for each write, so created holds exactly that write's temporary.
      const RecordingWriter writer;
      const Status result = WriteFileAtomically(path, {Bytes(20, first)}, writer);
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(ReadBytes(path), Bytes(20, first));
      EXPECT_EQ(Names(), std::vector<std::string>{name});
      ASSERT_EQ(writer.created.size(), 1u);
      const std::string& temporary = writer.created[0];
      EXPECT_LE(temporary.size(), 255u);
      // "." + the name's first bytes + ".<12 digits>.tmp"
      const std::size_t kept = temporary.size() - 18;
      EXPECT_EQ(temporary.substr(0, 1 + kept), "." + name.substr(0, kept));
      // 236 is the floor because the two-byte name must drop one more byte to keep the cut even.
      EXPECT_GE(kept, 236u);
      // Two-byte letters start at even offsets of the name, so the cut is too.
      if (name[0] != 'x') {
        EXPECT_EQ(kept % 2, 0u) << temporary;
      }
    }
    // Removes the file so that the folder holds only the next name, which the Names check
    // requires.
    fs::remove(path);
  }
}

TEST_F(AtomicFileTest, TargetThatIsAFolderStaysAndTheWriteFails) {
  const fs::path path = dir_ / "keymap.bin";
  fs::create_directory(path);
  // A file inside the folder proves the folder's contents survive the failed write as well as the
  // folder itself.
  WriteBytes(path / "inside", Bytes(3, 1));
  const Status result = WriteFileAtomically(path, {Bytes(8, 0)});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("keymap.bin"), std::string::npos) << result.error;
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(ReadBytes(path / "inside"), Bytes(3, 1));
  EXPECT_EQ(Names(), std::vector<std::string>{"keymap.bin"}) << "temporary left behind";
}

TEST_F(AtomicFileTest, ReadFillsOnlyAsFarAsTheFileReaches) {
  const fs::path path = dir_ / "short.bin";
  WriteBytes(path, Bytes(5, 1));

  std::vector<Byte> out(8, 0xEE);
  // Starts at 99 so the check shows that the read really set the count.
  std::size_t got = 99;
  ASSERT_TRUE(ReadFileInto(path, out, &got));
  EXPECT_EQ(got, 5u);
  // The three bytes past the file's 5 keep their 0xEE, so the read leaves the unfilled tail alone.
  EXPECT_EQ(out, (std::vector<Byte>{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}));

  // A longer file: its excess is ignored.
  std::vector<Byte> small(3, 0);
  ASSERT_TRUE(ReadFileInto(path, small, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(small, (std::vector<Byte>{1, 2, 3}));
}

TEST_F(AtomicFileTest, ReadIntoPartsFillsThemInOrder) {
  const fs::path path = dir_ / "parts.bin";
  WriteBytes(path, Bytes(6, 1));
  std::vector<Byte> first(4, 0xEE);
  std::vector<Byte> second(4, 0xEE);
  std::vector<Byte> third(4, 0xEE);
  std::size_t got = 0;
  // Parts fill in order, each to its size: 4 bytes into first and 2 into second, while third is
  // never touched.
  ASSERT_TRUE(ReadFileIntoParts(path, {first, second, third}, &got));
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(first, (std::vector<Byte>{1, 2, 3, 4}));
  EXPECT_EQ(second, (std::vector<Byte>{5, 6, 0xEE, 0xEE}));
  EXPECT_EQ(third, std::vector<Byte>(4, 0xEE));
}

TEST_F(AtomicFileTest, ReadOfAMissingFileAFolderOrAPipeFails) {
  std::vector<Byte> out(4, 0xEE);
  std::size_t got = 99;
  EXPECT_FALSE(ReadFileInto(dir_ / "missing.bin", out, &got));
  // A failed read resets the count to 0.
  EXPECT_EQ(got, 0u);
  // The count argument is optional; this call and the pipe call pass none.
  EXPECT_FALSE(ReadFileInto(dir_, out));
  // A pipe without a writer would block a plain open for ever.
  ASSERT_EQ(mkfifo((dir_ / "pipe.bin").c_str(), 0600), 0);
  EXPECT_FALSE(ReadFileInto(dir_ / "pipe.bin", out));
  // A refused pipe leaves the buffer unchanged.
  EXPECT_EQ(out, std::vector<Byte>(4, 0xEE));
}

TEST_F(AtomicFileTest, ReadsSayWhichFileAndWhy) {
  ASSERT_EQ(mkfifo((dir_ / "pipe.bin").c_str(), 0600), 0);
  // A missing parent folder gives the same reason as a missing file, and the pipe is refused with
  // a reason of the function's own wording.
  const std::pair<fs::path, std::string> cases[] = {
      {dir_ / "missing.bin", "No such file or directory"},
      {dir_, "Is a directory"},
      {dir_ / "pipe.bin", "not a regular file"},
      {dir_ / "missing" / "x.bin", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    std::vector<Byte> out(4);
    const Status status = ReadFileInto(path, out);
    // The full message quotes the path and ends with the reason, and the reason is also given on
    // its own in status.reason.
    EXPECT_EQ(status.error, "cannot read \"" + path.string() + "\": " + reason);
    EXPECT_EQ(status.reason, reason);
  }
}

// Whatever step fails, the message names the file the caller asked for, never
// the temporary, and ends with the reason.
TEST_F(AtomicFileTest, FailedWritesNameTheTargetAndTheReason) {
  const fs::path path = dir_ / "keymap.bin";
  const std::pair<FaultyFile::Step, std::string> cases[] = {
      {FaultyFile::Step::kFullAfter, "No space left on device"},
      {FaultyFile::Step::kFinish, "Input/output error"},
      {FaultyFile::Step::kCommit, "rename refused"},
  };
  for (const auto& [step, reason] : cases) {
    // The limit of 10 lies inside the 100-byte write, so kFullAfter fails while writing. The other
    // steps fail later, at their own stage.
    const FaultyWriter writer(step, 10);
    const Status status = WriteFileAtomically(path, {Bytes(100, 0)}, writer);
    EXPECT_EQ(status.error, "cannot write \"" + path.string() + "\": " + reason);
    // No target existed before, so each failing case must leave the folder empty.
    EXPECT_TRUE(Names().empty());
  }
}

// A temporary of the target's pattern is offered to the writer to remove
// before the next write; other names are not.
TEST_F(AtomicFileTest, TemporariesOfTheTargetAreRecognised) {
  const fs::path target = dir_ / "keymap.bin";
  EXPECT_TRUE(IsTemporaryOf(dir_ / ".keymap.bin.0123456789ab.tmp", target));
  // Uppercase hex letters and an 11-character middle part both break the pattern, as does another
  // file's name or the target itself.
  EXPECT_FALSE(IsTemporaryOf(dir_ / ".keymap.bin.0123456789AB.tmp", target));
  EXPECT_FALSE(IsTemporaryOf(dir_ / ".keymap.bin.0123456789a.tmp", target));
  EXPECT_FALSE(IsTemporaryOf(dir_ / ".other.bin.0123456789ab.tmp", target));
  EXPECT_FALSE(IsTemporaryOf(dir_ / "keymap.bin", target));

  // The temporaries a write really makes have the pattern.
  const RecordingWriter writer;
  // The Status is tested directly here, not through .ok.
  ASSERT_TRUE(WriteFileAtomically(target, {Bytes(3, 0)}, writer));
  ASSERT_EQ(writer.created.size(), 1u);
  EXPECT_TRUE(IsTemporaryOf(dir_ / writer.created[0], target));
}

}  // namespace
}  // namespace vantor
