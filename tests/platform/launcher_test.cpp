#include "platform/linux/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keys/catalogue.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Names that would do harm if any of them went through a shell.
constexpr char kNastyDir[] = "dir with spaces; $(touch pwned) `id` 'q' \"d\" * & |";
constexpr char kNastyFile[] = "read me; rm -rf ~ & echo $HOME > x.txt";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text, bool executable) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, executable
                            ? fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read
                            : fs::perms::owner_read | fs::perms::owner_write);
}

// Single-quoted for sh; the fixture's folder holds no quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class LinuxLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(temp_.path());
    // The stand-in for xdg-open: one line per call, the argument count and
    // then every argument after a tab.
    handler_ = root_ / "open-handler";
    WriteFile(handler_,
              "#!/bin/sh\n"
              "line=\"$#\"\n"
              "for a in \"$@\"; do line=\"$line\t$a\"; done\n"
              "printf '%s\\n' \"$line\" >> " +
                  Quoted(HandlerLog()) + "\n",
              true);
  }

  fs::path HandlerLog() const { return root_ / "handler.log"; }

  // Detached programs finish on their own time: wait until `path` holds
  // `lines` lines (a generous bound only guards against a hang).
  static std::vector<std::string> WaitForLines(const fs::path& path, std::size_t lines) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> out;
    while (std::chrono::steady_clock::now() < give_up) {
      out.clear();
      std::istringstream text(ReadAll(path));
      for (std::string line; std::getline(text, line);) out.push_back(line);
      if (out.size() >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
  }

  LinuxLauncher MakeLauncher() { return LinuxLauncher({handler_.string()}, &log_); }

  TempDir temp_{"vantor-launcher"};
  fs::path root_;
  fs::path handler_;
  std::ostringstream log_;
};

TEST_F(LinuxLauncherTest, DocumentsAndFoldersGoToTheHandlerAsOneUnchangedArgument) {
  const fs::path dir = root_ / kNastyDir;
  fs::create_directories(dir / "sub folder");
  WriteFile(dir / kNastyFile, "text", false);
  LinuxLauncher launcher = MakeLauncher();

  EXPECT_TRUE(launcher.Open(FromUtf8(kNastyFile), FromUtf8(dir.string())).ok);
  // The handlers run detached: the second starts once the first has written,
  // so that their lines come in order.
  WaitForLines(HandlerLog(), 1);
  // A folder arrives as its last name in its parent, as the key record splits it.
  EXPECT_TRUE(launcher.Open(u"sub folder", FromUtf8(dir.string())).ok);

  const std::vector<std::string> calls = WaitForLines(HandlerLog(), 2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "1\t" + (dir / kNastyFile).string());
  EXPECT_EQ(calls[1], "1\t" + (dir / "sub folder").string());
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
  EXPECT_EQ(log_.str(), "");
}

TEST_F(LinuxLauncherTest, ProgramStartsInItsOwnFolder) {
  const fs::path dir = root_ / kNastyDir;
  fs::create_directories(dir);
  const fs::path out = root_ / "pwd.out";
  WriteFile(dir / "start me.sh",
            "#!/bin/sh\npwd -P > " + Quoted(root_ / "pwd.tmp") + " && mv " +
                Quoted(root_ / "pwd.tmp") + " " + Quoted(out) + "\n",
            true);
  LinuxLauncher launcher = MakeLauncher();

  EXPECT_TRUE(launcher.Open(u"start me.sh", FromUtf8(dir.string())).ok);

  const std::vector<std::string> lines = WaitForLines(out, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], dir.string());
  EXPECT_FALSE(fs::exists(HandlerLog()));
  // Started detached: the program is not a child of ours, and nothing is left
  // to reap.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(LinuxLauncherTest, ExecuteBitOnADocumentFallsBackToTheHandler) {
  // Files on FAT and NTFS drives all carry the execute bit.
  WriteFile(root_ / "notes.txt", "just text, no program\n", true);
  LinuxLauncher launcher = MakeLauncher();

  EXPECT_TRUE(launcher.Open(u"notes.txt", FromUtf8(root_.string())).ok);

  const std::vector<std::string> calls = WaitForLines(HandlerLog(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "1\t" + (root_ / "notes.txt").string());
}

