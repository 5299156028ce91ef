// Work done ahead on a thread: each item once, by whichever thread claims it
// first; an owner that needs an item the worker is busy with does the items
// the worker has not begun while it waits. Latches hold the worker where the
// test needs it: no timing.
#include "toolkit/ahead_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantor {
namespace {

struct Done {
  int value = 0;
  std::thread::id by;
};

TEST(AheadQueue, TheWorkerDoesEveryItemInOrderAndTheOwnerTakesTheResults) {
  std::array<std::atomic<int>, 5> runs{};
  AheadQueue<int, Done> queue({0, 1, 2, 3, 4}, [&](const int& item) {
    runs[static_cast<std::size_t>(item)].fetch_add(1);
    return Done{item * 10, std::this_thread::get_id()};
  });
  ASSERT_TRUE(queue.Start());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    EXPECT_EQ(queue.Take(i).value, static_cast<int>(i) * 10);
    EXPECT_TRUE(queue.taken(i));
  }
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
}

TEST(AheadQueue, AnOwnerWaitingForTheWorkersItemDoesTheItemsNotBegunMeanwhile) {
  std::latch worker_in_first(1);
  std::latch release_first(1);
  std::array<std::atomic<int>, 4> runs{};
  AheadQueue<int, Done> queue({0, 1, 2, 3}, [&](const int& item) {
    runs[static_cast<std::size_t>(item)].fetch_add(1);
    if (item == 0) {
      worker_in_first.count_down();
      release_first.wait();  // held until the owner has done the last item
    }
    if (item == 3) release_first.count_down();
    return Done{item, std::this_thread::get_id()};
  });
  ASSERT_TRUE(queue.Start());
  worker_in_first.wait();
  const std::thread::id owner = std::this_thread::get_id();

  // Not begun: done here at once, not after those before it.
  EXPECT_EQ(queue.Take(2).by, owner);
  // Busy on the worker: waited for, doing 1 and 3 meanwhile.
  const Done first = queue.Take(0);
  EXPECT_NE(first.by, owner);
  EXPECT_EQ(queue.Take(1).by, owner);
  EXPECT_EQ(queue.Take(3).by, owner);
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
}

TEST(AheadQueue, WithoutAWorkerTheOwnerDoesEachItemWhenItTakesIt) {
  int runs = 0;
  AheadQueue<std::string, std::string> queue({"a", "b"}, [&](const std::string& item) {
    ++runs;
    return item + "!";
  });
  EXPECT_EQ(queue.Take(1), "b!");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.Take(0), "a!");
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace vantor
