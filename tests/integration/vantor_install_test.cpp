// The installed program: `cmake --install` into a DESTDIR, then bin/vantor
// (a link into lib/vantor/) run against the simulated keyboard finds the skins
// installed beside the program, reads the keyboard, and ends with 0.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/sim_harness.h"
#include "support/fuse.h"
#include "harness/vantor_process.h"
#include "windows/log_lines.h"

#if defined(VANTOR_APP_PATH) && defined(VANTOR_BUILD_DIR) && defined(VANTOR_CMAKE_COMMAND)

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Installs the build into a DESTDIR, runs the installed bin/vantor against the simulated keyboard
// and checks that its log names the installed skins folder.
TEST(VantorInstallTest, AnInstalledProgramFindsItsSkinsAndReadsTheKeyboard) {
  VANTOR_REQUIRE_FUSE();
  simtest::SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  const fs::path root = sim.scratch() / "root";
  // /usr/bin/env sets DESTDIR for cmake alone, so files land under root while the install prefix
  // stays /usr.
  const auto installed = simtest::RunProgram(
      {"/usr/bin/env", "DESTDIR=" + root.string(), VANTOR_CMAKE_COMMAND, "--install", VANTOR_BUILD_DIR, "--prefix",
       "/usr"},
      sim.scratch());
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  const fs::path program = root / "usr/bin/vantor";
  // bin/vantor must be a link; the skins sit in lib/vantor beside its target, not beside the link.
  ASSERT_TRUE(fs::is_symlink(program));
  const fs::path skins = root / "usr/lib/vantor/png/english/";
  ASSERT_TRUE(fs::exists(skins / "main.png"));

  const fs::path data = sim.scratch() / "data";
  fs::create_directories(data);
  // No --skin-dir is given, so the program has to find the installed skins on its own.
  apptest::VantorProcess vantor(apptest::VantorRun{
      .argv = {program.string(), "--sysroot", sim.mount().string(), "--data-dir", data.string()},
      .log = sim.scratch() / "vantor.log",
      .runtime_dir = apptest::MakeRuntimeDir(sim.scratch() / "xdg")});
  ASSERT_TRUE(vantor.WaitForLog(log_lines::kSettingsTakenOver)) << vantor.Log();
  // The trailing newline ends the match at the path, so a longer path does not pass.
  EXPECT_TRUE(vantor.LogHas(std::string(log_lines::kSkinsFrom) + " " + skins.string() + "\n")) << vantor.Log();
  EXPECT_FALSE(vantor.LogHas("no skin")) << vantor.Log();
  // SIGTERM ends this run, and it must still exit with 0.
  vantor.Signal(SIGTERM);
  EXPECT_EQ(vantor.WaitExit(), 0) << vantor.Log();
}

}  // namespace
}  // namespace vantor

#endif