TEST_F(LinuxLauncherTest, NothingStartsWithoutATarget) {
  WriteFile(root_ / "real.txt", "text", false);
  LinuxLauncher launcher = MakeLauncher();

  struct Case {
    std::u16string file;
    std::u16string directory;
  };
  const Case cases[] = {
      {u"", FromUtf8(root_.string())},  // a path that ended in '/'
      {u"missing.txt", FromUtf8(root_.string())},
      {u"real.txt", FromUtf8((root_ / "no such dir").string())},
  };
  for (const Case& c : cases) {
    const Status result = launcher.Open(c.file, c.directory);
    EXPECT_FALSE(result.ok) << ToUtf8(c.file);
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_NE(log_.str().find("missing.txt"), std::string::npos);

  // A launch after the refused ones is the only call the handler ever sees.
  EXPECT_TRUE(launcher.Open(u"real.txt", FromUtf8(root_.string())).ok);
  const std::vector<std::string> calls = WaitForLines(HandlerLog(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "1\t" + (root_ / "real.txt").string());
}

// Restores the current folder when it goes out of scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST_F(LinuxLauncherTest, RelativeFolderMeansTheSameTargetForTheProgramAndTheHandler) {
  // Only a hand-made file holds a relative folder; it is taken from the current
  // folder, and the program that starts in it is still the one that was found.
  fs::create_directories(root_ / "sub");
  const fs::path out = root_ / "pwd.out";
  WriteFile(root_ / "sub" / "prog.sh",
            "#!/bin/sh\npwd -P > " + Quoted(root_ / "pwd.tmp") + " && mv " +
                Quoted(root_ / "pwd.tmp") + " " + Quoted(out) + "\n",
            true);
  WriteFile(root_ / "sub" / "doc.txt", "text", false);
  // A decoy where the relative target would land a second time.
  fs::create_directories(root_ / "sub" / "sub");
  WriteFile(root_ / "sub" / "sub" / "prog.sh",
            "#!/bin/sh\ntouch " + Quoted(root_ / "decoy") + "\n", true);
  LinuxLauncher launcher = MakeLauncher();
  {
    const CurrentFolder in(root_);
    EXPECT_TRUE(launcher.Open(u"prog.sh", u"sub").ok) << log_.str();
    EXPECT_TRUE(launcher.Open(u"doc.txt", u"sub").ok) << log_.str();
  }

  const std::vector<std::string> lines = WaitForLines(out, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (root_ / "sub").string());
  const std::vector<std::string> calls = WaitForLines(HandlerLog(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "1\t" + (root_ / "sub" / "doc.txt").string());
  EXPECT_FALSE(fs::exists(root_ / "decoy"));
}

TEST_F(LinuxLauncherTest, MissingHandlerIsReportedNotFatal) {
  WriteFile(root_ / "song.mp3", "ID3", false);
  LinuxLauncher launcher({"vantor-no-such-open-command"}, &log_);

  const Status result = launcher.Open(u"song.mp3", FromUtf8(root_.string()));

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("vantor-no-such-open-command"), std::string::npos);
  EXPECT_NE(log_.str().find("vantor-no-such-open-command"), std::string::npos);
}

TEST_F(LinuxLauncherTest, ProgramKeyRecordOpensThroughTheLauncher) {
  WriteFile(root_ / "track one.mp3", "ID3", false);
  KeyTable table{};
  table.records[101].vk = 93;
  table.records[101].kind = static_cast<Byte>(AssignKind::kPlaySound);
  table.records[101].SetPath(FromUtf8((root_ / "track one.mp3").string()));
  LinuxLauncher launcher = MakeLauncher();

  EXPECT_EQ(RunProgramKeyAction(table, 93, launcher), ProgramKeyOutcome::kStarted);

  const std::vector<std::string> calls = WaitForLines(HandlerLog(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "1\t" + (root_ / "track one.mp3").string());
}

}  // namespace
}  // namespace vantor
