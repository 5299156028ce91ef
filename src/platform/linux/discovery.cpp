/*
 * Finds the keyboard's hidraw nodes under a root that may be a simulated tree. ListHidrawNodes
 * reads each /sys/class/hidraw entry in index order. ReadNode fills in the ids from uevent and,
 * for keyboards only, the USB interface and whether the report descriptor declares the listener's
 * input report. OpenFirst opens the first node with the wanted role, and DescribeOpenFailure turns
 * its outcome into one sentence. Nothing is cached: each listing reads the tree again.
 */
#include "platform/linux/discovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/linux/report_descriptor.h"
#include "platform/linux/sysroot.h"
#include "platform/linux/unique_fd.h"

namespace vantor::hidraw {
namespace fs = std::filesystem;
namespace {

// sysfs attributes are small; report descriptors are at most 4096 bytes.
constexpr std::size_t kMaxAttributeSize = 64 * 1024;
// How far above the HID device the USB interface directory may lie.
constexpr int kMaxParentSteps = 8;

// Reads the attribute `name` of the directory `dir`. Attributes are read
// relative to the device's directory, walked once: on a slow file system (the
// simulated keyboard's) every full path costs a lookup per component.
std::optional<std::string> ReadAttributeAt(int dir, const char* name) {
  // Reads until end of file or kMaxAttributeSize bytes and retries reads interrupted by a signal.
  // A longer attribute is cut at the limit rather than failing, and a read error gives nullopt.
  const UniqueFd file(::openat(dir, name, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string data(kMaxAttributeSize, '\0');
  std::size_t size = 0;
  while (size < data.size()) {
    const ssize_t got = ::read(file.get(), data.data() + size, data.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  data.resize(size);
  return data;
}

// A directory held open (O_PATH: nothing is read through it), for reading
// its attributes relative to it.
UniqueFd OpenDirectory(int at, const char* name) {
  return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The path of the directory `dir` with every symbolic link resolved, as the
// kernel walked it.
std::optional<fs::path> ResolvedPath(const UniqueFd& dir) {
  std::error_code ec;
  // /proc/self/fd/N names the path the kernel opened, so links such as hidrawN/device come back
  // resolved.
  fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(dir.get()), ec);
  if (ec || !path.is_absolute()) return std::nullopt;
  return path;
}

std::string_view Trim(std::string_view text) {
  // Strips trailing newlines, spaces and carriage returns, but only leading spaces.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

template <typename T>
std::optional<T> ParseHex(std::string_view text) {
  T value{};
  if (text.empty()) return std::nullopt;
  // The whole text must be hex digits. Trailing characters or an overflow of T give nullopt; for
  // example "0003" gives 3 and "3x" gives nothing.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Accepts only "hidraw" followed by decimal digits: hidraw12 gives 12, while "hidraw" alone or
// hidraw1a is skipped.
std::optional<unsigned> HidrawIndex(std::string_view name) {
  constexpr std::string_view kPrefix = "hidraw";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  unsigned value = 0;
  if (name.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value, 10);
  if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// From the HID device's directory (hidrawN/device, resolved) walks up to the
// directory that holds bInterfaceNumber (the USB interface). Fills the
// interface number and the USB device (the interface's parent).
void ReadInterface(HidrawNode& node, const UniqueFd& device) {
  std::optional<fs::path> resolved = ResolvedPath(device);
  if (!resolved) {
    std::error_code ec;  // no /proc: the path walked again, a component at a time
    resolved = fs::canonical(node.class_dir / "device", ec);
    if (ec) return;
  }
  fs::path dir = *resolved;
  // parent follows dir as an open handle and climbs with ".." relative to itself, so no step needs
  // a full-path lookup.
  UniqueFd parent = OpenDirectory(device.get(), ".");
  for (int step = 0; step < kMaxParentSteps && !dir.empty() && parent.valid(); ++step) {
    // The first directory holding bInterfaceNumber ends the walk even when its value is unreadable
    // or above 0xFF; the node then keeps no interface number.
    if (auto text = ReadAttributeAt(parent.get(), "bInterfaceNumber")) {
      if (auto number = ParseHex<unsigned>(Trim(*text)); number && *number <= 0xFF) {
        node.interface_number = static_cast<int>(*number);
        node.usb_device = dir.parent_path();
      }
      return;
    }
    // The walk also ends at the file-system root or after kMaxParentSteps levels, leaving the
    // interface unknown.
    if (dir == dir.root_path()) return;
    dir = dir.parent_path();
    parent = OpenDirectory(parent.get(), "..");
  }
}

HidrawNode ReadNode(const fs::path& root, const fs::path& class_dir, unsigned index) {
  HidrawNode node;
  node.index = index;
  node.class_dir = class_dir;
  // The device node is /dev under the same root plus the class entry's name; whether it exists is
  // not checked here.
  node.device_node = UnderRoot(root, "/dev") / class_dir.filename();
  const UniqueFd device = OpenDirectory(AT_FDCWD, (class_dir / "device").c_str());
  if (!device.valid()) return node;
  if (auto uevent = ReadAttributeAt(device.get(), "uevent")) {
    // Ids wider than 16 bits are ignored, leaving vendor and product unset, so the node is not a
    // keyboard.
    if (auto id = ParseHidId(*uevent); id && id->vendor <= 0xFFFF && id->product <= 0xFFFF) {
      node.vendor = static_cast<std::uint16_t>(id->vendor);
      node.product = static_cast<std::uint16_t>(id->product);
    }
  }
  if (!node.IsKeyboard()) return node;  // other devices need nothing more
  ReadInterface(node, device);
  if (auto descriptor = ReadAttributeAt(device.get(), "report_descriptor")) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor->data());
    ReportDescriptorInfo info = ReadReportDescriptor({bytes, descriptor->size()});
    // An unreadable descriptor leaves declares_listener_report false, so the node cannot serve as
    // the listener.
    node.declares_listener_report = info.Declares(ReportKind::kInput, kListenerReportId);
  }
  return node;
}

bool HasRole(const HidrawNode& node, NodeRole role) {
  return role == NodeRole::kCommand ? node.IsCommandInterface() : node.IsListenerInterface();
}

const char* RoleName(NodeRole role) {
  return role == NodeRole::kCommand ? "command interface" : "listener interface";
}

}  // namespace

bool IsKeyboardId(std::uint32_t vendor, std::uint32_t product) {
  return vendor == kKeyboardVendor &&
         std::find(kKeyboardProducts.begin(), kKeyboardProducts.end(), product) !=
             kKeyboardProducts.end();
}

// Both ids must be known: a node whose uevent had no usable HID_ID is never a keyboard.
bool HidrawNode::IsKeyboard() const { return vendor && product && IsKeyboardId(*vendor, *product); }

bool HidrawNode::IsCommandInterface() const {
  return IsKeyboard() && interface_number == kCommandInterface;
}

bool HidrawNode::IsListenerInterface() const { return IsKeyboard() && declares_listener_report; }

// Scans line by line for HID_ID=bus:vendor:product in hex. The first such line decides, and a
// malformed one gives nullopt without looking further. For example,
// "HID_ID=0003:00001111:00002222" gives bus 3, vendor 0x1111 and product 0x2222.
std::optional<HidId> ParseHidId(std::string_view uevent) {
  constexpr std::string_view kKey = "HID_ID=";
  while (!uevent.empty()) {
    const std::size_t end = uevent.find('\n');
    std::string_view line = uevent.substr(0, end);
    uevent = end == std::string_view::npos ? std::string_view() : uevent.substr(end + 1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line = Trim(line.substr(kKey.size()));
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto bus = ParseHex<std::uint32_t>(line.substr(0, first));
    auto vendor = ParseHex<std::uint32_t>(line.substr(first + 1, second - first - 1));
    auto product = ParseHex<std::uint32_t>(line.substr(second + 1));
    if (!bus || !vendor || !product) return std::nullopt;
    return HidId{*bus, *vendor, *product};
  }
  return std::nullopt;
}

std::vector<HidrawNode> ListHidrawNodes(const fs::path& root) {
  std::vector<std::pair<unsigned, fs::path>> entries;
  std::error_code ec;
  // An error opening or iterating the directory ends the listing quietly, so a missing tree gives
  // an empty list.
  for (fs::directory_iterator it(UnderRoot(root, "/sys/class/hidraw"), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (auto index = HidrawIndex(it->path().filename().string())) {
      entries.emplace_back(*index, it->path());
    }
  }
  // Sorting by numeric index puts hidraw2 before hidraw10, so the order never depends on directory
  // order.
  std::sort(entries.begin(), entries.end());
  std::vector<HidrawNode> nodes;
  nodes.reserve(entries.size());
  for (const auto& [index, dir] : entries) nodes.push_back(ReadNode(root, dir, index));
  return nodes;
}

int OpenReadWrite(const fs::path& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

OpenedNode OpenFirst(const std::vector<HidrawNode>& nodes, NodeRole role, const OpenFunction& open) {
  OpenedNode refused_permission;
  OpenedNode refused_other;
  const bool keyboard_found =
      std::any_of(nodes.begin(), nodes.end(), [](const HidrawNode& n) { return n.IsKeyboard(); });
  for (const HidrawNode& node : nodes) {
    if (!HasRole(node, role)) continue;
    // errno is cleared so that an open which fails without setting it is reported as EIO rather
    // than as a stale error.
    errno = 0;
    const int fd = open(node.device_node);
    if (fd >= 0) {
      OpenedNode opened;
      opened.status = OpenStatus::kOpened;
      opened.path = node.device_node;
      opened.fd.Reset(fd);
      opened.keyboard_found = true;
      return opened;
    }
    const int error = errno;
    const bool permission = error == EACCES || error == EPERM;
    // Only the first refusal of each kind is kept, and a permission refusal is returned ahead of
    // any other failure.
    OpenedNode& refusal = permission ? refused_permission : refused_other;
    if (refusal.path.empty()) {
      refusal.status = permission ? OpenStatus::kPermissionDenied : OpenStatus::kFailed;
      refusal.path = node.device_node;
      refusal.error = std::strerror(error != 0 ? error : EIO);
      refusal.keyboard_found = true;
    }
  }
  if (!refused_permission.path.empty()) return refused_permission;
  if (!refused_other.path.empty()) return refused_other;
  // No node had the role: status is left at its default, and keyboard_found makes
  // DescribeOpenFailure choose between "no keyboard connected" and naming the missing interface.
  OpenedNode none;
  none.keyboard_found = keyboard_found;
  return none;
}

std::string DescribeOpenFailure(const OpenedNode& node, NodeRole role) {
  switch (node.status) {
    case OpenStatus::kOpened:
      return {};
    case OpenStatus::kNotFound:
      if (!node.keyboard_found) return "no keyboard connected";
      return role == NodeRole::kCommand
                 ? "the keyboard's command interface was not found: none of its hidraw nodes is "
                   "on USB interface " + std::to_string(kCommandInterface)
                 : "the keyboard's listener interface was not found: none of its hidraw nodes "
                   "declares input report " + std::to_string(kListenerReportId);
    case OpenStatus::kPermissionDenied:
      return "permission denied opening " + node.path.string() + " (" + RoleName(role) +
             "): the device rule " + kUdevRuleName + " is not in effect; install it (the " +
             "vantor package does; from the source, copy packaging/udev/" + kUdevRuleName +
             " into /etc/udev/rules.d/), run 'udevadm control --reload' and replug the keyboard";
    case OpenStatus::kFailed:
      return "cannot open " + node.path.string() + " (" + RoleName(role) + "): " + node.error;
  }
  return {};
}

// Returns the first matching node in list order as a pointer into nodes, valid only while that
// vector is unchanged.
const HidrawNode* KeyboardNodes::Command() const {
  for (const HidrawNode& node : nodes) {
    if (node.IsCommandInterface()) return &node;
  }
  return nullptr;
}

const HidrawNode* KeyboardNodes::Listener() const {
  for (const HidrawNode& node : nodes) {
    if (node.IsListenerInterface()) return &node;
  }
  return nullptr;
}

// Groups keep first-seen order and each group keeps the input order, so sorted input from
// ListHidrawNodes gives sorted groups.
std::vector<KeyboardNodes> GroupKeyboards(const std::vector<HidrawNode>& nodes) {
  std::vector<KeyboardNodes> keyboards;
  for (const HidrawNode& node : nodes) {
    if (!node.IsKeyboard()) continue;
    // Nodes whose USB device is unknown stand alone.
    auto it = node.usb_device.empty()
                  ? keyboards.end()
                  : std::find_if(keyboards.begin(), keyboards.end(), [&](const KeyboardNodes& k) {
                      return k.usb_device == node.usb_device;
                    });
    // A group takes its product from its first node; later nodes on the same USB device join it as
    // they are.
    if (it == keyboards.end()) {
      keyboards.push_back(KeyboardNodes{node.usb_device, *node.product, {}});
      it = keyboards.end() - 1;
    }
    it->nodes.push_back(node);
  }
  return keyboards;
}

}  // namespace vantor::hidraw
