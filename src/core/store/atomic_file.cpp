#include "store/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace vantor {
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The reason of the last failed stream operation, as far as the library tells.
std::string LastErrorText() {
  const int err = errno;
  return err != 0 ? std::string(std::strerror(err)) : std::string("unknown error");
}

constexpr std::size_t kMaxFileNameBytes = 255;  // the longest name a Linux folder takes
constexpr std::size_t kRandomDigits = 12;
// "." + name + "." + digits + ".tmp"
constexpr std::size_t kTemporaryExtraBytes = 1 + 1 + kRandomDigits + 4;

// The target's name as far as it fits into a temporary's name, cut before a
// UTF-8 sequence rather than inside one: a target whose name is near the
// longest a folder takes must still get a temporary.
std::string TemporaryStem(const fs::path& target) {
  std::string name = target.filename().string();
  constexpr std::size_t kRoom = kMaxFileNameBytes - kTemporaryExtraBytes;
  if (name.size() <= kRoom) return name;
  std::size_t cut = kRoom;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

// A name beside `target` that no file holds yet: hidden, and ending in ".tmp"
// so that no listing of "*.bin" files ever shows it.
fs::path TemporaryBeside(const fs::path& target) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  const fs::path folder = target.parent_path();
  const std::string stem = TemporaryStem(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    std::uint64_t bits = random();
    for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4) suffix.push_back(kDigits[bits & 15]);
    fs::path candidate = folder / ("." + stem + "." + suffix + ".tmp");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
  return {};
}

// The file a write to `path` really replaces: the target of a symbolic link,
// so that the link itself survives.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  fs::path resolved = fs::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

}  // namespace

WriteResult FileWriter::WriteNew(const fs::path& path,
                                 std::span<const std::span<const Byte>> parts) const {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return WriteResult::Failure("cannot create " + Quoted(path) + ": " + LastErrorText());
  for (const auto part : parts) {
    out.write(reinterpret_cast<const char*>(part.data()), static_cast<std::streamsize>(part.size()));
    if (!out) return WriteResult::Failure("cannot write " + Quoted(path) + ": " + LastErrorText());
  }
  out.flush();
  out.close();
  if (!out) return WriteResult::Failure("cannot finish " + Quoted(path) + ": " + LastErrorText());
  return WriteResult::Success();
}

WriteResult FileWriter::Sync(const fs::path&) const { return WriteResult::Success(); }

WriteResult FileWriter::Replace(const fs::path& from, const fs::path& to) const {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return WriteResult::Failure("cannot replace " + Quoted(to) + ": " + ec.message());
  return WriteResult::Success();
}

WriteResult FileWriter::SyncFolder(const fs::path&) const { return WriteResult::Success(); }

void FileWriter::Remove(const fs::path& path) const noexcept {
  std::error_code ec;
  fs::remove(path, ec);
}

const FileWriter& DefaultFileWriter() {
  static const FileWriter writer;
  return writer;
}

bool ReadFileIntoParts(const fs::path& path, std::initializer_list<std::span<Byte>> parts,
                       std::size_t* bytes_read) {
  if (bytes_read != nullptr) *bytes_read = 0;
  // Only regular files: a folder reads as nothing, and opening a pipe would
  // wait for a writer that may never come.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::size_t total = 0;
  for (const auto part : parts) {
    in.read(reinterpret_cast<char*>(part.data()), static_cast<std::streamsize>(part.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    if (got < part.size()) break;
  }
  if (bytes_read != nullptr) *bytes_read = total;
  return true;
}

bool ReadFileInto(const fs::path& path, std::span<Byte> out, std::size_t* bytes_read) {
  return ReadFileIntoParts(path, {out}, bytes_read);
}

WriteResult WriteFileAtomically(const fs::path& path,
                                std::initializer_list<std::span<const Byte>> parts,
                                const FileWriter& writer) {
  const fs::path target = ResolveTarget(path);
  if (target.filename().empty()) {
    return WriteResult::Failure("cannot write " + Quoted(path) + ": not a file name");
  }
  const fs::path temporary = TemporaryBeside(target);
  if (temporary.empty()) {
    return WriteResult::Failure("cannot write " + Quoted(path) + ": no free temporary name");
  }

  WriteResult result =
      writer.WriteNew(temporary, std::span<const std::span<const Byte>>(parts.begin(), parts.size()));
  if (result) result = writer.Sync(temporary);
  if (result) {
    // A replaced file keeps its permission bits (new files get the usual ones).
    std::error_code ec;
    const fs::file_status old_status = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old_status)) {
      fs::permissions(temporary, old_status.permissions(), fs::perm_options::replace, ec);
    }
    result = writer.Replace(temporary, target);
  }
  if (!result) {
    writer.Remove(temporary);
    return result;
  }
  // The new content is in place; a failed folder sync only weakens durability.
  writer.SyncFolder(target.parent_path());
  return WriteResult::Success();
}

}  // namespace vantor
