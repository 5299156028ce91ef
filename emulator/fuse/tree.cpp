/*
 * Builds a fixed list of entries that mirrors a /dev and /sys layout for one keyboard with two
 * hidraw nodes, plus the simulator's control and memory files. The constructor appends every entry
 * through Add and AddDirectories, each parent before its children. Find and List then scan that
 * list linearly, hiding entries marked on_keyboard whenever plugged is false. List relies on
 * ParentOf: a directory's children are the entries whose path, minus its last component, equals
 * the directory's path. Nothing removes entries, so unplugging is expressed only by the plugged
 * argument at lookup time.
 */
#include "tree.h"

#include <cstdio>

namespace vantor::sim {
namespace {

constexpr unsigned kDirMode = 0755;
constexpr unsigned kAttrMode = 0444;
constexpr unsigned kNodeMode = 0600;    // hidraw nodes are root-only until a udev rule says otherwise
constexpr unsigned kControlMode = 0200;
constexpr unsigned kLinkMode = 0777;

constexpr const char* kUsbDevice = "/sys/devices/usb1/1-1";

// One hidraw node of the keyboard.
struct Interface {
  unsigned hidraw;         // N of hidrawN
  unsigned usb_interface;  // bInterfaceNumber
  unsigned hid_sequence;   // the .000K of the HID device's name
  Special special;
  // Returns the interface's static report descriptor; the constructor calls it once per interface
  // and copies the bytes into report_descriptor.
  const std::vector<std::uint8_t>& (*descriptor)();
};

// The order of this table is the order in which each interface's entries are appended.
constexpr Interface kInterfaces[] = {
    {0, 3, 1, Special::kCommandNode, &CommandInterfaceDescriptor},
    {1, 1, 2, Special::kListenerNode, &ListenerInterfaceDescriptor},
};

// Zero-pads to `digits`, for example Hex(0x1a2b, 4, false) gives "1a2b" and Hex(3, 2, false) gives
// "03"; the 16-byte buffer fits any 32-bit value in hex.
std::string Hex(unsigned value, int digits, bool upper) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, upper ? "%0*X" : "%0*x", digits, value);
  return buffer;
}

}  // namespace

const std::vector<std::uint8_t>& CommandInterfaceDescriptor() {
  // A function-local static, built on first call, so the returned reference stays valid for the
  // rest of the program.
  static const std::vector<std::uint8_t> kDescriptor = {
      0x06, 0x00, 0xFF,  // Usage Page (vendor 0xFF00)
      0x09, 0x01,        // Usage (1)
      0xA1, 0x01,        // Collection (Application)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x40,        //   Report Count (64)
      0x09, 0x02,        //   Usage (2)
      0x81, 0x02,        //   Input (Data, Variable, Absolute): 64 bytes
      0x95, 0x40,        //   Report Count (64)
      0x09, 0x03,        //   Usage (3)
      0x91, 0x02,        //   Output (Data, Variable, Absolute): 64 bytes
      0x95, 0x08,        //   Report Count (8)
      0x09, 0x04,        //   Usage (4)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute): 8 bytes
      0xC0,              // End Collection
  };
  return kDescriptor;
}

const std::vector<std::uint8_t>& ListenerInterfaceDescriptor() {
  static const std::vector<std::uint8_t> kDescriptor = {
      // System control, report 2: three bits and padding.
      0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25,
      0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0,
      // Consumer control, report 3: one 16-bit usage and a padding byte.
      0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x00, 0x2A, 0xFF, 0x02, 0x15, 0x00,
      0x26, 0xFF, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x01,
      0xC0,
      // Vendor collection, input report 4: kind, key code, unused.
      0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
      0x08, 0x95, 0x03, 0x09, 0x01, 0x81, 0x02, 0xC0,
      // Vendor collection, feature report 5: seven bytes.
      0x06, 0x02, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x05, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
      0x08, 0x95, 0x07, 0x09, 0x02, 0xB1, 0x02, 0xC0,
  };
  return kDescriptor;
}

// Returns a view into `path`, so the caller's string must outlive it; "/" itself and paths with no
// slash also yield "/".
std::string_view ParentOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

