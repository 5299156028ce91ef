// Where the news of the keyboard's nodes coming and going comes from, reported
// to one HotPlugHandler (device/hotplug.h) whatever the source:
//
// - UdevMonitor, on a real system: a libudev monitor on the hidraw subsystem.
//   Its source is "udev" where udevd runs (the device rule has acted by the
//   time an event comes), else "kernel". Its descriptor becomes readable when
//   events wait; ReadEvents() handles them without blocking.
// - SysfsWatcher, under another root (the simulated keyboard, which sends no
//   uevents): lists the keyboard's nodes every kWatchInterval and compares the
//   listing with the one before.
//
// Filtering, the same for both: an arrival counts only for a node whose HID
// device is this keyboard (vendor and product); a removal only for a node
// known as the keyboard's by its path (its sysfs entry is gone by then).
// Another device's arrival or removal is never reported.
//
// Both take their first listing when they start, so create the source before
// the first discovery: a node that appears between the two is reported, not
// lost.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "device/hotplug.h"
#include "platform/linux/discovery.h"

struct udev;
struct udev_monitor;

namespace vantor::hidraw {

inline constexpr std::chrono::milliseconds kWatchInterval{500};

// One uevent of the hidraw subsystem, as far as the filter needs it.
struct HidrawUevent {
  std::string action;                 // "add", "remove", "change", ...
  std::filesystem::path device_node;  // /dev/hidrawN
  std::optional<HidId> hid_id;        // the HID parent's, when it could be read
};

// The keyboard's nodes known by path, and the filter over them.
class KeyboardNodeTracker {
 public:
  // The known nodes := the keyboard's nodes of `listing`.
  void Reset(const std::vector<HidrawNode>& listing);
  // Reports a uevent that concerns the keyboard and updates the known nodes.
  void Handle(const HidrawUevent& event, HotPlugHandler& handler);
  // Compares a new listing with the known nodes: removals first, then
  // arrivals, each in path order; the listing becomes the known nodes.
  void Compare(const std::vector<HidrawNode>& listing, HotPlugHandler& handler);

  const std::set<std::filesystem::path>& known() const { return known_; }

 private:
  std::set<std::filesystem::path> known_;
};

class UdevMonitor {
 public:
  enum class Source { kUdev, kKernel };

  // Creates the monitor, starts receiving, then takes the first listing of
  // the nodes under `root`. Nothing (and `error` says why) when libudev or
  // the netlink socket is not available.
  static std::unique_ptr<UdevMonitor> Start(const std::filesystem::path& root, std::string& error);
  ~UdevMonitor();
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  // Readable when events wait (for a QSocketNotifier or poll()).
  int fd() const;
  Source source() const { return source_; }
  std::string_view SourceName() const { return source_ == Source::kUdev ? "udev" : "kernel"; }

  // Handles every event that waits, without blocking.
  void ReadEvents(HotPlugHandler& handler);

  const KeyboardNodeTracker& tracker() const { return tracker_; }

 private:
  UdevMonitor(udev* context, udev_monitor* monitor, Source source);

  udev* context_;
  udev_monitor* monitor_;
  Source source_;
  std::filesystem::path root_;
  KeyboardNodeTracker tracker_;
};

// Each poll first reads only the names in the class folder; only when they
// changed, or every kFullListingEvery polls in any case (a node replaced under
// the same name, a node read while it was still appearing), does it read the
// nodes' devices again. An idle watcher thus costs one folder read per
// interval.
class SysfsWatcher {
 public:
  static constexpr int kFullListingEvery = 10;

  // Takes the first listing of the keyboard's nodes under `root`.
  explicit SysfsWatcher(std::filesystem::path root);

  // Lists again and reports the difference (call every kWatchInterval).
  void Poll(HotPlugHandler& handler);

  const KeyboardNodeTracker& tracker() const { return tracker_; }
  // How many polls read the nodes' devices (for tests).
  int full_listings() const { return full_listings_; }

 private:
  using ClassEntries = std::vector<std::filesystem::path>;
  ClassEntries ReadClassEntries() const;

  std::filesystem::path root_;
  KeyboardNodeTracker tracker_;
  ClassEntries entries_;
  int polls_since_listing_ = 0;
  int full_listings_ = 0;
};

}  // namespace vantor::hidraw
