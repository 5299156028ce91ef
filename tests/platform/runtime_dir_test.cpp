// The private folder of the single-instance lock and socket.
#include "platform/linux/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness/temp_dir.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symlink reports its own mode rather than its target's, and keeps the set-id and
// sticky bits (07777) so that they count against 0700.
mode_t Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateRuntimeDir, TakesOnlyAFolderOfOurOwnThatNobodyElseMayEnter) {
  enum Where { kRuntime, kTemp, kNone };
  struct Case {
    const char* what;
    bool set_variable;
    std::function<void(const fs::path& run, const fs::path& tmp)> prepare;
    Where expected;
  };
  // The name expected under the temporary folder carries the real user id; uid 1000, for instance,
  // gives "vantor-1000".
  const std::string temp_name = "vantor-" + std::to_string(::getuid());
  const auto nothing = [](const fs::path&, const fs::path&) {};
  // Some preparations make a folder with mkdir and then chmod it, because mkdir's mode is cut by
  // the umask and only chmod sets exact bits such as 0750 or 0777.
  std::vector<Case> cases = {
      {"fresh runtime folder", true, nothing, kRuntime},
      {"no XDG_RUNTIME_DIR", false, nothing, kTemp},
      {"open to others", true,
       [](const fs::path& run, const fs::path&) { ::mkdir((run / "vantor").c_str(), 0755); },
       kTemp},
      {"a link to a private folder", true,
       [](const fs::path& run, const fs::path&) {
         ::mkdir((run / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(run / "elsewhere", run / "vantor");
       },
       kTemp},
      {"a file", true,
       [](const fs::path& run, const fs::path&) { std::ofstream(run / "vantor") << "x"; }, kTemp},
      {"already there and private", true,
       [](const fs::path& run, const fs::path&) { ::mkdir((run / "vantor").c_str(), 0700); },
       kRuntime},
      {"both open to others", true,
       [&](const fs::path& run, const fs::path& tmp) {
         ::mkdir((run / "vantor").c_str(), 0700);
         ::chmod((run / "vantor").c_str(), 0750);
         ::mkdir((tmp / temp_name).c_str(), 0700);
         ::chmod((tmp / temp_name).c_str(), 0777);
       },
       kNone},
  };
  if (::geteuid() == 0) {
    // Only root can hand a folder to another user.
    cases.push_back({"belongs to another user", true,
                     [](const fs::path& run, const fs::path&) {
                       ::mkdir((run / "vantor").c_str(), 0700);
                       // A failed ASSERT here returns only from this lambda; the failure is still
                       // recorded and the case still runs.
                       ASSERT_EQ(::chown((run / "vantor").c_str(), 65534, 65534), 0);
                     },
                     kTemp});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh base for each case keeps one case's folders and links out of the next.
    TempDir base("vantor-runtime");
    const fs::path run = base.path() / "run";
    const fs::path tmp = base.path() / "tmp";
    fs::create_directories(run);
    fs::create_directories(tmp);
    c.prepare(run, tmp);
    std::string error;
    // An empty string stands for an unset variable.
    const auto dir = FindPrivateRuntimeDir(c.set_variable ? run.string() : "", tmp, error);
    switch (c.expected) {
      case kRuntime:
        ASSERT_EQ(dir, run / "vantor") << error;
        break;
      case kTemp:
        ASSERT_EQ(dir, tmp / temp_name) << error;
        break;
      case kNone:
        EXPECT_FALSE(dir.has_value());
        // With no folder found, the error must name both rejected candidates.
        EXPECT_NE(error.find((run / "vantor").string()), std::string::npos) << error;
        EXPECT_NE(error.find((tmp / temp_name).string()), std::string::npos) << error;
        // Skips the mode check, since there is no folder to check.
        continue;
    }
    // Whichever folder is chosen, whether new or already there, must end up 0700.
    EXPECT_EQ(Mode(*dir), 0700u);
  }
  // A relative value is no runtime folder.
  TempDir base("vantor-runtime");
  std::string error;
  EXPECT_EQ(FindPrivateRuntimeDir("relative/run", base.path(), error), base.path() / temp_name);
}

}  // namespace
}  // namespace vantor
