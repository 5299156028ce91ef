#include "platform/linux/durable_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/unique_fd.h"

namespace vantor::platform {

namespace {

using hidraw::UniqueFd;
namespace fs = std::filesystem;

Status Errno(int errnum) { return Status::FromErrno({}, errnum); }

int FsyncRetrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// A new file on its way to its target: unnamed (O_TMPFILE) or a named
// temporary; either way locked while it is written. What is not committed is
// gone when the object goes: an unnamed file with its descriptor, a named one
// removed.
class DurableFile final : public NewFile {
 public:
  DurableFile(UniqueFd fd, fs::path temporary, bool named)
      : fd_(std::move(fd)), temporary_(std::move(temporary)), named_(named) {}
  ~DurableFile() override {
    if (named_ && !committed_) ::unlink(temporary_.c_str());
  }

  Status Write(std::span<const Byte> bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Errno(errno);
      if (n == 0) return Errno(EIO);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return Status::Ok();
  }

  Status Finish() override { return FsyncRetrying(fd_.get()) == 0 ? Status::Ok() : Errno(errno); }

  Status Commit(const fs::path& target) override {
    if (!named_) {
      // Give the complete file its temporary name, then rename that over the
      // target (a link cannot replace an existing file). /proc/self/fd links
      // any open file without privileges.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return Errno(errno);
      }
      named_ = true;  // from here on the name is ours to remove on failure
    }
    if (::rename(temporary_.c_str(), target.c_str()) != 0) return Errno(errno);
    committed_ = true;
    return Status::Ok();
  }

 private:
  UniqueFd fd_;
  fs::path temporary_;
  bool named_;
  bool committed_ = false;
};

// Whether the kernel and the file system gave an unnamed file a try and said
// no (rather than a real failure such as a missing folder).
bool UnnamedFilesUnsupported(int errnum) {
  return errnum == EOPNOTSUPP || errnum == EISDIR || errnum == EINVAL;
}

bool LockExclusive(int fd, bool wait) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

Status DurableFileWriter::Create(const fs::path& temporary, std::optional<fs::perms> permissions,
                                 std::unique_ptr<NewFile>& file) const {
  const fs::path folder = temporary.parent_path().empty() ? fs::path(".") : temporary.parent_path();
  const mode_t mode = permissions ? static_cast<mode_t>(*permissions) : 0666;
  UniqueFd fd;
  bool named = false;
  if (unnamed_files_ && ::access("/proc/self/fd", X_OK) == 0) {
    fd.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fd.valid() && !UnnamedFilesUnsupported(errno)) return Errno(errno);
  }
  if (!fd.valid()) {
    fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.valid()) return Errno(errno);
    named = true;
  }
  // Locked while it is written, so that no other write takes it for stale.
  LockExclusive(fd.get(), /*wait=*/true);
  const int fd_number = fd.get();
  file = std::make_unique<DurableFile>(std::move(fd), temporary, named);
  // The mode given to open() passed through the umask; a replaced file keeps
  // its bits exactly.
  if (permissions && ::fchmod(fd_number, mode) != 0) return Errno(errno);
  return Status::Ok();
}

Status DurableFileWriter::SyncFolder(const fs::path& folder) const {
  // The new name is in place already; a folder that cannot be flushed (some
  // file systems refuse fsync on directories) is not a failed write.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) FsyncRetrying(fd.get());
  return Status::Ok();
}

void DurableFileWriter::RemoveIfStale(const fs::path& temporary) const {
  // A write in progress holds a lock on its temporary; one that was killed
  // holds none any more. Removed while locked, so that it cannot be taken
  // for live in between.
  UniqueFd fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (LockExclusive(fd.get(), /*wait=*/false)) ::unlink(temporary.c_str());
}

const FileWriter& DurableWriter() {
  static const DurableFileWriter writer;
  return writer;
}

}  // namespace vantor::platform
