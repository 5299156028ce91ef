#include "store/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "format/text.h"
#include "store/paths.h"

namespace vantor {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRandomDigits = 12;
constexpr std::string_view kTemporarySuffix = ".tmp";
// "." + name + "." + digits + ".tmp"
constexpr std::size_t kTemporaryExtraBytes = 1 + 1 + kRandomDigits + kTemporarySuffix.size();

// The reason of the last failed stream operation, as far as the library tells.
Status StreamFailure() {
  const int err = errno;
  return err != 0 ? Status::FromErrno({}, err) : Status::Failed({}, "unknown error");
}

Status FilesystemFailure(const std::error_code& ec) { return Status::FromErrno({}, ec.value()); }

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
    fs::path candidate = folder / ("." + stem + "." + suffix + std::string(kTemporarySuffix));
    if (!Exists(candidate)) return candidate;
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

// The permission bits a replaced file keeps (new files get the usual ones).
std::optional<fs::perms> KeptPermissions(const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  return status.permissions();
}

void RemoveStaleTemporaries(const fs::path& target, const FileWriter& writer) {
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsTemporaryOf(it->path(), target)) writer.RemoveIfStale(it->path());
  }
}

// A named file written through a stream; removed again unless committed.
class StreamFile final : public NewFile {
 public:
  explicit StreamFile(fs::path path) : path_(std::move(path)) {}
  ~StreamFile() override {
    if (committed_) return;
    out_.close();
    std::error_code ec;
    fs::remove(path_, ec);
  }

  Status Open(std::optional<fs::perms> permissions) {
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) return StreamFailure();
    if (permissions) {
      std::error_code ec;
      fs::permissions(path_, *permissions, fs::perm_options::replace, ec);
      if (ec) return FilesystemFailure(ec);
    }
    return Status::Ok();
  }
  Status Write(std::span<const Byte> bytes) override {
    errno = 0;
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out_ ? Status::Ok() : StreamFailure();
  }
  Status Finish() override {
    errno = 0;
    out_.flush();
    out_.close();
    return out_ ? Status::Ok() : StreamFailure();
  }
  Status Commit(const fs::path& target) override {
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) return FilesystemFailure(ec);
    committed_ = true;
    return Status::Ok();
  }

 private:
  fs::path path_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace

Status FileWriter::Create(const fs::path& temporary, std::optional<fs::perms> permissions,
                          std::unique_ptr<NewFile>& file) const {
  auto stream = std::make_unique<StreamFile>(temporary);
  const Status status = stream->Open(permissions);
  file = std::move(stream);  // removes what Open created, even when it failed
  return status;
}

Status FileWriter::SyncFolder(const fs::path&) const { return Status::Ok(); }

void FileWriter::RemoveIfStale(const fs::path&) const {}

const FileWriter& DefaultFileWriter() {
  static const FileWriter writer;
  return writer;
}

bool IsTemporaryOf(const fs::path& candidate, const fs::path& target) {
  const std::string name = candidate.filename().string();
  const std::string head = "." + TemporaryStem(target) + ".";
  if (name.size() != head.size() + kRandomDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(head) || !name.ends_with(kTemporarySuffix)) return false;
  const std::string_view digits = std::string_view(name).substr(head.size(), kRandomDigits);
  return std::ranges::all_of(digits, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

Status ReadFileIntoParts(const fs::path& path, std::initializer_list<std::span<Byte>> parts,
                         std::size_t* bytes_read) {
  if (bytes_read != nullptr) *bytes_read = 0;
  const std::string what = "cannot read " + Quoted(path);
  // Only regular files: a folder reads as nothing, and opening a pipe would
  // wait for a writer that may never come.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return Status::FromErrno(what, ec.value());
  if (fs::is_directory(status)) return Status::FromErrno(what, EISDIR);
  if (!fs::is_regular_file(status)) return Status::Failed(what, "not a regular file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return StreamFailure().About(what);
  std::size_t total = 0;
  for (const auto part : parts) {
    in.read(reinterpret_cast<char*>(part.data()), static_cast<std::streamsize>(part.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    if (got < part.size()) break;
  }
  if (in.bad()) return StreamFailure().About(what);
  if (bytes_read != nullptr) *bytes_read = total;
  return Status::Ok();
}

Status ReadFileInto(const fs::path& path, std::span<Byte> out, std::size_t* bytes_read) {
  return ReadFileIntoParts(path, {out}, bytes_read);
}

Status WriteFileAtomically(const fs::path& path,
                           std::initializer_list<std::span<const Byte>> parts,
                           const FileWriter& writer) {
  const std::string what = "cannot write " + Quoted(path);
  const fs::path target = ResolveTarget(path);
  if (target.filename().empty()) return Status::Failed(what, "not a file name");
  RemoveStaleTemporaries(target, writer);
  const fs::path temporary = TemporaryBeside(target);
  if (temporary.empty()) return Status::Failed(what, "no free temporary name");

  std::unique_ptr<NewFile> file;
  Status status = writer.Create(temporary, KeptPermissions(target), file);
  for (const auto part : parts) {
    if (!status) break;
    status = file->Write(part);
  }
  if (status) status = file->Finish();
  if (status) status = file->Commit(target);
  file.reset();  // an uncommitted file leaves nothing behind
  if (!status) return status.About(what);
  // The new content is in place; a failed folder sync only weakens durability.
  writer.SyncFolder(target.parent_path());
  return Status::Ok();
}

}  // namespace vantor
