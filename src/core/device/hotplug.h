// The keyboard coming and going while the program runs. When one of its nodes
// appears, the steps re-open whichever handle is missing, read the keyboard
// and refresh the window; when one of its nodes disappears, they stop the
// threads that use the handles, join them, and close both handles.
//
// Wiring: a hot-plug source (the udev monitor, or the watcher of the simulated
// keyboard's tree) reports the keyboard's nodes, and only those, to a
// HotPlugHandler. HotPlugSteps is that handler in the program; it works on the
// keyboard's handles and listener (KeyboardPort), the start-up read-back
// (ReadBackControl), the main window (HotPlugWindow), the device link with the
// live settings image, the device runner the reads run on, the
// user-interface thread's pacer and a single-shot timer. All of it runs on the
// user-interface thread.
//
// Order of events: the steps are serialised. An event that comes while an
// arrival or a removal runs (an arrival waits for its read on the device
// runner; its refresh may open a prompt whose nested event loop delivers more
// events), or while a HoldEvents() guard is alive, waits until that ends and
// is then handled in turn. So a removal never runs inside an arrival.
//
// Arrival: the first arrival starts a settle timer of kArrivalSettle, and
// arrivals while it runs join it (a keyboard brings several nodes at once);
// when it fires:
//   1. command handle closed: open it; if it opened, ReadOnArrival on the
//      device runner into a copy of the image, which the image then takes
//      over, the sliders from the image, a full refresh;
//   2. listener handle closed: open it; if it opened, start the listener unless
//      it runs, and a full refresh.
// A keyboard with both handles closed therefore gets two refreshes. Nothing is
// sent to the keyboard that would change it, the device copy is not retaken,
// and the window's visibility is left alone. While a start-up read-back is
// still pending, the listener's step leaves out its refresh: the read-back uses the command
// handle on its own thread, and its adoption refreshes the window anyway.
//
// Removal: at once, and only when the node removed is one the handles hold (or
// nothing is held but a thread still runs): the listener stopped (joined), a
// pending read-back stopped, joined and dropped (the gate opens), then both
// handles closed: no thread can reach a closed, perhaps reused, descriptor.
// The window is told, then kAfterRemovalPause on the pacer and the line
// kRemovalLogLine. A keyboard
// brings several nodes, so the first of them does the work and the others find
// nothing open: one removal per unplug.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "device/device_link.h"
#include "device/device_runner.h"
#include "format/firmware_version.h"
#include "format/settings_image.h"

