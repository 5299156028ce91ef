// The file writer the program uses on Linux. The new content goes into a file
// that has no name until it is complete (O_TMPFILE in the target's folder),
// is put on the disk (fsync), and only then is linked in and renamed over the
// target, whose folder is put on the disk after: a power cut leaves the old or
// the new data file, never an empty one, and a write killed at any moment
// before its rename leaves nothing behind.
//
// Where the file system has no unnamed files, the new content is written to a
// named temporary, which the writer holds a lock on while it writes; a later
// write of the same target removes the temporaries whose writer is gone (no
// lock on them any more).
#pragma once

#include "store/atomic_file.h"

namespace vantor::platform {

class DurableFileWriter : public FileWriter {
 public:
  // `unnamed_files` false: always named temporaries (for tests of the fallback).
  explicit DurableFileWriter(bool unnamed_files = true) : unnamed_files_(unnamed_files) {}

  Status Create(const std::filesystem::path& temporary,
                std::optional<std::filesystem::perms> permissions,
                std::unique_ptr<NewFile>& file) const override;
  Status SyncFolder(const std::filesystem::path& folder) const override;
  void RemoveIfStale(const std::filesystem::path& temporary) const override;

 private:
  bool unnamed_files_;
};

// Shared and stateless, like the default writer.
const FileWriter& DurableWriter();

}  // namespace vantor::platform
