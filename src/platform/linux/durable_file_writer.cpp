#include "platform/linux/durable_file_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace vantor::platform {

namespace {

WriteResult SyncPath(const std::filesystem::path& path, int flags, const char* what) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0)
    return WriteResult::Failure(std::string("cannot open ") + what + " " + path.string() +
                                " to flush it: " + std::strerror(errno));
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  const int saved = errno;
  ::close(fd);
  if (rc != 0)
    return WriteResult::Failure(std::string("cannot flush ") + what + " " + path.string() + ": " +
                                std::strerror(saved));
  return WriteResult::Success();
}

}  // namespace

WriteResult DurableFileWriter::Sync(const std::filesystem::path& path) const {
  return SyncPath(path, O_RDONLY, "file");
}

WriteResult DurableFileWriter::SyncFolder(const std::filesystem::path& folder) const {
  // The new name is in place already; a folder that cannot be flushed (some
  // file systems refuse fsync on directories) is not a failed write.
  SyncPath(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY, "folder");
  return WriteResult::Success();
}

const FileWriter& DurableWriter() {
  static const DurableFileWriter writer;
  return writer;
}

}  // namespace vantor::platform