Tree::Tree(std::uint16_t product) {
  // The root goes first; List skips it explicitly because ParentOf("/") is "/" and would make it
  // its own child.
  Add({"/", EntryType::kDirectory, kDirMode, {}, Special::kNone, false});
  Add({"/control", EntryType::kFile, kControlMode, {}, Special::kControl, false});
  Add({"/memory", EntryType::kFile, kAttrMode, {}, Special::kMemory, false});
  // Creates "/dev", then "/sys", "/sys/class" and "/sys/class/hidraw"; the usb1 call finds "/sys"
  // already present and adds only the rest. These folders stay visible while unplugged.
  AddDirectories("/dev");
  AddDirectories("/sys/class/hidraw");
  AddDirectories("/sys/devices/usb1");

  const std::string usb = kUsbDevice;
  Add({usb, EntryType::kDirectory, kDirMode, {}, Special::kNone, true});
  Add({usb + "/idVendor", EntryType::kFile, kAttrMode, "04d9\n", Special::kNone, true});
  // idProduct is lowercase hex, for example product 0x1A2B gives "1a2b\n", while the HID names
  // below use uppercase.
  Add({usb + "/idProduct", EntryType::kFile, kAttrMode, Hex(product, 4, false) + "\n",
       Special::kNone, true});
  Add({usb + "/product", EntryType::kFile, kAttrMode, "Tarvos - Professional Gaming Keyboard\n",
       Special::kNone, true});

  for (const Interface& in : kInterfaces) {
    const std::string node = "hidraw" + std::to_string(in.hidraw);
    const std::string interface_dir = usb + "/1-1:1." + std::to_string(in.usb_interface);
    // With product 0x1A2B and sequence 1 this is "0003:04D9:1A2B.0001".
    const std::string hid_name =
        "0003:04D9:" + Hex(product, 4, true) + "." + Hex(in.hid_sequence, 4, true);
    const std::string hid_dir = interface_dir + "/" + hid_name;
    const std::string node_dir = hid_dir + "/hidraw/" + node;
    const auto& descriptor = in.descriptor();

    Add({interface_dir, EntryType::kDirectory, kDirMode, {}, Special::kNone, true});
    Add({interface_dir + "/bInterfaceNumber", EntryType::kFile, kAttrMode,
         Hex(in.usb_interface, 2, false) + "\n", Special::kNone, true});
    Add({hid_dir, EntryType::kDirectory, kDirMode, {}, Special::kNone, true});
    Add({hid_dir + "/uevent", EntryType::kFile, kAttrMode,
         "DRIVER=hid-generic\nHID_ID=0003:000004D9:0000" + Hex(product, 4, true) +
             "\nHID_NAME=Tarvos - Professional Gaming Keyboard\nHID_PHYS=usb-sim-1/input" +
             std::to_string(in.usb_interface) + "\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v000004D9p0000" +
             Hex(product, 4, true) + "\n",
         Special::kNone, true});
    // The descriptor bytes are stored unchanged in the content string, zero bytes included.
    Add({hid_dir + "/report_descriptor", EntryType::kFile, kAttrMode,
         std::string(descriptor.begin(), descriptor.end()), Special::kNone, true});
    Add({hid_dir + "/hidraw", EntryType::kDirectory, kDirMode, {}, Special::kNone, true});
    Add({node_dir, EntryType::kDirectory, kDirMode, {}, Special::kNone, true});
    Add({node_dir + "/uevent", EntryType::kFile, kAttrMode, "DEVNAME=" + node + "\n",
         Special::kNone, true});
    // Resolved from node_dir: three ".." steps reach interface_dir, and hid_name then leads back
    // to hid_dir.
    Add({node_dir + "/device", EntryType::kSymlink, kLinkMode, "../../../" + hid_name,
         Special::kNone, true});
    // sys/class/hidraw/hidrawN -> ../../devices/usb1/1-1/...
    Add({"/sys/class/hidraw/" + node, EntryType::kSymlink, kLinkMode,
         "../.." + node_dir.substr(std::string_view("/sys").size()), Special::kNone, true});
    // The device node has no fixed content; its Special value selects how it behaves.
    Add({"/dev/" + node, EntryType::kFile, kNodeMode, {}, in.special, true});
  }
}

void Tree::Add(Entry entry) { entries_.push_back(std::move(entry)); }

void Tree::AddDirectories(std::string_view path) {
  // Starting at 1 skips the leading slash, so `path` must begin with "/"; each loop handles one
  // prefix, ending with the whole path.
  std::size_t pos = 1;
  for (;;) {
    const std::size_t slash = path.find('/', pos);
    std::string prefix(path.substr(0, slash));
    // Passing plugged=true makes the existence check independent of the keyboard's state.
    if (!Find(prefix, true)) {
      Add({prefix, EntryType::kDirectory, kDirMode, {}, Special::kNone, false});
    }
    if (slash == std::string_view::npos) return;
    pos = slash + 1;
  }
}

const Entry* Tree::Find(std::string_view path, bool plugged) const {
  for (const Entry& entry : entries_) {
    // The first entry with this path decides the result; a hidden keyboard entry yields null
    // instead of the search continuing.
    if (entry.path == path) return (!entry.on_keyboard || plugged) ? &entry : nullptr;
  }
  return nullptr;
}

std::vector<const Entry*> Tree::List(std::string_view path, bool plugged) const {
  std::vector<const Entry*> children;
  for (const Entry& entry : entries_) {
    // The returned pointers point into entries_; only the constructor adds entries, so they stay
    // valid for the Tree's lifetime.
    if (entry.path == "/" || (entry.on_keyboard && !plugged)) continue;
    if (ParentOf(entry.path) == path) children.push_back(&entry);
  }
  return children;
}

}  // namespace vantor::sim
