/*
 * Turns hidraw hot-plug news into KeyboardNodeArrived and KeyboardNodeRemoved calls on a
 * HotPlugHandler, from either a libudev netlink monitor or repeated sysfs listings. Both sources
 * feed a KeyboardNodeTracker: uevents pass through Handle one by one, while full listings pass
 * through Compare, which diffs them against the known set. Each source calls Reset with a listing
 * taken when it starts, and later events are judged against that set.
 */
#include "platform/linux/hotplug.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/linux/sysroot.h"

namespace vantor::hidraw {
namespace fs = std::filesystem;
namespace {

// udevd keeps its control socket here while it runs; without it a monitor on
// the "udev" source would never receive anything.
constexpr const char* kUdevControl = "/run/udev/control";

// Keeps only the keyboard nodes of a listing, by path; the std::set also drops duplicates and
// orders the paths, as Compare's set differences need.
std::set<fs::path> KeyboardNodePaths(const std::vector<HidrawNode>& listing) {
  std::set<fs::path> nodes;
  for (const HidrawNode& node : listing) {
    if (node.IsKeyboard()) nodes.insert(node.device_node);
  }
  return nodes;
}

std::string Reason(const char* call) {
  // errno is read at call time, and a failing call that left it at 0 is reported with EIO's text
  // instead.
  return std::string(call) + ": " + std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

// ---- Filter ---------------------------------------------------------------------

void KeyboardNodeTracker::Reset(const std::vector<HidrawNode>& listing) {
  known_ = KeyboardNodePaths(listing);
}

void KeyboardNodeTracker::Handle(const HidrawUevent& event, HotPlugHandler& handler) {
  if (event.device_node.empty()) return;
  if (event.action == "add") {
    // An add counts only when the HID parent's id was read and names this keyboard; the path then
    // joins the known set, so its later remove can be matched.
    if (!event.hid_id || !IsKeyboardId(event.hid_id->vendor, event.hid_id->product)) return;
    known_.insert(event.device_node);
    handler.KeyboardNodeArrived(event.device_node);
  } else if (event.action == "remove") {
    // A remove is matched by path alone; erase returning 0 means the node was never known as the
    // keyboard's, so nothing is reported.
    if (known_.erase(event.device_node) > 0) handler.KeyboardNodeRemoved(event.device_node);
  }
}

void KeyboardNodeTracker::Compare(const std::vector<HidrawNode>& listing, HotPlugHandler& handler) {
  std::set<fs::path> now = KeyboardNodePaths(listing);
  std::vector<fs::path> gone;
  std::vector<fs::path> came;
  // Both sets are sorted, as set_difference requires: known {hidraw1, hidraw2} and now {hidraw2,
  // hidraw3} give gone {hidraw1} and came {hidraw3}.
  std::ranges::set_difference(known_, now, std::back_inserter(gone));
  std::ranges::set_difference(now, known_, std::back_inserter(came));
  // The known set is replaced before any handler call, so a handler that reads known() already
  // sees the new listing.
  known_ = std::move(now);
  for (const fs::path& node : gone) handler.KeyboardNodeRemoved(node);
  for (const fs::path& node : came) handler.KeyboardNodeArrived(node);
}

// ---- udev -----------------------------------------------------------------------

std::unique_ptr<UdevMonitor> UdevMonitor::Start(const fs::path& root, std::string& error) {
  errno = 0;
  udev* context = udev_new();
  if (context == nullptr) {
    error = Reason("udev_new");
    return nullptr;
  }
  const Source source = ::access(kUdevControl, F_OK) == 0 ? Source::kUdev : Source::kKernel;
  errno = 0;
  udev_monitor* monitor =
      udev_monitor_new_from_netlink(context, source == Source::kUdev ? "udev" : "kernel");
  if (monitor == nullptr) {
    error = Reason("udev_monitor_new_from_netlink");
    udev_unref(context);
    return nullptr;
  }
  // From here on self owns the context and the monitor, so each early return below releases both
  // through the destructor.
  std::unique_ptr<UdevMonitor> self(new UdevMonitor(context, monitor, source));
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0) {
    error = Reason("udev_monitor_filter_add_match_subsystem_devtype");
    return nullptr;
  }
  if (udev_monitor_enable_receiving(monitor) < 0) {
    error = Reason("udev_monitor_enable_receiving");
    return nullptr;
  }
  const int fd = udev_monitor_get_fd(monitor);
  const int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking, so udev_monitor_receive_device returns null once no event waits and the loop in
  // ReadEvents ends instead of blocking.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    error = Reason("fcntl");
    return nullptr;
  }
  // Receiving first, listing second: a node that comes in between is both
  // listed and reported.
  self->root_ = root;
  self->tracker_.Reset(ListHidrawNodes(root));
  return self;
}

UdevMonitor::UdevMonitor(udev* context, udev_monitor* monitor, Source source)
    : context_(context), monitor_(monitor), source_(source) {}

UdevMonitor::~UdevMonitor() {
  udev_monitor_unref(monitor_);
  udev_unref(context_);
}

int UdevMonitor::fd() const { return udev_monitor_get_fd(monitor_); }

void UdevMonitor::ReadEvents(HotPlugHandler& handler) {
  for (;;) {
    // Cleared each round so that, after the loop, errno holds only what the receive that ended it
    // set.
    errno = 0;
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr) break;
    HidrawUevent event;
    if (const char* action = udev_device_get_action(device)) event.action = action;
    if (const char* node = udev_device_get_devnode(device)) event.device_node = node;
    if (event.action == "add") {
      udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
      const char* id = hid != nullptr ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
      // The property's value is given back its HID_ID= key before ParseHidId reads it.
      if (id != nullptr) event.hid_id = ParseHidId(std::string("HID_ID=") + id);
    }
    udev_device_unref(device);  // also releases the parent
    tracker_.Handle(event, handler);
  }
  // The socket's buffer ran over and events were lost: what the nodes are now
  // stands in for them.
  if (errno == ENOBUFS) tracker_.Compare(ListHidrawNodes(root_), handler);
}

// ---- Watcher --------------------------------------------------------------------

SysfsWatcher::SysfsWatcher(fs::path root) : root_(std::move(root)) {
  entries_ = ReadClassEntries();
  tracker_.Reset(ListHidrawNodes(root_));
}

SysfsWatcher::ClassEntries SysfsWatcher::ReadClassEntries() const {
  ClassEntries entries;
  std::error_code ec;
  for (fs::directory_iterator it(UnderRoot(root_, "/sys/class/hidraw"), ec), end; !ec && it != end;
       it.increment(ec)) {
    entries.push_back(it->path().filename());
  }
  // Sorted so that the comparison with the previous poll does not depend on directory order.
  std::ranges::sort(entries);
  return entries;
}

void SysfsWatcher::Poll(HotPlugHandler& handler) {
  ClassEntries entries = ReadClassEntries();
  // Unchanged names: nothing to read, but every kFullListingEvery polls.
  if (entries == entries_ && ++polls_since_listing_ < kFullListingEvery) return;
  entries_ = std::move(entries);
  polls_since_listing_ = 0;
  ++full_listings_;
  tracker_.Compare(ListHidrawNodes(root_), handler);
}

}  // namespace vantor::hidraw
