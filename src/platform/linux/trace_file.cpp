#include "platform/linux/trace_file.h"

#include <cerrno>

#include "format/text.h"

namespace vantor {

TraceFile::~TraceFile() {
  if (file_ != nullptr) std::fclose(file_);
}

Status TraceFile::Open(const std::filesystem::path& path) {
  std::lock_guard lock(mu_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) return Status::FromErrno("cannot create " + Quoted(path), errno);
  start_ = std::chrono::steady_clock::now();
  return Status::Ok();
}

void TraceFile::Line(TraceKind kind, std::span<const Byte> bytes) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mu_);
  if (file_ == nullptr) return;
  const std::chrono::duration<double> seconds = now - start_;
  const std::string line = FormatTraceLine(seconds.count(), kind, bytes) + "\n";
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

TraceFn TraceFile::Hook() {
  return [this](const TraceRecord& record) {
    if (record.status == IoStatus::kOk && !record.bytes.empty()) Line(record.kind, record.bytes);
  };
}

}  // namespace vantor
