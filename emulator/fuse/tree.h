// The file tree the simulated keyboard serves: laid out like a real system's
// /dev and /sys for one keyboard with two hidraw nodes, plus the simulator's
// own control and memory files.
//
//   control, memory
//   dev/hidraw0                  command interface (USB interface 3)
//   dev/hidraw1                  listener interface (USB interface 1)
//   sys/class/hidraw/hidrawN  -> ../../devices/.../<HID device>/hidraw/hidrawN
//   sys/devices/usb1/1-1/                 the USB device (idVendor, idProduct)
//   sys/devices/usb1/1-1/1-1:1.I/         a USB interface (bInterfaceNumber)
//   sys/devices/usb1/1-1/1-1:1.I/0003:04D9:PPPP.000K/   the HID device
//       uevent, report_descriptor, hidraw/hidrawN/{uevent, device -> ../../../<HID device>}
//
// Everything under dev/ and sys/ except the folders themselves is part of the
// keyboard and disappears while it is unplugged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::sim {

enum class EntryType { kDirectory, kFile, kSymlink };

// Files whose content is not fixed.
enum class Special { kNone, kControl, kMemory, kCommandNode, kListenerNode };

struct Entry {
  std::string path;  // "/sys/class/hidraw/hidraw0"; "/" is the root
  EntryType type = EntryType::kFile;
  unsigned mode = 0;         // permission bits
  std::string content;       // file content, or the symlink's target
  Special special = Special::kNone;
  bool on_keyboard = false;  // gone while unplugged
};

// The report descriptors of the two interfaces.
// Command interface: vendor-defined, no report IDs, 64-byte input and output,
// 8-byte feature report.
const std::vector<std::uint8_t>& CommandInterfaceDescriptor();
// Listener interface: system control (report 2), consumer control (report 3),
// the vendor collection whose input report 4 carries three bytes, and a
// vendor feature report 5.
const std::vector<std::uint8_t>& ListenerInterfaceDescriptor();

class Tree {
 public:
  explicit Tree(std::uint16_t product);

  // The entry at `path`, or null; entries of the keyboard only while plugged.
  const Entry* Find(std::string_view path, bool plugged) const;
  // The names directly inside the directory `path`.
  std::vector<const Entry*> List(std::string_view path, bool plugged) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void Add(Entry entry);
  void AddDirectories(std::string_view path);

  std::vector<Entry> entries_;
};

// "/a/b/c" -> "/a/b"; "/a" -> "/".
std::string_view ParentOf(std::string_view path);

}  // namespace vantor::sim
