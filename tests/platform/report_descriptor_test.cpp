#include "platform/linux/report_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor::hidraw {
namespace {

using Bytes = std::vector<std::uint8_t>;

ReportDescriptorInfo Read(const Bytes& bytes) { return ReadReportDescriptor(bytes); }

// A vendor interface without report IDs: 64-byte input and output, 8-byte feature.
const Bytes kVendorNoIds = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF,
                            0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x02, 0x81, 0x02, 0x95, 0x40,
                            0x09, 0x03, 0x91, 0x02, 0x95, 0x08, 0x09, 0x04, 0xB1, 0x02, 0xC0};

// Several collections with report IDs; input report 4 carries three bytes.
const Bytes kWithIds = {
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x02, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95,
    0x05, 0x81, 0x01, 0xC0,                                                   // report 2: 1 byte
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0x75,
    0x08, 0x95, 0x01, 0x81, 0x01, 0xC0,                                       // report 3: 3 bytes
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x04, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02,
    0xC0,                                                                     // report 4: 3 bytes
};

TEST(ReportDescriptor, VendorInterfaceWithoutReportIds) {
  const ReportDescriptorInfo info = Read(kVendorNoIds);
  EXPECT_FALSE(info.uses_report_ids);
  EXPECT_FALSE(info.truncated);
  EXPECT_EQ(info.collections, 1);
  EXPECT_EQ(info.DataBytes(ReportKind::kInput, 0), 64u);
  EXPECT_EQ(info.DataBytes(ReportKind::kOutput, 0), 64u);
  EXPECT_EQ(info.DataBytes(ReportKind::kFeature, 0), 8u);
  EXPECT_FALSE(info.Declares(ReportKind::kInput, 4));
}

TEST(ReportDescriptor, ReportIdsAndCollections) {
  const ReportDescriptorInfo info = Read(kWithIds);
  EXPECT_TRUE(info.uses_report_ids);
  EXPECT_EQ(info.collections, 3);
  EXPECT_TRUE(info.Declares(ReportKind::kInput, 4));
  EXPECT_EQ(info.DataBytes(ReportKind::kInput, 4), 3u);
  EXPECT_EQ(info.DataBytes(ReportKind::kInput, 3), 3u);
  EXPECT_EQ(info.DataBytes(ReportKind::kInput, 2), 1u);
  EXPECT_FALSE(info.Declares(ReportKind::kInput, 0));
  EXPECT_FALSE(info.Declares(ReportKind::kOutput, 4));
  EXPECT_FALSE(info.Declares(ReportKind::kFeature, 4));
}

TEST(ReportDescriptor, ReportIdAppliesOnlyToLaterMainItems) {
  // Input before any Report ID belongs to "no ID"; an Output after ID 4 is not an input.
  const Bytes bytes = {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x04, 0x91, 0x02};
  const ReportDescriptorInfo info = Read(bytes);
  EXPECT_TRUE(info.Declares(ReportKind::kInput, 0));
  EXPECT_FALSE(info.Declares(ReportKind::kInput, 4));
  EXPECT_TRUE(info.Declares(ReportKind::kOutput, 4));
}

TEST(ReportDescriptor, PushAndPopRestoreTheReportId) {
  const Bytes bytes = {0x85, 0x01, 0xA4, 0x85, 0x04, 0xB4, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,
                       0xB4 /* pop with an empty stack is ignored */};
  const ReportDescriptorInfo info = Read(bytes);
  EXPECT_TRUE(info.Declares(ReportKind::kInput, 1));
  EXPECT_FALSE(info.Declares(ReportKind::kInput, 4));
}

TEST(ReportDescriptor, LongItemsAreSkippedWhole) {
  // The long item's data looks like "Report ID 4, Input" but is not.
  const Bytes bytes = {0xFE, 0x04, 0x10, 0x85, 0x04, 0x81, 0x02, 0x85, 0x05, 0x81, 0x02};
  const ReportDescriptorInfo info = Read(bytes);
  EXPECT_FALSE(info.truncated);
  EXPECT_FALSE(info.Declares(ReportKind::kInput, 4));
  EXPECT_TRUE(info.Declares(ReportKind::kInput, 5));
}

TEST(ReportDescriptor, FourByteItemsAreRead) {
  // Report Count as a 4-byte item (size code 3): 0x00000002 one-byte fields.
  const Bytes bytes = {0x85, 0x04, 0x75, 0x08, 0x97, 0x02, 0x00, 0x00, 0x00, 0x81, 0x02};
  EXPECT_EQ(Read(bytes).DataBytes(ReportKind::kInput, 4), 2u);
}

TEST(ReportDescriptor, TruncatedDescriptorsKeepWhatCameBefore) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool declares_4;
  };
  const Case cases[] = {
      {"report ID item without its byte", {0x85}, false},
      {"two-byte item cut after one", {0x85, 0x04, 0x81, 0x02, 0x26, 0xFF}, true},
      {"four-byte item cut", {0x85, 0x04, 0x81, 0x02, 0x97, 0x01, 0x00}, true},
      {"long item without its header", {0x85, 0x04, 0x81, 0x02, 0xFE, 0x05}, true},
      {"long item cut inside its data", {0x85, 0x04, 0x81, 0x02, 0xFE, 0x05, 0x00, 1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportDescriptorInfo info = Read(c.bytes);
    EXPECT_TRUE(info.truncated);
    EXPECT_EQ(info.Declares(ReportKind::kInput, 4), c.declares_4);
  }
}

TEST(ReportDescriptor, EveryPrefixOfADescriptorIsReadSafely) {
  // Each prefix is copied into a buffer of its own size, so that a read past
  // the end shows under the address sanitizer.
  for (std::size_t n = 0; n <= kWithIds.size(); ++n) {
    const Bytes prefix(kWithIds.begin(), kWithIds.begin() + static_cast<long>(n));
    const ReportDescriptorInfo info = Read(prefix);
    if (n == kWithIds.size()) {
      EXPECT_TRUE(info.Declares(ReportKind::kInput, 4));
    }
  }
  EXPECT_EQ(Read({}).report_bits.size(), 0u);
}

TEST(ReportDescriptor, HugeSizesSaturateInsteadOfWrapping) {
  const Bytes bytes = {0x85, 0x04, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF,
                       0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02};
  const ReportDescriptorInfo info = Read(bytes);
  EXPECT_TRUE(info.Declares(ReportKind::kInput, 4));
  EXPECT_EQ(info.report_bits.at({ReportKind::kInput, 4}), SIZE_MAX);
  EXPECT_EQ(info.DataBytes(ReportKind::kInput, 4), SIZE_MAX / 8 + 1);
}

}  // namespace
}  // namespace vantor::hidraw
