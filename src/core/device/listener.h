// The listener: a thread that reads the keyboard's 4-byte input reports from
// the listener handle until it is stopped. Acknowledgements (kind 4) set the
// acknowledge flag; every other kind is a program-key event whose key code is
// handed to a callback.
//
// Wiring (program): Listener listener(transport, link.ack(), post_key, pacer);
// listener.Start(); ... listener.Stop(); before the handles are closed.
// Give it a pacer of its own (pacers are not shared between threads).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "device/ack_flag.h"
#include "device/trace.h"
#include "device/transport.h"

namespace vantor {

inline constexpr Byte kListenerReportId = 4;
inline constexpr Byte kAcknowledgeKind = 4;  // byte 1; any other kind is a program key
// Each read waits at most this long, so a stop is seen within one bound; a read
// that fails at once is retried after the same time. A transport that can be
// woken is read without a bound worth the name: the thread sleeps until a
// report or the stop comes.
inline constexpr std::chrono::milliseconds kListenerBound{200};
inline constexpr std::chrono::milliseconds kWakeableListenerBound{std::chrono::hours(24)};
inline constexpr std::chrono::milliseconds kListenerExitPause{10};

// Called on the listener thread with the key code (byte 2) of a program-key
// event. It must not block or wait for the receiver: post the code (a queued
// signal, a queue with its own lock) and return, or acknowledgements that a
// synchronisation waits for would be held up behind the event.
using ProgramKeyFn = std::function<void(Byte key_code)>;

// What one input report means. Reports of another report ID (byte 0 not 4)
// are none of the listener's business.
enum class ListenerEvent { kIgnored, kAcknowledge, kProgramKey };
ListenerEvent Classify(const ListenerReport& report);
// Classifies and acts: sets `ack`, or calls `on_key` with byte 2.
ListenerEvent Dispatch(const ListenerReport& report, AckFlag& ack, const ProgramKeyFn& on_key);

class Listener {
 public:
  Listener(Transport& transport, AckFlag& ack, ProgramKeyFn on_key, Pacer& pacer);
  ~Listener();  // stops and joins
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Called for every report read (on the listener thread). Set before Start.
  void SetTrace(TraceFn trace) { trace_ = std::move(trace); }

  // Starts the thread unless one runs (clears the stop flag first).
  void Start();
  // Sets the stop flag, wakes the read where the transport can, and joins; the
  // loop leaves at once there, else within one read bound (plus its 10 ms exit
  // pause). Safe to call when not running.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // Counters, for tests and diagnostics (any thread).
  std::uint64_t reports_read() const { return reports_read_.load(); }
  std::uint64_t failed_reads() const { return failed_reads_.load(); }

 private:
  void Loop();

  Transport& transport_;
  AckFlag& ack_;
  ProgramKeyFn on_key_;
  Pacer& pacer_;
  TraceFn trace_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> reports_read_{0};
  std::atomic<std::uint64_t> failed_reads_{0};
  std::thread thread_;
};

}  // namespace vantor
