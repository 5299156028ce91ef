// Test support: a transport with no keyboard behind it (both handles closed),
// for windows that are tested or measured without one.
#pragma once

#include "device/transport.h"

namespace vantor {

class NoKeyboard : public Transport {
 public:
  bool CommandOpen() const override { return false; }
  bool ListenerOpen() const override { return false; }
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize>) override { return IoStatus::kNotOpen; }
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize>) override { return IoStatus::kNotOpen; }
  IoStatus Write(std::span<const Byte, kBlockReportSize>) override { return IoStatus::kNotOpen; }
  IoStatus Read(std::span<Byte, kBlockReportSize>, std::chrono::milliseconds) override {
    return IoStatus::kNotOpen;
  }
  IoStatus ReadListener(std::span<Byte, kListenerReportSize>, std::chrono::milliseconds) override {
    return IoStatus::kNotOpen;
  }
};

}  // namespace vantor
