// Every way the program ends (tray Exit, the close button, a window manager's
// close, SIGTERM, SIGINT) runs one destruction, in a fixed order of stages:
//   1. the tray icon goes;
//   2. the hot-plug source stops;
//   3. the workers' stop flags are set (all of them first),
//   4. then their threads are joined;
//   5. the handles are closed.
// No stage saves anything; the close button saves before it asks for the end.
//
// Use: register the steps with At(), catch the signals, RunEventLoop() (in
// place of QApplication::exec()), then RunDestruction() and return 0.
// RequestQuit() leaves every event loop that runs (a message box's too) and
// the main loop, also when it is asked before the main loop has started; the
// destruction itself always runs after the main loop has returned, never from
// inside a handler that is still on the stack.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor::ui {

enum class EndStage { kTrayIcon, kHotPlug, kStopFlags, kJoins, kHandles };
inline constexpr std::size_t kEndStages = 5;

class OrderlyEnd : public QObject {
  Q_OBJECT

 public:
  explicit OrderlyEnd(QObject* parent = nullptr);
  ~OrderlyEnd() override;  // gives SIGTERM and SIGINT back to their default action

  // Adds a step to a stage; a stage's steps run in the order they were added.
  void At(EndStage stage, std::function<void()> step);

  // Turns SIGTERM and SIGINT into RequestQuit() on this thread's event loop
  // (through a pipe the handler writes to). A second such signal, while the
  // first is being handled, ends the process at once. False (with `error`)
  // when the pipe or the handlers cannot be set up. One OrderlyEnd at a time.
  bool CatchSignals(std::string& error);

  bool QuitRequested() const { return quit_requested_; }
  // The main loop; returns at once when the quit was asked for already.
  int RunEventLoop();
  // Runs every stage in order, once; later calls do nothing.
  void RunDestruction();

 public slots:
  void RequestQuit();

 signals:
  // Emitted with the signal's number before the quit is requested.
  void SignalReceived(int signal_number);

 private:
  void OnSignalPipe();

  std::array<std::vector<std::function<void()>>, kEndStages> stages_;
  bool quit_requested_ = false;
  bool destroyed_ = false;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vantor::ui
