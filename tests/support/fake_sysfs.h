// A sysfs tree of hidraw nodes in a folder, laid out as the kernel does:
//   sys/devices/usb1/B-P/B-P:1.I/0003:VVVV:PPPP.000K/{uevent,report_descriptor,hidraw/hidrawN}
//   sys/class/hidraw/hidrawN -> ../../devices/.../hidraw/hidrawN
//   hidrawN/device -> ../../../0003:VVVV:PPPP.000K
//   dev/hidrawN (a regular file)
// Discovery and the hot-plug watcher read it with the folder as their root.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vantor {

class FakeSysfsTree {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Input report 4 with three bytes, in a collection of its own.
  static inline const Bytes kListenerDescriptor = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1,
                                                   0x01, 0x85, 0x04, 0x75, 0x08, 0x95,
                                                   0x03, 0x81, 0x02, 0xC0};
  // Report 3 only.
  static inline const Bytes kOtherDescriptor = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03,
                                                0x75, 0x08, 0x95, 0x03, 0x81, 0x00, 0xC0};
  // No report IDs, vendor-defined.
  static inline const Bytes kVendorDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                                 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0};

  explicit FakeSysfsTree(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ / "sys/class/hidraw");
    std::filesystem::create_directories(root_ / "dev");
  }

  struct NodeSpec {
    unsigned n;
    std::uint16_t vendor = 0x04D9;
    std::uint16_t product = 0xA131;
    int interface = 3;
    Bytes descriptor = kVendorDescriptor;
    std::string usb = "1-1";  // the USB device (one keyboard)
  };

  // Returns the HID device directory.
  std::filesystem::path AddNode(const NodeSpec& spec) {
    namespace fs = std::filesystem;
    char hid_name[32];
    std::snprintf(hid_name, sizeof hid_name, "0003:%04X:%04X.%04X", spec.vendor, spec.product,
                  spec.n + 1);
    const std::string node = "hidraw" + std::to_string(spec.n);
    const fs::path usb = root_ / "sys/devices/usb1" / spec.usb;
    const fs::path interface = usb / (spec.usb + ":1." + std::to_string(spec.interface));
    const fs::path hid = interface / hid_name;
    fs::create_directories(hid / "hidraw" / node);
    char number[8];
    std::snprintf(number, sizeof number, "%02x\n", spec.interface);
    WriteFile(interface / "bInterfaceNumber", number);
    char uevent[128];
    std::snprintf(uevent, sizeof uevent,
                  "DRIVER=hid-generic\nHID_ID=0003:%08X:%08X\nHID_NAME=Test\n", spec.vendor,
                  spec.product);
    WriteFile(hid / "uevent", uevent);
    WriteFile(hid / "report_descriptor",
              std::string(spec.descriptor.begin(), spec.descriptor.end()));
    fs::create_directory_symlink(fs::path("../../..") / hid_name, hid / "hidraw" / node / "device");
    fs::create_directory_symlink(
        fs::path("../..") / fs::relative(hid / "hidraw" / node, root_ / "sys"),
        root_ / "sys/class/hidraw" / node);
    WriteFile(root_ / "dev" / node, "");
    return hid;
  }

  // The node goes as on an unplug: its class entry, its device node and the
  // HID device behind it.
  void RemoveNode(unsigned n) {
    namespace fs = std::filesystem;
    const std::string node = "hidraw" + std::to_string(n);
    std::error_code ec;
    const fs::path hid = fs::canonical(root_ / "sys/class/hidraw" / node / "device", ec);
    if (!ec) fs::remove_all(hid, ec);
    fs::remove(root_ / "sys/class/hidraw" / node, ec);
    fs::remove(Dev(n), ec);
  }

  std::filesystem::path Dev(unsigned n) const {
    return root_ / "dev" / ("hidraw" + std::to_string(n));
  }
  const std::filesystem::path& root() const { return root_; }

  static void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace vantor
