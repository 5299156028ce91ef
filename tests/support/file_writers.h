// Test support: file writers that fail the way a real disk does, for the code
// that saves files (WriteFileAtomically and everything built on it).
#pragma once

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "store/atomic_file.h"
#include "harness/temp_dir.h"

namespace vantor {

// A new file of the default writer whose steps fail on request.
class FaultyFile : public NewFile {
 public:
  enum class Step {
    kNone,
    kFullAfter,  // every write stores at most `room` bytes in all, then fails: the disk is full
    kFinish,     // the content cannot be flushed
    kCommit,     // the rename is refused
  };
  FaultyFile(std::unique_ptr<NewFile> inner, Step step, std::size_t room)
      : inner_(std::move(inner)), step_(step), room_(room) {}

  Status Write(std::span<const Byte> bytes) override {
    if (step_ != Step::kFullAfter) return inner_->Write(bytes);
    const std::size_t fits = std::min(bytes.size(), room_);
    room_ -= fits;
    // The bytes that fit really go to the disk, as they would.
    if (Status written = inner_->Write(bytes.first(fits)); !written) return written;
    if (fits < bytes.size()) return Status::FromErrno("write", ENOSPC);
    return Status::Ok();
  }
  Status Finish() override {
    if (step_ == Step::kFinish) return Status::FromErrno("flush", EIO);
    return inner_->Finish();
  }
  Status Commit(const std::filesystem::path& target) override {
    if (step_ == Step::kCommit) return Status::Failed("rename", "rename refused");
    return inner_->Commit(target);
  }

 private:
  std::unique_ptr<NewFile> inner_;
  Step step_;
  std::size_t room_;
};

// The default writer with one step made to fail.
class FaultyWriter : public FileWriter {
 public:
  explicit FaultyWriter(FaultyFile::Step step, std::size_t room = 0) : step_(step), room_(room) {}
  Status Create(const std::filesystem::path& temporary,
                std::optional<std::filesystem::perms> permissions,
                std::unique_ptr<NewFile>& file) const override {
    std::unique_ptr<NewFile> inner;
    const Status created = FileWriter::Create(temporary, permissions, inner);
    file = std::make_unique<FaultyFile>(std::move(inner), step_, room_);
    return created;
  }

 private:
  FaultyFile::Step step_;
  std::size_t room_;
};

// A disk that fills up after `room` bytes of every new file: the first
// `room` bytes are written, then the write fails with "No space left on
// device".
class DiskFullWriter : public FaultyWriter {
 public:
  explicit DiskFullWriter(std::size_t room = 0) : FaultyWriter(FaultyFile::Step::kFullAfter, room) {}
};

}  // namespace vantor
