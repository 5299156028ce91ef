// Reading the system's font configuration (its files and font caches) takes a
// few milliseconds, and the first text the window draws would wait for it.
// This loads it on a thread of its own while the program connects to the
// window system; the toolkit then finds it loaded.
#pragma once

#include <thread>

namespace vantor::platform {

class FontConfigPreload {
 public:
  // Starts loading at once.
  FontConfigPreload();
  // Waits until it is loaded.
  ~FontConfigPreload();
  FontConfigPreload(const FontConfigPreload&) = delete;
  FontConfigPreload& operator=(const FontConfigPreload&) = delete;

  // Waits until it is loaded; later calls return at once.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace vantor::platform
