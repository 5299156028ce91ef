// The one place where data files (keymap.bin, MacroDefine.bin, profiles) are
// read and written.
//
// Reads take what the file holds: a short file fills the buffers only as far as
// it reaches and leaves the rest as it was; bytes past the buffers are ignored.
//
// Writes never leave a half-written data file: the bytes go to a new file in
// the target's folder, which is finished and then put in the target's place in
// one step, so the target always holds either its old or its new content. On
// any failure the old file stays, nothing of the new one is left, and the
// caller gets a sentence that names the target and ends with the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

#include "format/byte.h"
#include "format/status.h"

namespace vantor {

// One new file on its way to replacing a target: written, finished, then
// committed in one step. Destroyed uncommitted, it leaves nothing behind. The
// statuses its steps return carry the reason; the sentence is the caller's.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual Status Write(std::span<const Byte> bytes) = 0;
  // The content is complete: flushed and closed (a platform file also puts it
  // on the disk here).
  virtual Status Finish() = 0;
  // Puts the file in the place of `target` (in the same folder) in one step.
  virtual Status Commit(const std::filesystem::path& target) = 0;
};

// Makes the new files of WriteFileAtomically. A test can make any step fail
// (disk full, short write, failed rename); a platform writer adds durability
// and files that have no name until they are committed. The default writer
// uses std::ofstream and std::filesystem. Every method is const and keeps no
// state, so one writer may serve any number of writes, from any thread.
class FileWriter {
 public:
  virtual ~FileWriter() = default;

  // A new, empty file that is to replace a file of `temporary`'s folder.
  // `temporary` is a free name beside the target, hidden and ending in ".tmp";
  // writers that need a name while they write use it. `permissions`, when
  // given, become the file's permission bits.
  virtual Status Create(const std::filesystem::path& temporary,
                        std::optional<std::filesystem::perms> permissions,
                        std::unique_ptr<NewFile>& file) const;
  // Called after a successful Commit with the target's folder; the default
  // does nothing. A platform writer can put the folder on the disk here.
  virtual Status SyncFolder(const std::filesystem::path& folder) const;
  // A file of the temporaries' pattern found beside a target that is about to
  // be written (left by a write that was killed): removed unless a write may
  // still be using it. The default writer cannot tell, and leaves it.
  virtual void RemoveIfStale(const std::filesystem::path& temporary) const;
};

// The plain std-based writer, shared and stateless.
const FileWriter& DefaultFileWriter();

// Reads the file at `path` into `out` from its start. Fails when the file
// cannot be opened for reading (missing, unreadable, not a regular file such as
// a folder or a pipe), with the reason; otherwise `out` is filled only as far
// as the file reaches (the rest keeps its content) and the excess of a longer
// file is ignored. `bytes_read`, when given, receives the number of bytes
// placed in `out`.
Status ReadFileInto(const std::filesystem::path& path, std::span<Byte> out,
                    std::size_t* bytes_read = nullptr);

// As above, filling `parts` one after another from the file's start (a short
// file fills the first parts and leaves the later ones as they were).
Status ReadFileIntoParts(const std::filesystem::path& path,
                         std::initializer_list<std::span<Byte>> parts,
                         std::size_t* bytes_read = nullptr);

// Writes `parts` one after another as the new content of `path`, atomically
// (see the top of this file). The parts are given as a braced list:
//   WriteFileAtomically(path, {image.bytes(), table.bytes()});
// When `path` is a symbolic link, the file it points to is replaced and the
// link kept. A replaced file keeps its permission bits. Temporaries that
// earlier writes of the same target left behind are removed first (as far as
// the writer can tell they are stale).
Status WriteFileAtomically(const std::filesystem::path& path,
                           std::initializer_list<std::span<const Byte>> parts,
                           const FileWriter& writer = DefaultFileWriter());

// Whether `candidate`'s file name is one that a temporary of `target` gets.
bool IsTemporaryOf(const std::filesystem::path& candidate, const std::filesystem::path& target);

}  // namespace vantor
