#include "ui/shell/orderly_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vantor::ui {

namespace {

constexpr std::array<int, 2> kCaught = {SIGTERM, SIGINT};

// The write end of the pipe, for the signal handler.
std::atomic<int> g_signal_pipe{-1};

extern "C" void OnQuitSignal(int signal_number) {
  const int saved = errno;
  // The next one of these signals takes its default action: a destruction
  // that hangs can still be ended from outside.
  for (int caught : kCaught) std::signal(caught, SIG_DFL);
  const int fd = g_signal_pipe.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

OrderlyEnd::OrderlyEnd(QObject* parent) : QObject(parent) {}

OrderlyEnd::~OrderlyEnd() {
  if (pipe_[1] >= 0) {
    for (int caught : kCaught) std::signal(caught, SIG_DFL);
    g_signal_pipe.store(-1);
  }
  notifier_.reset();
  for (int& fd : pipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void OrderlyEnd::At(EndStage stage, std::function<void()> step) {
  stages_[static_cast<std::size_t>(stage)].push_back(std::move(step));
}

bool OrderlyEnd::CatchSignals(std::string& error) {
  if (pipe_[0] >= 0) return true;
  if (g_signal_pipe.load() >= 0) {
    error = "signals are already caught by another instance";
    return false;
  }
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("pipe2: ") + std::strerror(errno);
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &OrderlyEnd::OnSignalPipe);
  g_signal_pipe.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int caught : kCaught) {
    if (::sigaction(caught, &action, nullptr) != 0) {
      error = std::string("sigaction: ") + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void OrderlyEnd::OnSignalPipe() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(pipe_[0], &byte, 1) == 1) last = byte;
  if (last == 0) return;
  emit SignalReceived(last);
  RequestQuit();
}

void OrderlyEnd::RequestQuit() {
  quit_requested_ = true;
  // Leaves every loop that runs now: a message box's, and the main loop.
  QCoreApplication::exit(0);
}

int OrderlyEnd::RunEventLoop() {
  // A quit asked for before the main loop (from a message box of the start-up)
  // would otherwise be forgotten when it starts.
  if (quit_requested_) return 0;
  return QCoreApplication::exec();
}

void OrderlyEnd::RunDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& stage : stages_) {
    for (auto& step : stage) step();
  }
}

}  // namespace vantor::ui
