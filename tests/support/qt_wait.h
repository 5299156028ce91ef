// Waiting in Qt tests for a state, not for a time: the event loop runs until
// the condition holds, bounded only to guard against a hang.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace vantor {

// True when `done` came true within `limit`.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QEventLoop loop;
  QTimer tick;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() > deadline) loop.quit();
  });
  tick.start(5);
  if (!done()) loop.exec();
  return done();
}

}  // namespace vantor
