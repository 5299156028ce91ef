// The one place where data files (keymap.bin, MacroDefine.bin, profiles) are
// read and written.
//
// Reads take what the file holds: a short file fills the buffers only as far as
// it reaches and leaves the rest as it was; bytes past the buffers are ignored.
//
// Writes never leave a half-written data file: the bytes go to a temporary
// file in the target's folder, which is flushed and then renamed over the
// target, so the target always holds either its old or its new content. On any
// failure the old file stays, the temporary is removed and the caller gets a
// result with a readable reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "store/settings_image.h"

namespace vantor {

// Outcome of a write. `error` says what failed, with the file's path.
struct WriteResult {
  bool ok = true;
  std::string error;

  static WriteResult Success() { return {}; }
  static WriteResult Failure(std::string reason) { return {false, std::move(reason)}; }
  explicit operator bool() const { return ok; }
};

// The file operations behind WriteFileAtomically, one virtual call per step so
// that a test can make any step fail (disk full, short write, failed rename)
// and a platform layer can add durability (fsync) without touching callers.
// The default implementation uses std::ofstream and std::filesystem. Every
// method is const and keeps no state, so one writer may serve any number of
// writes, from any thread.
class FileWriter {
 public:
  virtual ~FileWriter() = default;

  // Creates `path` (it does not exist yet), writes `parts` one after another,
  // flushes and closes it. On failure the file may be left partly written; the
  // caller removes it.
  virtual WriteResult WriteNew(const std::filesystem::path& path,
                               std::span<const std::span<const Byte>> parts) const;
  // Called on the complete, closed temporary file before it replaces the
  // target. The default does nothing; a platform writer can fsync here.
  virtual WriteResult Sync(const std::filesystem::path& path) const;
  // Replaces `to` with `from` in one step (both in the same folder).
  virtual WriteResult Replace(const std::filesystem::path& from,
                              const std::filesystem::path& to) const;
  // Called after a successful Replace with the target's folder; the default
  // does nothing. A platform writer can fsync the directory here.
  virtual WriteResult SyncFolder(const std::filesystem::path& folder) const;
  // Removes a file; failures are ignored (used to clean up temporaries).
  virtual void Remove(const std::filesystem::path& path) const noexcept;
};

// The plain std-based writer, shared and stateless.
const FileWriter& DefaultFileWriter();

// Reads the file at `path` into `out` from its start. Returns false when the
// file cannot be opened for reading (missing, unreadable, not a regular file
// such as a folder or a pipe); otherwise
// true, with `out` filled only as far as the file reaches (the rest keeps its
// content) and the excess of a longer file ignored. `bytes_read`, when given,
// receives the number of bytes placed in `out`.
bool ReadFileInto(const std::filesystem::path& path, std::span<Byte> out,
                  std::size_t* bytes_read = nullptr);

// As above, filling `parts` one after another from the file's start (a short
// file fills the first parts and leaves the later ones as they were).
bool ReadFileIntoParts(const std::filesystem::path& path, std::initializer_list<std::span<Byte>> parts,
                       std::size_t* bytes_read = nullptr);

// Writes `parts` one after another as the new content of `path`, atomically
// (see the top of this file). The parts are given as a braced list:
//   WriteFileAtomically(path, {image.bytes(), table.bytes()});
// When `path` is a symbolic link, the file it points to is replaced and the
// link kept. A replaced file keeps its permission bits.
WriteResult WriteFileAtomically(const std::filesystem::path& path,
                                std::initializer_list<std::span<const Byte>> parts,
                                const FileWriter& writer = DefaultFileWriter());

}  // namespace vantor