namespace vantor {

inline constexpr std::chrono::milliseconds kArrivalSettle{2000};      // the nodes appear
inline constexpr std::chrono::milliseconds kAfterRemovalPause{200};   // after closing
inline constexpr std::string_view kRemovalLogLine = "DBT_DEVICEREMOVECOMPLETE";

// Told about the keyboard's nodes only; other devices never reach it. `node`
// is the device node's path (/dev/hidrawN, or under the simulator's root).
class HotPlugHandler {
 public:
  virtual ~HotPlugHandler() = default;
  virtual void KeyboardNodeArrived(const std::filesystem::path& node) = 0;
  virtual void KeyboardNodeRemoved(const std::filesystem::path& node) = 0;
};

// The keyboard's two handles, each opened and closed on its own, and the
// listener thread that reads the listener handle.
class KeyboardPort {
 public:
  virtual ~KeyboardPort() = default;
  virtual bool CommandOpen() const = 0;
  virtual bool ListenerOpen() const = 0;
  // True when `node` is the node one of the open handles was opened on.
  virtual bool Holds(const std::filesystem::path& node) const = 0;
  // Discover the interface and open its handle; true when it opened. A node
  // that may not be opened is the port's to report.
  virtual bool OpenCommand() = 0;
  virtual bool OpenListener() = 0;
  virtual void CloseCommand() = 0;
  virtual void CloseListener() = 0;
  virtual bool ListenerRunning() const = 0;
  virtual void StartListener() = 0;  // clears the stop flag, starts the thread
  virtual void StopListener() = 0;   // sets the stop flag and joins
};

// The start-up read-back: a thread that reads the keyboard into a private copy
// and posts it to the window, which adopts it and opens the read-back gate.
class ReadBackControl {
 public:
  virtual ~ReadBackControl() = default;
  // Started and neither adopted nor dropped (its thread may have ended with
  // its result still on the way to the window).
  virtual bool Pending() const = 0;
  // Sets its stop flag and returns at once.
  virtual void RequestStop() = 0;
  // Joins the thread, drops the result so that it is never adopted, and opens
  // the gate.
  virtual void JoinAndDrop() = 0;
};

// What the steps ask of the main window.
class HotPlugWindow {
 public:
  virtual ~HotPlugWindow() = default;
  // The three sliders from the image (brightness, speed, report rate).
  virtual void SetSlidersFromImage() = 0;
  // The full refresh with the firmware check; its read of the lighting runs
  // on the device runner after what is queued there, and it may open a prompt.
  virtual void RefreshFull() = 0;
  // Both handles were closed (a removal): the window shows that the keyboard
  // is gone.
  virtual void KeyboardRemoved() = 0;
  // A line for the debug log.
  virtual void Log(std::string_view line) = 0;
};

// A timer that calls back once on the user-interface thread.
class SingleShotTimer {
 public:
  virtual ~SingleShotTimer() = default;
  // (Re)starts it; `fire` runs once when it expires.
  virtual void Start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual bool Active() const = 0;
  virtual void Stop() = 0;
};

// The keyboard's read on arrival: GET_DEVICE_INFO (the keyboard's firmware
// version into `version`), read all into `image`, then the five colour tables
// once more, all under one reservation of the keyboard (busy when another
// program holds it past the lock's bound). Stops at the first transfer that
// fails (the keyboard went away again); what was read stays. The device copy
// is not touched.
Status ReadOnArrival(DeviceLink& link, SettingsImage& image, FirmwareVersion& version);

struct HotPlugParts {
  KeyboardPort& port;
  ReadBackControl& read_back;
  HotPlugWindow& window;
  DeviceLink& link;                 // on the port's command handle
  DeviceRunner& runner;             // where `link` is used
  SettingsImage& image;             // the live image the window edits
  FirmwareVersion& keyboard_version;
  Pacer& pacer;                     // the user-interface thread's
  SingleShotTimer& settle_timer;
};

class HotPlugSteps final : public HotPlugHandler {
 public:
  explicit HotPlugSteps(HotPlugParts parts);
  ~HotPlugSteps() override;  // stops the settle timer; waiting events are dropped
  HotPlugSteps(const HotPlugSteps&) = delete;
  HotPlugSteps& operator=(const HotPlugSteps&) = delete;

  void KeyboardNodeArrived(const std::filesystem::path& node) override;
  void KeyboardNodeRemoved(const std::filesystem::path& node) override;

  // Holds events back while it lives (a prompt's nested event loop that is not
  // part of these steps); they are handled when the last hold ends.
  class [[nodiscard]] Hold {
   public:
    explicit Hold(HotPlugSteps& steps);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    HotPlugSteps& steps_;
  };
  Hold HoldEvents() { return Hold(*this); }

  // How often each step ran to its end (for the log and for tests).
  std::uint64_t arrivals_run() const { return arrivals_run_; }
  std::uint64_t removals_run() const { return removals_run_; }

 private:
  enum class Kind { kArrived, kSettled, kRemoved };
  struct Event {
    Kind kind;
    std::filesystem::path node;
  };

  void Post(Event event);
  void Drain();
  void Arrived();
  void Arrive();
  void ArriveListener();
  void Remove(const std::filesystem::path& node);

  HotPlugParts parts_;
  std::deque<Event> waiting_;
  int holds_ = 0;
  bool running_ = false;
  bool awaiting_read_ = false;  // the arrival waits for its read on the runner
  // Whether these steps still exist when the read comes back.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t arrivals_run_ = 0;
  std::uint64_t removals_run_ = 0;
};

}  // namespace vantor
