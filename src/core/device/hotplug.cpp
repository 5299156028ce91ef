#include "device/hotplug.h"

#include <string>
#include <utility>

namespace vantor {

namespace {

Status ReadFailure(const std::string& what, IoStatus status) {
  return Status::Failed("could not read from the keyboard: " + what + " (" + ToString(status) +
                        "); the settings after it were not read");
}

Status ReadOnArrivalReserved(DeviceLink& link, SettingsImage& image, FirmwareVersion& version) {
  if (const IoStatus info = link.GetDeviceInfo(version); info != IoStatus::kOk)
    return ReadFailure("firmware version", info);
  if (Status all = link.ReadAll(image); !all) return all;
  for (std::size_t t = 0; t < kColourTableCount; ++t) {
    if (const IoStatus read = link.ReadKeyColours(image, t); read != IoStatus::kOk)
      return ReadFailure("colour table " + std::to_string(t), read);
  }
  return Status::Ok();
}

}  // namespace

Status ReadOnArrival(DeviceLink& link, SettingsImage& image, FirmwareVersion& version) {
  // One run under the keyboard's lock: no other program's transfers come
  // between its reads.
  if (Status reserved = link.Reserve(); !reserved) return reserved;
  Status status = ReadOnArrivalReserved(link, image, version);
  link.Release();
  return status;
}

HotPlugSteps::HotPlugSteps(HotPlugParts parts) : parts_(parts) {}

HotPlugSteps::~HotPlugSteps() {
  *alive_ = false;
  parts_.settle_timer.Stop();
}

HotPlugSteps::Hold::Hold(HotPlugSteps& steps) : steps_(steps) { ++steps_.holds_; }

HotPlugSteps::Hold::~Hold() {
  --steps_.holds_;
  steps_.Drain();
}

void HotPlugSteps::KeyboardNodeArrived(const std::filesystem::path& node) {
  Post({Kind::kArrived, node});
}

void HotPlugSteps::KeyboardNodeRemoved(const std::filesystem::path& node) {
  Post({Kind::kRemoved, node});
}

void HotPlugSteps::Post(Event event) {
  waiting_.push_back(std::move(event));
  Drain();
}

void HotPlugSteps::Drain() {
  // A call from inside a step (a nested event loop) or under a hold leaves the
  // event waiting; the outermost call handles it once the step has ended.
  if (running_ || holds_ > 0) return;
  while (!waiting_.empty()) {
    const Event event = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    switch (event.kind) {
      case Kind::kArrived: Arrived(); break;
      case Kind::kSettled: Arrive(); break;
      case Kind::kRemoved: Remove(event.node); break;
    }
    if (awaiting_read_) return;  // the arrival goes on when its read is back
    running_ = false;
    if (holds_ > 0) return;
  }
}

void HotPlugSteps::Arrived() {
  // The first node of a keyboard starts the settle; its other nodes join it.
  if (parts_.settle_timer.Active()) return;
  parts_.settle_timer.Start(kArrivalSettle, [this] { Post({Kind::kSettled, {}}); });
}

void HotPlugSteps::Arrive() {
  KeyboardPort& port = parts_.port;
  if (!port.CommandOpen() && port.OpenCommand()) {
    struct Job {
      std::unique_ptr<SettingsImage> image;
      FirmwareVersion version;
      Status status;
    };
    auto job = std::make_shared<Job>(Job{std::make_unique<SettingsImage>(parts_.image), parts_.keyboard_version, {}});
    DeviceLink& link = parts_.link;
    awaiting_read_ = true;
    parts_.runner.Submit(
        {kReadingKeyboardLabel,
         [job, &link](const DeviceRunner::Progress&) {
           job->status = ReadOnArrival(link, *job->image, job->version);
         },
         [this, job, alive = alive_] {
           if (!*alive) return;
           awaiting_read_ = false;
           parts_.image = *job->image;
           parts_.keyboard_version = job->version;
           HotPlugWindow& window = parts_.window;
           if (!job->status) window.Log("arrival: " + job->status.error);
           window.SetSlidersFromImage();
           window.RefreshFull();
           ArriveListener();
           running_ = false;
           Drain();
         }});
    return;
  }
  ArriveListener();
}

void HotPlugSteps::ArriveListener() {
  KeyboardPort& port = parts_.port;
  HotPlugWindow& window = parts_.window;
  if (!port.ListenerOpen() && port.OpenListener()) {
    if (!port.ListenerRunning()) port.StartListener();
    // A read-back still running owns the command handle; its adoption
    // refreshes the window.
    if (!parts_.read_back.Pending()) window.RefreshFull();
  }
  ++arrivals_run_;
}

void HotPlugSteps::Remove(const std::filesystem::path& node) {
  KeyboardPort& port = parts_.port;
  ReadBackControl& read_back = parts_.read_back;
  const bool open = port.CommandOpen() || port.ListenerOpen();
  const bool running = port.ListenerRunning() || read_back.Pending();
  // Another keyboard's node, or the rest of an unplug whose first node already
  // closed everything.
  if (open ? !port.Holds(node) : !running) return;

  // Every thread that uses a handle has ended before the handles close: the
  // operation on the runner stops at its next command boundary (its result
  // still comes back, as a failure) and the listener is joined.
  const bool read_back_pending = read_back.Pending();
  if (read_back_pending) read_back.RequestStop();
  parts_.link.RequestStop();
  port.StopListener();
  parts_.runner.StopAndWait();
  if (read_back_pending) read_back.JoinAndDrop();
  port.CloseCommand();
  port.CloseListener();
  parts_.window.KeyboardRemoved();
  parts_.pacer.Pause(kAfterRemovalPause);
  parts_.window.Log(kRemovalLogLine);
  ++removals_run_;
}

}  // namespace vantor
