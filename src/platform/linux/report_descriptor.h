// A small reader for HID report descriptors: which reports a device declares,
// by kind and report ID, and how many data bits each carries. Enough to tell
// the keyboard's listener interface (the one that declares input report 4)
// from its other interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

namespace vantor::hidraw {

enum class ReportKind : std::uint8_t { kInput, kOutput, kFeature };

struct ReportKey {
  ReportKind kind;
  std::uint8_t id;  // 0 when the descriptor uses no report IDs
  auto operator<=>(const ReportKey&) const = default;
};

struct ReportDescriptorInfo {
  // Every declared report with the sum of its data bits (Report Size x Report
  // Count of each main item that names it).
  std::map<ReportKey, std::size_t> report_bits;
  int collections = 0;          // Collection items, nested ones included
  bool uses_report_ids = false;  // at least one Report ID item
  bool truncated = false;        // an item ran past the end; what came before is kept

  bool Declares(ReportKind kind, std::uint8_t id) const {
    return report_bits.count(ReportKey{kind, id}) != 0;
  }
  // Data bytes of a report, without its ID byte (bits rounded up).
  std::size_t DataBytes(ReportKind kind, std::uint8_t id) const;
};

// Walks the items of a descriptor. Short items are read; long items (prefix
// 0xFE) are skipped whole; a descriptor that ends inside an item stops there
// and is marked truncated. Never reads past the span.
ReportDescriptorInfo ReadReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace vantor::hidraw
