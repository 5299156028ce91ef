// One running instance per user. The first start takes a lock file in the
// user's private runtime folder (platform/linux/runtime_dir.h) and keeps it
// until it ends, and listens on a local socket beside it. A later start finds
// the lock held, connects (retrying for kConnectPatience while the first one
// may still be starting to listen), asks the first to show its window, and
// ends silently with status 0 once it was answered (within kAnswerPatience:
// the first may still be starting up).
//
// A lock left by a process that died (killed, crashed) is taken over: Qt's
// lock file knows its holder's process, and the holder's flock on it is gone.
// A lock whose holder does not answer is taken over too when that holder is
// not a running Vantor; a running Vantor that does not answer (hung) is named
// with what to do, and this start ends with an error. A first instance that
// cannot listen gives the lock up and runs alone, so that later starts are
// not turned away by an instance they cannot reach.
//
// The same socket takes vantorctl's requests (commands/requests.h), one line
// each; a line that is too long or not well-formed is answered with an error
// and changes nothing, and a client that stops reading never stalls the
// window (answers are written without waiting).
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantor::ui {

inline constexpr std::chrono::milliseconds kConnectPatience{2000};
inline constexpr std::chrono::milliseconds kAnswerPatience{5000};

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    kFirst,   // this process runs on; it holds the lock until it ends
    kSecond,  // another one runs and was asked to show its window: end with 0
    kAlone,   // no private folder, or no socket: run without the check (error() says why)
    kStuck,   // another Vantor holds the lock and does not answer: end (error() says what to do)
  };

  // `dir`: the private folder to use; by default the runtime folder.
  explicit SingleInstance(std::optional<std::filesystem::path> dir = std::nullopt,
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  Role Claim();

  // A request line of vantorctl (one JSON object) and how to answer it: the
  // reply may come later (after the keyboard was sent to), at most once; a
  // client gone meanwhile gets nothing.
  using Reply = std::function<void(const std::string& line)>;
  using RequestHandler = std::function<void(const std::string& line, Reply reply)>;
  void SetRequestHandler(RequestHandler handler) { handler_ = std::move(handler); }
  QString error() const { return error_; }
  QString socketPath() const { return socket_path_; }

 signals:
  // A later start asked this one to show its window.
  void ShowRequested();

 private:
  // The lock is ours: listen, or give it up and run alone.
  Role BecomeFirst();
  bool Listen();
  // kAnswered, or why not: nobody listens, or the one listening is silent.
  enum class Asked { kAnswered, kNotListening, kSilent };
  Asked AskFirstToShow();
  // The holder of the lock did not answer: take the lock over when it is not
  // a running Vantor, else say which process holds it.
  Role HolderSilent();
  void OnConnection();

  std::optional<std::filesystem::path> dir_;
  QString error_;
  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  RequestHandler handler_;
};

}  // namespace vantor::ui
