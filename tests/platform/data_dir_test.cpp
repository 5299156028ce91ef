/*
 * Tests how the data folder is chosen and prepared. ChooseDataDir is a pure decision over a
 * DataDirFacts value and is checked case by case for the folder it picks, its origin, whether it
 * must be created and that it carries a note. PrepareDataDir and FindDataDir then act on disk
 * inside a temporary root. The last test calls FindDataDir with no argument, so it runs against
 * the real folder of the test binary.
 */
#include "platform/linux/data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "harness/temp_dir.h"

namespace vantor {
namespace {
namespace fs = std::filesystem;

// The facts follow the order seen in the rows: command-line folder, executable folder, whether
// that folder is writable, XDG_CONFIG_HOME, home. For example, {nullopt, "/usr/bin", false, "",
// "/home/u"} ends in "/home/u/.config/vantor", created.
TEST(ChooseDataDir, FollowsCommandLineThenExecutableThenUserConfig) {
  struct Case {
    const char* what;
    DataDirFacts facts;
    fs::path dir;
    DataDirOrigin origin;
    bool create;
  };
  // The rows expect create only for command-line and user-config choices, never for the
  // executable's folder. An empty or relative XDG_CONFIG_HOME falls back to the home folder, and
  // with no home at all the executable folder is kept even when it is read-only.
  const Case cases[] = {
      {"--data-dir wins over a writable executable directory",
       {fs::path("/srv/kb"), "/opt/vantor", true, "/x", "/home/u"},
       "/srv/kb", DataDirOrigin::kCommandLine, true},
      {"portable layout", {std::nullopt, "/opt/vantor", true, "/x", "/home/u"},
       "/opt/vantor", DataDirOrigin::kBesideExecutable, false},
      {"read-only install goes to XDG_CONFIG_HOME",
       {std::nullopt, "/usr/bin", false, "/home/u/cfg", "/home/u"},
       "/home/u/cfg/vantor", DataDirOrigin::kUserConfig, true},
      {"unset XDG_CONFIG_HOME means ~/.config", {std::nullopt, "/usr/bin", false, "", "/home/u"},
       "/home/u/.config/vantor", DataDirOrigin::kUserConfig, true},
      {"a relative XDG_CONFIG_HOME is ignored",
       {std::nullopt, "/usr/bin", false, "cfg", "/home/u"},
       "/home/u/.config/vantor", DataDirOrigin::kUserConfig, true},
      {"unknown executable directory", {std::nullopt, "", false, "", "/home/u"},
       "/home/u/.config/vantor", DataDirOrigin::kUserConfig, true},
      {"an empty --data-dir counts as not given", {fs::path(""), "/opt/vantor", true, "", ""},
       "/opt/vantor", DataDirOrigin::kBesideExecutable, false},
      {"no home anywhere keeps the executable directory",
       {std::nullopt, "/usr/bin", false, "", ""},
       "/usr/bin", DataDirOrigin::kBesideExecutable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataDirChoice choice = ChooseDataDir(c.facts);
    EXPECT_EQ(choice.dir, c.dir);
    EXPECT_EQ(choice.origin, c.origin);
    EXPECT_EQ(choice.create, c.create);
    // Whichever branch picks the folder, the choice must explain itself in a non-empty note.
    EXPECT_FALSE(choice.note.empty());
  }
}

// Each test gets its own fresh temporary root, so on-disk checks do not see each other's folders.
class DataDirOnDisk : public ::testing::Test {
 protected:
  TempDir temp_{"vantor-datadir"};
  const fs::path root_ = temp_.path();
};

TEST_F(DataDirOnDisk, UserConfigFolderIsCreatedWhenMissing) {
  // No home is given and /usr/bin is marked read-only, so only the absolute XDG_CONFIG_HOME under
  // the temporary root can win.
  const DataDirFacts facts{std::nullopt, "/usr/bin", false, (root_ / "cfg").string(), ""};
  const DataDirResult result = PrepareDataDir(ChooseDataDir(facts), facts.executable_dir);
  EXPECT_TRUE(result.ok()) << result.problem;
  EXPECT_EQ(result.dir, root_ / "cfg" / "vantor");
  EXPECT_TRUE(fs::is_directory(root_ / "cfg" / "vantor"));
  // program_dir still reports the executable's folder, although the data went elsewhere.
  EXPECT_EQ(result.program_dir, "/usr/bin");
  EXPECT_NE(result.Describe().find((root_ / "cfg" / "vantor").string()), std::string::npos);
}

TEST_F(DataDirOnDisk, CommandLineFolderThatIsAFileIsReported) {
  // A one-byte regular file sits where the requested folder should be.
  std::ofstream(root_ / "plain").put('x');
  const DataDirResult result = FindDataDir(root_ / "plain");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.origin, DataDirOrigin::kCommandLine);
  EXPECT_NE(result.Describe().find("not a directory"), std::string::npos);
}

TEST_F(DataDirOnDisk, CommandLineFolderIsCreated) {
  // Both missing levels, a and b, must be made, so the creation has to be recursive.
  const DataDirResult result = FindDataDir(root_ / "a" / "b");
  EXPECT_TRUE(result.ok()) << result.problem;
  EXPECT_EQ(result.dir, root_ / "a" / "b");
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
}

TEST(FindDataDir, TestBinaryDirectoryIsWritableSoItIsTheDataDirectory) {
  const DataDirResult result = FindDataDir();
  EXPECT_TRUE(result.ok()) << result.problem;
  EXPECT_EQ(result.origin, DataDirOrigin::kBesideExecutable);
  EXPECT_EQ(result.dir, ExecutableDir());
  EXPECT_FALSE(result.dir.empty());
  // The test binary's own file name, read through /proc/self/exe, must be inside the chosen
  // folder. This ties the result to the executable that is actually running.
  EXPECT_TRUE(fs::exists(result.dir / fs::read_symlink("/proc/self/exe").filename()));
}

}  // namespace
}  // namespace vantor
