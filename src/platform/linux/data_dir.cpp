/*
 * Chooses and prepares the data directory in three steps. GatherDataDirFacts reads the
 * executable's link, its write access and the environment. ChooseDataDir picks a folder from those
 * facts alone, and PrepareDataDir creates it when asked and checks it. FindDataDir runs them in
 * that order, and Describe turns the result into a log line.
 */
#include "platform/linux/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace vantor {
namespace fs = std::filesystem;

namespace {

const char* OriginText(DataDirOrigin origin) {
  switch (origin) {
    case DataDirOrigin::kCommandLine:
      return "--data-dir";
    case DataDirOrigin::kBesideExecutable:
      return "beside the executable";
    case DataDirOrigin::kUserConfig:
      return "user configuration folder";
  }
  return "";
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFromPasswordDatabase() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 when there is no fixed limit; a 16384-byte buffer is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A lookup error, no entry for this uid or an entry without a home directory all give an empty
  // string, which leaves home unknown.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

DataDirChoice ChooseDataDir(const DataDirFacts& facts) {
  std::string note;
  if (facts.command_line && !facts.command_line->empty()) {
    return {*facts.command_line, DataDirOrigin::kCommandLine, true, "given with --data-dir"};
  }
  if (facts.command_line) note = "empty --data-dir ignored; ";

  if (!facts.executable_dir.empty() && facts.executable_dir_writable) {
    return {facts.executable_dir, DataDirOrigin::kBesideExecutable, false,
            note + "the executable's directory is writable"};
  }
  const std::string why = facts.executable_dir.empty()
                              ? "the executable's directory is unknown"
                              : facts.executable_dir.string() + " is not writable";

  const fs::path xdg(facts.xdg_config_home);
  // is_absolute is false for an empty path, so an unset, empty or relative XDG_CONFIG_HOME all
  // fall through to HOME.
  if (xdg.is_absolute()) {
    return {xdg / "vantor", DataDirOrigin::kUserConfig, true, note + why + "; $XDG_CONFIG_HOME"};
  }
  const fs::path home(facts.home);
  if (home.is_absolute()) {
    return {home / ".config" / "vantor", DataDirOrigin::kUserConfig, true,
            note + why + "; $HOME/.config"};
  }
  // Last resort: the executable's directory, possibly empty, with create false. PrepareDataDir
  // then reports "no data directory" when it is empty.
  return {facts.executable_dir, DataDirOrigin::kBesideExecutable, false,
          note + why + " and no home directory is known; files cannot be saved"};
}

DataDirResult PrepareDataDir(const DataDirChoice& choice, const fs::path& program_dir) {
  DataDirResult result;
  result.dir = choice.dir;
  result.program_dir = program_dir;
  result.origin = choice.origin;
  result.note = choice.note;
  if (result.dir.empty()) {
    result.problem = "no data directory";
    return result;
  }
  std::error_code ec;
  // An error from exists counts as missing, and create_directories then decides. An existing
  // folder skips creation, and is_directory below catches a file standing in its place.
  if (choice.create && !fs::exists(result.dir, ec)) {
    fs::create_directories(result.dir, ec);
    if (ec) {
      result.problem = "cannot create " + result.dir.string() + ": " + ec.message();
      return result;
    }
  }
  if (!fs::is_directory(result.dir, ec)) {
    result.problem = result.dir.string() + " is not a directory";
  }
  return result;
}

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

DataDirFacts GatherDataDirFacts(std::optional<fs::path> command_line) {
  DataDirFacts facts;
  facts.command_line = std::move(command_line);
  facts.executable_dir = ExecutableDir();
  // Creating files in a directory needs both write and search permission, hence W_OK | X_OK.
  facts.executable_dir_writable =
      !facts.executable_dir.empty() && access(facts.executable_dir.c_str(), W_OK | X_OK) == 0;
  facts.xdg_config_home = Env("XDG_CONFIG_HOME");
  facts.home = Env("HOME");
  if (facts.home.empty()) facts.home = HomeFromPasswordDatabase();
  return facts;
}

DataDirResult FindDataDir(std::optional<fs::path> command_line) {
  const DataDirFacts facts = GatherDataDirFacts(std::move(command_line));
  return PrepareDataDir(ChooseDataDir(facts), facts.executable_dir);
}

std::string DataDirResult::Describe() const {
  std::string text = "data directory " + dir.string() + " (" + OriginText(origin) + ": " + note + ")";
  if (!problem.empty()) text += "; " + problem;
  return text;
}

}  // namespace vantor
