// The file writer the program uses on Linux: the standard writer plus fsync of
// the new file before it replaces the old one, and of the folder after, so
// that a power cut leaves the old or the new data file, never an empty one.
#pragma once

#include "store/atomic_file.h"

namespace vantor::platform {

class DurableFileWriter : public FileWriter {
 public:
  WriteResult Sync(const std::filesystem::path& path) const override;
  WriteResult SyncFolder(const std::filesystem::path& folder) const override;
};

// Shared and stateless, like the default writer.
const FileWriter& DurableWriter();

}  // namespace vantor::platform
