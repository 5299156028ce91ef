// A --trace file: one line per transfer in the format of device/trace.h,
// flushed line by line so that a reader can follow it while the program runs.
// Shared by vantorctl (the host's side) and vantor-sim (the keyboard's side).
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>

#include "device/trace.h"
#include "format/status.h"

namespace vantor {

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Creates (or truncates) the file; times count from here. Fails with the
  // system's reason when it cannot be created.
  Status Open(const std::filesystem::path& path);
  bool IsOpen() const { return file_ != nullptr; }

  // Any thread.
  void Line(TraceKind kind, std::span<const Byte> bytes);
  // A device-link / listener trace hook writing the transfers that went
  // through (failed calls carried nothing and leave no line).
  TraceFn Hook();

 private:
  std::mutex mu_;
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vantor
