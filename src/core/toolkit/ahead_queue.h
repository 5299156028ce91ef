// Work done ahead on a thread of its own, in a given order, whose results the
// owner takes one at a time, possibly before the thread reached them (the
// skin pictures a window needs first, decoded while the program starts).
//
// Each item is claimed once, by whichever thread comes first: the worker in
// its turn, or the owner when it takes an item sooner, which then does the
// work itself at once. An item the worker is busy with is waited for; while
// waiting, the owner does the items the worker has not begun, in their order
// (they are likely needed next). A result is read only after its item is
// done, and the worker touches nothing else the owner reads.
//
// Without a thread (Start() failed) the owner does every item when it takes
// it. Destruction stops the worker after the item at hand and joins it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vantor {

template <typename Item, typename Result>
class AheadQueue {
 public:
  using Work = std::function<Result(const Item&)>;

  AheadQueue(std::vector<Item> items, Work work) : work_(std::move(work)) {
    for (Item& item : items) {
      auto slot = std::make_unique<Slot>();
      slot->item = std::move(item);
      slots_.push_back(std::move(slot));
    }
  }
  ~AheadQueue() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  AheadQueue(const AheadQueue&) = delete;
  AheadQueue& operator=(const AheadQueue&) = delete;

  // Starts the worker; false when no thread could be had.
  bool Start() {
    try {
      thread_ = std::thread([this] {
        for (const auto& slot : slots_) {
          if (stop_.load()) break;
          Claim(*slot);
        }
      });
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  std::size_t size() const { return slots_.size(); }
  const Item& item(std::size_t index) const { return slots_[index]->item; }
  bool taken(std::size_t index) const { return slots_[index]->taken; }

  // The result of item `index`, done by now: by the worker (waited for when it
  // is busy with it) or here. Taken once: the caller moves it out.
  Result& Take(std::size_t index) {
    Slot& slot = *slots_[index];
    if (!Claim(slot)) {
      for (const auto& other : slots_) {
        if (slot.state.load() == State::kDone) break;
        Claim(*other);
      }
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return slot.state.load() == State::kDone; });
    }
    slot.taken = true;
    return slot.result;
  }

 private:
  enum class State { kWaiting, kWorking, kDone };
  struct Slot {
    Item item;
    Result result{};
    std::atomic<State> state{State::kWaiting};
    bool taken = false;  // the owner's alone
  };

  // Does `slot` unless another thread claimed it; true when this call did.
  bool Claim(Slot& slot) {
    State waiting = State::kWaiting;
    if (!slot.state.compare_exchange_strong(waiting, State::kWorking)) return false;
    if (!stop_.load()) slot.result = work_(slot.item);
    {
      const std::lock_guard lock(mutex_);
      slot.state.store(State::kDone);
    }
    done_.notify_all();
    return true;
  }

  Work work_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // for `done_` alone
  std::condition_variable done_;
  std::thread thread_;
};

}  // namespace vantor
