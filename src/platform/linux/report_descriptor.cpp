#include "platform/linux/report_descriptor.h"

#include <cstdint>
#include <vector>

namespace vantor::hidraw {
namespace {

// Item types and tags of the HID report descriptor's short items.
constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;

constexpr std::uint8_t kMainInput = 0x8;
constexpr std::uint8_t kMainOutput = 0x9;
constexpr std::uint8_t kMainCollection = 0xA;
constexpr std::uint8_t kMainFeature = 0xB;

constexpr std::uint8_t kGlobalReportSize = 0x7;
constexpr std::uint8_t kGlobalReportId = 0x8;
constexpr std::uint8_t kGlobalReportCount = 0x9;
constexpr std::uint8_t kGlobalPush = 0xA;
constexpr std::uint8_t kGlobalPop = 0xB;

constexpr std::uint8_t kLongItemPrefix = 0xFE;

// The part of the global state that decides which report a main item adds to.
struct GlobalState {
  std::uint8_t report_id = 0;
  std::uint32_t report_size = 0;
  std::uint32_t report_count = 0;
};

std::uint32_t Unsigned(std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < data.size(); ++i) value |= std::uint32_t{data[i]} << (8 * i);
  return value;
}

}  // namespace

std::size_t ReportDescriptorInfo::DataBytes(ReportKind kind, std::uint8_t id) const {
  auto it = report_bits.find(ReportKey{kind, id});
  if (it == report_bits.end()) return 0;
  return it->second / 8 + (it->second % 8 != 0 ? 1 : 0);
}

ReportDescriptorInfo ReadReportDescriptor(std::span<const std::uint8_t> descriptor) {
  ReportDescriptorInfo info;
  GlobalState global;
  std::vector<GlobalState> stack;

  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const std::uint8_t prefix = descriptor[pos];
    if (prefix == kLongItemPrefix) {
      // Long item: prefix, data size, tag, data.
      if (descriptor.size() - pos < 3) {
        info.truncated = true;
        break;
      }
      const std::size_t size = descriptor[pos + 1];
      if (descriptor.size() - pos - 3 < size) {
        info.truncated = true;
        break;
      }
      pos += 3 + size;
      continue;
    }
    static constexpr std::size_t kDataSizes[4] = {0, 1, 2, 4};
    const std::size_t size = kDataSizes[prefix & 0x3];
    const std::uint8_t type = (prefix >> 2) & 0x3;
    const std::uint8_t tag = prefix >> 4;
    if (descriptor.size() - pos - 1 < size) {
      info.truncated = true;
      break;
    }
    const std::uint32_t value = Unsigned(descriptor.subspan(pos + 1, size));
    pos += 1 + size;

    if (type == kTypeGlobal) {
      switch (tag) {
        case kGlobalReportSize: global.report_size = value; break;
        case kGlobalReportCount: global.report_count = value; break;
        case kGlobalReportId:
          global.report_id = static_cast<std::uint8_t>(value);
          info.uses_report_ids = true;
          break;
        case kGlobalPush: stack.push_back(global); break;
        case kGlobalPop:
          if (!stack.empty()) {
            global = stack.back();
            stack.pop_back();
          }
          break;
        default: break;
      }
    } else if (type == kTypeMain) {
      ReportKind kind;
      switch (tag) {
        case kMainInput: kind = ReportKind::kInput; break;
        case kMainOutput: kind = ReportKind::kOutput; break;
        case kMainFeature: kind = ReportKind::kFeature; break;
        case kMainCollection: ++info.collections; continue;
        default: continue;
      }
      // Sizes come from untrusted bytes: saturate instead of overflowing.
      const std::uint64_t bits = std::uint64_t{global.report_size} * global.report_count;
      std::size_t& total = info.report_bits[ReportKey{kind, global.report_id}];
      total = bits > SIZE_MAX - total ? SIZE_MAX : total + static_cast<std::size_t>(bits);
    }
  }
  return info;
}

}  // namespace vantor::hidraw
