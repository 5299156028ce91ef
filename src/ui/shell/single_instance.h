// One running instance per user. The first start takes a lock file in the
// user's private runtime folder (platform/linux/runtime_dir.h) and keeps it
// until it ends, and listens on a local socket beside it. A later start finds
// the lock held, connects (retrying for kConnectPatience while the first one
// may still be starting to listen), asks the first to show its window, and
// ends silently with status 0, answered or not.
//
// A lock left by a process that died (killed, crashed) is taken over: Qt's
// lock file knows its holder's process, and the holder's flock on it is gone.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace vantor::ui {

inline constexpr std::chrono::milliseconds kConnectPatience{2000};

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    kFirst,   // this process runs on; it holds the lock until it ends
    kSecond,  // another one runs and was asked to show its window: end with 0
    kAlone,   // no private folder could be had: run without the check (error() says why)
  };

  // `dir`: the private folder to use; by default the runtime folder.
  explicit SingleInstance(std::optional<std::filesystem::path> dir = std::nullopt,
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  Role Claim();
  QString error() const { return error_; }
  QString socketPath() const { return socket_path_; }

 signals:
  // A later start asked this one to show its window.
  void ShowRequested();

 private:
  bool Listen();
  bool AskFirstToShow();
  void OnConnection();

  std::optional<std::filesystem::path> dir_;
  QString error_;
  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace vantor::ui
