// The firmware updater's launch: where it is looked for, that it starts once,
// detached and without arguments, and that a missing one or one that other
// users could replace is reported by its path and never run.
#include "platform/linux/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness/temp_dir.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    root_ = fs::canonical(temp_.path());
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    program_dir_ = root_ / "program";
    data_dir_ = root_ / "data";
    fs::create_directories(program_dir_);
    fs::create_directories(data_dir_);
  }

  // An updater that appends its argument count and folder to `runs.log`.
  fs::path WriteUpdater(const fs::path& dir) {
    const fs::path path = dir / kUpdaterName;
    std::ofstream(path) << "#!/bin/sh\necho \"$# $(pwd -P)\" >> '" << Log().string() << "'\n";
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
  }
  fs::path Log() const { return root_ / "runs.log"; }

  // The lines of the log once it has `count` of them (a generous bound only
  // guards against a hang; the updater runs detached).
  std::vector<std::string> WaitForRuns(std::size_t count) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < give_up) {
      lines.clear();
      std::ifstream in(Log());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

  TempDir temp_{"vantor-updater"};
  fs::path root_;
  fs::path program_dir_;
  fs::path data_dir_;
  std::ostringstream log_;
  LinuxLauncher launcher_{{"xdg-open"}, &log_};
};

TEST_F(UpdaterTest, LookedForBesideTheProgramThenInTheDataDirectory) {
  EXPECT_EQ(FindUpdaterDir(program_dir_, data_dir_), data_dir_);  // nowhere: the data directory
  WriteUpdater(data_dir_);
  EXPECT_EQ(FindUpdaterDir(program_dir_, data_dir_), data_dir_);
  WriteUpdater(program_dir_);
  EXPECT_EQ(FindUpdaterDir(program_dir_, data_dir_), program_dir_);
  EXPECT_EQ(FindUpdaterDir({}, data_dir_), data_dir_);
}

TEST_F(UpdaterTest, StartsOnceWithoutArgumentsInItsFolder) {
  const fs::path updater = WriteUpdater(program_dir_);
  const Status result = StartUpdater(updater, launcher_);
  EXPECT_TRUE(result.ok) << result.error;
  const std::vector<std::string> runs = WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "0 " + program_dir_.string());
}

TEST_F(UpdaterTest, FailuresNameThePathAndNothingRuns) {
  const fs::path missing = program_dir_ / kUpdaterName;
  Status result = StartUpdater(missing, launcher_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "The firmware updater " + missing.string() + " was not found.");

  const fs::path updater = WriteUpdater(program_dir_);
  struct Case {
    const char* what;
    fs::path chmod;
    mode_t mode;
  };
  const Case cases[] = {
      {"file writable by the group", updater, 0775},
      {"file writable by others", updater, 0757},
      {"folder writable by others", program_dir_, 0777},
      {"folder writable by the group", program_dir_, 0775},
      {"not executable", updater, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(c.chmod.c_str(), c.mode), 0);
    result = StartUpdater(updater, launcher_);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(updater.string()), std::string::npos) << result.error;
    ASSERT_EQ(chmod(c.chmod.c_str(), 0755), 0);
  }
  // A link to an updater in a folder that others may write is refused too.
  const fs::path open_dir = root_ / "open";
  fs::create_directories(open_dir);
  const fs::path target = WriteUpdater(open_dir);
  ASSERT_EQ(chmod(open_dir.c_str(), 0777), 0);
  fs::remove(updater);
  fs::create_symlink(target, updater);
  result = StartUpdater(updater, launcher_);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(open_dir.string()), std::string::npos) << result.error;

  EXPECT_FALSE(fs::exists(Log()));  // nothing ran
}

TEST_F(UpdaterTest, HomePageGoesToTheHandler) {
  const fs::path handler = root_ / "handler";
  std::ofstream(handler) << "#!/bin/sh\necho \"$@\" >> '" << Log().string() << "'\n";
  fs::permissions(handler, fs::perms::owner_all);
  LinuxLauncher launcher({handler.string()}, &log_);
  EXPECT_TRUE(OpenHomePage("https://example.org", launcher).ok);
  const std::vector<std::string> runs = WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "https://example.org");

  LinuxLauncher nowhere({(root_ / "no-such-handler").string()}, &log_);
  const Status result = OpenHomePage("https://example.org", nowhere);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("https://example.org"), std::string::npos);
}

}  // namespace
}  // namespace vantor
