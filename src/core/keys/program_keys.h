// Program-side key actions: keys assigned Play Sound, Startup, Open File or
// Open Folder hold the entry {10, 0, vk, 0}; when such a key is pressed the
// keyboard reports vk on its listener interface and the program opens the path
// stored in the key's record.
#pragma once

#include <string>

#include "format/key_table.h"
#include "format/status.h"

namespace vantor {

// Opens what the user chose for a program key: a document or a folder with the
// desktop's handler for it, a program by starting it. `directory` is the folder
// that holds `file` (empty: the root folder) and, for a program, the folder it
// starts in; the target is directory + '/' + file. Returns at once, without
// waiting for what was started: ok when it was started, else why not.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual Status Open(const std::u16string& file, const std::u16string& directory) = 0;
};

enum class ProgramKeyOutcome {
  kStarted,       // the launcher started the key's target
  kNoRecord,      // no record of kinds 4..7 carries this virtual key
  kNoTarget,      // the record's path names no file (empty, no '/', or ending in '/')
  kLaunchFailed,  // the launcher could not start the target (its reason is logged there)
};

// A stored path split at its last '/': the directory before it and the file
// after it. Without a '/' the file is empty and the directory is the whole path.
struct SplitPath {
  std::u16string directory;
  std::u16string file;
  bool operator==(const SplitPath&) const = default;
};
SplitPath SplitAtLastSlash(const std::u16string& path);

// Handles a program-key code from the keyboard: the first record 0..254 whose
// kind is 4..7 and whose vk equals `code` is opened through `launcher` with one
// call. A path without a file part launches nothing.
ProgramKeyOutcome RunProgramKeyAction(const KeyTable& table, Byte code, Launcher& launcher);

}  // namespace vantor
