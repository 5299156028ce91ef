/*
 * Walks a HID report descriptor item by item and sums, for each report kind and report id, the
 * bits its Input, Output and Feature items declare, using the report size and count in force at
 * that point. Global items update that state, with Push and Pop saving and restoring it on a
 * stack; collections are only counted, long items are skipped and other item types ignored. An
 * item running past the end stops the walk and sets truncated.
 */
#include "platform/linux/report_descriptor.h"

#include <cstdint>
#include <optional>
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
  // Little-endian: bytes {0x08, 0x01} give 0x0108, and no bytes give 0.
  for (std::size_t i = 0; i < data.size(); ++i) value |= std::uint32_t{data[i]} << (8 * i);
  return value;
}

// One item of the descriptor. Long items carry nothing the reader needs.
struct Item {
  bool is_long = false;
  std::uint8_t type = 0;
  std::uint8_t tag = 0;
  std::uint32_t value = 0;
  std::size_t size = 0;  // bytes the item takes, prefix included
};

// The item at `pos`, or nothing when it runs past the end of the descriptor.
std::optional<Item> ReadItem(std::span<const std::uint8_t> descriptor, std::size_t pos) {
  const std::size_t left = descriptor.size() - pos;
  const std::uint8_t prefix = descriptor[pos];
  Item item;
  if (prefix == kLongItemPrefix) {
    // Long item: prefix, data size, tag, data.
    if (left < 3 || left - 3 < descriptor[pos + 1]) return std::nullopt;
    item.is_long = true;
    item.size = 3 + descriptor[pos + 1];
    return item;
  }
  static constexpr std::size_t kDataSizes[4] = {0, 1, 2, 4};
  // The prefix's low two bits pick the data size, with code 3 meaning 4 bytes; prefix 0x75 gives 1
  // data byte, type 1 (global) and tag 7 (report size).
  const std::size_t data = kDataSizes[prefix & 0x3];
  if (left - 1 < data) return std::nullopt;
  item.type = (prefix >> 2) & 0x3;
  item.tag = prefix >> 4;
  item.value = Unsigned(descriptor.subspan(pos + 1, data));
  item.size = 1 + data;
  return item;
}

void ApplyGlobal(const Item& item, GlobalState& global, std::vector<GlobalState>& stack,
                 ReportDescriptorInfo& info) {
  switch (item.tag) {
    case kGlobalReportSize: global.report_size = item.value; break;
    case kGlobalReportCount: global.report_count = item.value; break;
    case kGlobalReportId:
      global.report_id = static_cast<std::uint8_t>(item.value);
      // Any Report ID item marks the descriptor as using ids, even one that sets id 0; only the
      // low 8 bits of the value are kept.
      info.uses_report_ids = true;
      break;
    case kGlobalPush: stack.push_back(global); break;
    case kGlobalPop:
      // A Pop without a matching Push leaves the state unchanged.
      if (!stack.empty()) {
        global = stack.back();
        stack.pop_back();
      }
      break;
    default: break;
  }
}

void ApplyMain(const Item& item, const GlobalState& global, ReportDescriptorInfo& info) {
  ReportKind kind;
  switch (item.tag) {
    case kMainInput: kind = ReportKind::kInput; break;
    case kMainOutput: kind = ReportKind::kOutput; break;
    case kMainFeature: kind = ReportKind::kFeature; break;
    case kMainCollection: ++info.collections; return;
    default: return;
  }
  // Sizes come from untrusted bytes: saturate instead of overflowing.
  const std::uint64_t bits = std::uint64_t{global.report_size} * global.report_count;
  std::size_t& total = info.report_bits[ReportKey{kind, global.report_id}];
  // Report size 8 with count 6 adds 48 bits to that kind and id; a second such item makes 96.
  total = bits > SIZE_MAX - total ? SIZE_MAX : total + static_cast<std::size_t>(bits);
}

}  // namespace

std::size_t ReportDescriptorInfo::DataBytes(ReportKind kind, std::uint8_t id) const {
  auto it = report_bits.find(ReportKey{kind, id});
  if (it == report_bits.end()) return 0;
  // Bits round up to whole bytes: 12 bits give 2, 16 give 2, and a report never declared gives 0.
  return it->second / 8 + (it->second % 8 != 0 ? 1 : 0);
}

ReportDescriptorInfo ReadReportDescriptor(std::span<const std::uint8_t> descriptor) {
  ReportDescriptorInfo info;
  GlobalState global;
  std::vector<GlobalState> stack;
  for (std::size_t pos = 0; pos < descriptor.size();) {
    const std::optional<Item> item = ReadItem(descriptor, pos);
    if (!item) {
      info.truncated = true;
      break;
    }
    // pos advances before the long-item skip, so every item, long or short, moves the walk forward
    // by at least one byte.
    pos += item->size;
    if (item->is_long) continue;
    if (item->type == kTypeGlobal) ApplyGlobal(*item, global, stack, info);
    if (item->type == kTypeMain) ApplyMain(*item, global, info);
  }
  return info;
}

}  // namespace vantor::hidraw
