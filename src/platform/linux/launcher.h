// Starts what the user assigned to a program key, on a Linux desktop. Nothing
// goes through a shell: every argument reaches the started program exactly as
// given, spaces and shell characters included.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "keys/program_keys.h"

namespace vantor {

class LinuxLauncher final : public Launcher {
 public:
  // `open_command`: the program (found through PATH when it holds no '/') and
  // any leading arguments of the desktop's "open with the default handler"
  // command; the target's path is appended as the last argument. `log`: where
  // failures are reported, one line each (nullptr: nowhere).
  explicit LinuxLauncher(std::vector<std::string> open_command = {"xdg-open"},
                         std::ostream* log = &std::cerr);

  // The target is directory + '/' + file (an empty directory is the root, a
  // relative one is taken from the current folder). A regular file with
  // execute permission is started as a program in `directory`; anything else
  // (a document, a folder) goes to the open command. A program the system
  // cannot execute (a document that merely carries the execute bit, as on FAT
  // drives) is opened with the handler instead. An empty file part, or a
  // target that does not exist, starts nothing.
  Status Open(const std::u16string& file, const std::u16string& directory) override;

  // The two ways of starting, for callers that already know which one they
  // want (paths in UTF-8). Both start the new process detached, in a session of
  // its own, and return as soon as it has been executed or has failed to be;
  // the launcher never waits for it and leaves no child behind.
  Status StartProgram(const std::string& program, const std::string& working_directory);
  Status OpenWithHandler(const std::string& target, const std::string& working_directory);

 private:
  Status Report(Status result);

  std::vector<std::string> open_command_;
  std::ostream* log_;
};

}  // namespace vantor
