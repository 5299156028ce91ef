// Where Vantor keeps its data files (keymap.bin, MacroDefine.bin, Configure/).
//
// 1. `--data-dir DIR` when given (created when missing);
// 2. otherwise the running executable's directory (the portable layout), when
//    this user may write there;
// 3. otherwise $XDG_CONFIG_HOME/vantor/ ($HOME/.config/vantor/ when the
//    variable is unset, empty or not absolute), created when missing.
//
// The decision itself is a pure function of the facts (ChooseDataDir), so it is
// tested without touching the system; FindDataDir gathers the facts, decides
// and prepares the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantor {

enum class DataDirOrigin {
  kCommandLine,       // --data-dir
  kBesideExecutable,  // the executable's own directory
  kUserConfig,        // $XDG_CONFIG_HOME/vantor or ~/.config/vantor
};

// What the decision depends on.
struct DataDirFacts {
  std::optional<std::filesystem::path> command_line;  // the value of --data-dir, if given
  std::filesystem::path executable_dir;               // empty when it cannot be found
  bool executable_dir_writable = false;
  std::string xdg_config_home;  // $XDG_CONFIG_HOME, empty when unset
  std::string home;             // $HOME (or the password database's entry), empty when unknown
};

struct DataDirChoice {
  std::filesystem::path dir;  // absolute unless given relative on the command line
  DataDirOrigin origin = DataDirOrigin::kBesideExecutable;
  bool create = false;  // the folder is to be created when missing
  std::string note;     // why this one was taken, for the log
};

// The pure decision. An empty --data-dir value counts as not given (the note
// says so). When neither a writable executable directory nor a home directory
// is known, the executable's directory is chosen anyway: reading still works
// and every write reports its failure.
DataDirChoice ChooseDataDir(const DataDirFacts& facts);

struct DataDirResult {
  std::filesystem::path dir;          // the data directory, always set
  std::filesystem::path program_dir;  // the executable's directory (empty when unknown)
  DataDirOrigin origin = DataDirOrigin::kBesideExecutable;
  std::string note;     // how it was chosen
  std::string problem;  // empty when the folder exists and is a directory

  bool ok() const { return problem.empty(); }
  // One line for the log: "data directory /x/y (beside the executable)".
  std::string Describe() const;
};

// Creates the chosen folder when it is to be created and checks that it is a
// directory.
DataDirResult PrepareDataDir(const DataDirChoice& choice, const std::filesystem::path& program_dir);

// Reads /proc/self/exe, checks write access, reads the environment.
DataDirFacts GatherDataDirFacts(std::optional<std::filesystem::path> command_line);

// The whole search: gather, choose, prepare.
DataDirResult FindDataDir(std::optional<std::filesystem::path> command_line = std::nullopt);

// The directory of the running executable (empty when /proc/self/exe cannot be
// read).
std::filesystem::path ExecutableDir();

}  // namespace vantor
