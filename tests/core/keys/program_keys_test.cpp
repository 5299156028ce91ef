/*
 * Tests how a key's program action is found and launched. RunProgramKeyAction scans a KeyTable's
 * records for one whose virtual key matches and whose kind is a program kind. It splits that
 * record's path with SplitAtLastSlash and hands the file and directory to a Launcher.
 * RecordingLauncher stands in for the launcher: it logs each Open call and returns a preset
 * status. Each outcome (started, no record, no target, launch failed) can then be checked together
 * with exactly what would have been opened.
 */
#include "keys/program_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

struct Call {
  std::u16string file;
  std::u16string directory;
  bool operator==(const Call&) const = default;
};

// Logs every Open in call order and returns result, so a test sees both the arguments passed and
// how a launcher failure flows back into the outcome.
class RecordingLauncher : public Launcher {
 public:
  Status Open(const std::u16string& file, const std::u16string& directory) override {
    calls.push_back({file, directory});
    return result;
  }
  std::vector<Call> calls;
  Status result = Status::Ok();
};

// Fills one record as a loaded table would hold it: virtual key, kind stored as its byte value,
// and path. Every other record stays zeroed from KeyTable{}.
void Assign(KeyTable& table, int key, Byte vk, AssignKind kind, std::u16string_view path) {
  KeyRecord& r = table.records[key];
  r.vk = vk;
  r.kind = static_cast<Byte>(kind);
  r.SetPath(path);
}

TEST(SplitAtLastSlash, SplitsAtTheLastSlashOnly) {
  struct Case {
    std::u16string path;
    SplitPath expected;
  };
  // The first field gets everything before the last slash and the second field everything after
  // it, so "/top" gives an empty first field. With no slash, the whole path lands in the first
  // field and the second is empty, as with "no slash.txt".
  const Case cases[] = {
      {u"/home/ann/Music/song one.mp3", {u"/home/ann/Music", u"song one.mp3"}},
      {u"/home/ann/Music/", {u"/home/ann/Music", u""}},
      {u"/home/ann/Documents", {u"/home/ann", u"Documents"}},
      {u"/top", {u"", u"top"}},
      {u"/", {u"", u""}},
      {u"no slash.txt", {u"no slash.txt", u""}},
      {u"", {u"", u""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitAtLastSlash(c.path), c.expected) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(RunProgramKeyAction, SharedVirtualKeyRunsTheAssignableKey) {
  // Keys 100 (Fn) and 101 (Application) both carry virtual key 93; only 101 can
  // be assigned, so only its record has a program kind.
  KeyTable table{};
  table.records[100].vk = 93;
  Assign(table, 101, 93, AssignKind::kOpenFile, u"/home/ann/notes/todo list.txt");
  RecordingLauncher launcher;

  EXPECT_EQ(RunProgramKeyAction(table, 93, launcher), ProgramKeyOutcome::kStarted);
  EXPECT_EQ(launcher.calls, (std::vector<Call>{{u"todo list.txt", u"/home/ann/notes"}}));
}

// The first record in table order whose kind is a program kind wins. Later matches are never
// opened, even when they too carry a program kind.
TEST(RunProgramKeyAction, FirstMatchingRecordWinsAndOnlyProgramKindsCount) {
  KeyTable table{};
  Assign(table, 3, 114, AssignKind::kBasicFunction, u"/not/this");     // kind 3: ignored
  Assign(table, 7, 114, AssignKind::kStartup, u"/opt/game/run");       // first of kinds 4..7
  Assign(table, 9, 114, AssignKind::kOpenFolder, u"/home/ann/later");  // never reached
  Assign(table, 200, 115, AssignKind::kOpenFolder, u"/srv/share");  // beyond the keys: still read
  RecordingLauncher launcher;

  EXPECT_EQ(RunProgramKeyAction(table, 114, launcher), ProgramKeyOutcome::kStarted);
  EXPECT_EQ(RunProgramKeyAction(table, 115, launcher), ProgramKeyOutcome::kStarted);
  // One Open per call, each with the file after the last slash and the directory before it.
  EXPECT_EQ(launcher.calls, (std::vector<Call>{{u"run", u"/opt/game"}, {u"share", u"/srv"}}));
}

TEST(RunProgramKeyAction, NothingIsLaunchedWithoutARecordOrAFile) {
  struct Case {
    std::u16string path;
    ProgramKeyOutcome expected;
  };
  // An empty file part gives kNoTarget before the launcher is asked. Such a part comes from an
  // empty path, a trailing slash, a lone slash, or a path with no slash at all.
  const Case cases[] = {
      {u"", ProgramKeyOutcome::kNoTarget},
      {u"/home/ann/Music/", ProgramKeyOutcome::kNoTarget},
      {u"/", ProgramKeyOutcome::kNoTarget},
      {u"song.mp3", ProgramKeyOutcome::kNoTarget},
  };
  for (const Case& c : cases) {
    KeyTable table{};
    Assign(table, 45, 82, AssignKind::kPlaySound, c.path);
    RecordingLauncher launcher;
    EXPECT_EQ(RunProgramKeyAction(table, 82, launcher), c.expected);
    EXPECT_TRUE(launcher.calls.empty());
  }

  KeyTable table{};
  Assign(table, 45, 82, AssignKind::kPlaySound, u"/a/b.mp3");
  RecordingLauncher launcher;
  // No record carries virtual key 83, so the search ends without looking at any path.
  EXPECT_EQ(RunProgramKeyAction(table, 83, launcher), ProgramKeyOutcome::kNoRecord);
  EXPECT_TRUE(launcher.calls.empty());
}

TEST(RunProgramKeyAction, LauncherFailureIsPassedOn) {
  KeyTable table{};
  Assign(table, 45, 82, AssignKind::kStartup, u"/gone/program");
  RecordingLauncher launcher;
  // Only the mapping matters here: a failed status becomes kLaunchFailed after exactly one Open;
  // the status text is not compared.
  launcher.result = Status::Failed("cannot open /gone/program");

  EXPECT_EQ(RunProgramKeyAction(table, 82, launcher), ProgramKeyOutcome::kLaunchFailed);
  EXPECT_EQ(launcher.calls.size(), 1u);
}

TEST(RunProgramKeyAction, PathWithoutTerminatorStaysInsideTheRecord) {
  // A loaded file may fill all 256 path units with no terminator.
  KeyTable table{};
  KeyRecord& r = table.records[45];
  r.vk = 82;
  r.kind = static_cast<Byte>(AssignKind::kOpenFile);
  // Each path unit is two bytes, low byte first: a slash, then 255 x's, filling every unit with no
  // terminator left. Reading must stop at kPathUnits. The split then yields the 255 x's after the
  // slash as the file and an empty directory.
  for (std::size_t i = 0; i < kPathUnits; ++i) {
    r.path[2 * i] = (i == 0) ? '/' : 'x';
    r.path[2 * i + 1] = 0;
  }
  RecordingLauncher launcher;

  EXPECT_EQ(RunProgramKeyAction(table, 82, launcher), ProgramKeyOutcome::kStarted);
  ASSERT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(launcher.calls[0].file, std::u16string(kPathUnits - 1, u'x'));
  EXPECT_EQ(launcher.calls[0].directory, u"");
}

}  // namespace
}  // namespace vantor
