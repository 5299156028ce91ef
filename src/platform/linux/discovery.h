// Finding the keyboard's two hidraw nodes. For every /sys/class/hidraw/hidrawN
// (in ascending N): vendor and product from device/uevent, the USB interface
// number from the parent interface's bInterfaceNumber, the declared reports
// from device/report_descriptor. The command node is the keyboard's node on
// USB interface 3; the listener node is the keyboard's node whose descriptor
// declares input report 4. Each is the first such node that opens.
//
// Nothing here looks at st_rdev: the simulated keyboard serves its nodes as
// regular files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/listener.h"
#include "platform/linux/unique_fd.h"

namespace vantor::hidraw {

inline constexpr std::uint16_t kKeyboardVendor = 0x04D9;
inline constexpr std::array<std::uint16_t, 2> kKeyboardProducts = {0x0001, 0xA131};
inline constexpr int kCommandInterface = 3;  // "mi_03"; the listener: input report kListenerReportId

// Where the udev rule ships, for the message that tells the user to install it.
inline constexpr const char* kUdevRuleName = "70-vantor.rules";

// What sysfs says about one hidraw node. Fields that could not be read keep
// their "unknown" values.
struct HidrawNode {
  unsigned index = 0;                     // N of hidrawN
  std::filesystem::path class_dir;        // <root>/sys/class/hidraw/hidrawN
  std::filesystem::path device_node;      // <root>/dev/hidrawN
  std::filesystem::path usb_device;       // the USB device the interface belongs to; empty if unknown
  std::optional<std::uint16_t> vendor;
  std::optional<std::uint16_t> product;
  std::optional<int> interface_number;
  bool declares_listener_report = false;  // input report 4 in the report descriptor

  bool IsKeyboard() const;
  bool IsCommandInterface() const;   // the keyboard's node on interface 3
  bool IsListenerInterface() const;  // the keyboard's node declaring input report 4
};

// Every hidraw node under the root, ordered by N numerically.
std::vector<HidrawNode> ListHidrawNodes(const std::filesystem::path& root);

// Parses "HID_ID=0003:000004D9:0000A131" out of a uevent file's text.
struct HidId {
  std::uint32_t bus = 0;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
};
std::optional<HidId> ParseHidId(std::string_view uevent);
// True for this keyboard's vendor and products.
bool IsKeyboardId(std::uint32_t vendor, std::uint32_t product);

// Opens a node; returns the descriptor or -1 with errno set. A seam for tests.
using OpenFunction = std::function<int(const std::filesystem::path& path)>;
int OpenReadWrite(const std::filesystem::path& path);  // O_RDWR | O_CLOEXEC

enum class OpenStatus {
  kOpened,
  kNotFound,          // no node of the keyboard with that role
  kPermissionDenied,  // a node exists but opening it was refused (EACCES, EPERM)
  kFailed,            // a node exists but did not open for another reason
};

struct OpenedNode {
  OpenStatus status = OpenStatus::kNotFound;
  std::filesystem::path path;  // the node opened, or the first one that refused
  UniqueFd fd;
  std::string error;           // the system's reason when not opened
  bool keyboard_found = false;  // a node of the keyboard exists (of any role)
};

enum class NodeRole { kCommand, kListener };

// The first node with the role that opens, in the order given. Nodes that do
// not open are skipped; if none opens, the first refusal is reported, a
// permission refusal before any other.
OpenedNode OpenFirst(const std::vector<HidrawNode>& nodes, NodeRole role,
                     const OpenFunction& open = OpenReadWrite);

// One line for the user about a node that did not open (empty for kOpened):
// "no keyboard connected" when no node of the keyboard exists; which interface
// the keyboard lacks when it exists without one; the node and the system's
// reason when a node did not open, and for a permission refusal how to install
// the udev rule.
std::string DescribeOpenFailure(const OpenedNode& node, NodeRole role);

// The keyboards present: the keyboard's nodes grouped by USB device, in the
// order of their first node.
struct KeyboardNodes {
  std::filesystem::path usb_device;
  std::uint16_t product = 0;
  std::vector<HidrawNode> nodes;  // in enumeration order
  const HidrawNode* Command() const;   // first command node, or null
  const HidrawNode* Listener() const;  // first listener node, or null
};
std::vector<KeyboardNodes> GroupKeyboards(const std::vector<HidrawNode>& nodes);

}  // namespace vantor::hidraw
