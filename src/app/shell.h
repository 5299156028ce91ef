// The application shell around the program's spine (application.h): the
// keyboard coming and going (the hot-plug source and steps), the tray icon
// with the one decision of where the window goes when it is hidden, the
// firmware offer after every full refresh, and the window's ways to end the
// program. It is the start-up's StartupShell.
//
// Events of the hot-plug source wait while the start-up runs (a message box
// of the start-up runs an event loop) and while the firmware offer asks; they
// are handled in turn afterwards.
#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "application.h"
#include "device/hotplug.h"
#include "device/pacer.h"
#include "ui/shell/hotplug_source.h"
#include "ui/shell/orderly_end.h"
#include "ui/shell/tray.h"
#include "windows/startup.h"

namespace vantor::app {

class Shell final : public QObject, public StartupShell {
  Q_OBJECT

 public:
  // `desktop`: stand-ins for the tray's desktop (tests); empty: the real one.
  Shell(Application& app, ui::OrderlyEnd& end, ui::Tray::Desktop desktop = {});
  ~Shell() override;

  // The start-up with this shell; events of the keyboard wait until it ends.
  void Start();
  // A later start of the program asked for the window.
  void ShowWindowRequested();

  // ---- The end's stages ----------------------------------------------------
  void RemoveTray();
  void StopWatchingDevices();  // the source, then the steps

  // ---- StartupShell ----------------------------------------------------------
  void WatchDevices() override;
  void AddTray() override;
  bool HideWithoutKeyboard() override;
  void ShowWindow() override;
  void Post(std::function<void()> call) override;
  void LogInfo(std::string_view line) override;
  void LogWarning(std::string_view line) override;

  // For tests.
  ui::Tray* tray() { return tray_.get(); }
  HotPlugSteps* steps() { return steps_.get(); }
  ui::HotPlugSource* source() { return source_.get(); }

 private:
  class TrayWindowAdapter;
  class HotPlugWindowAdapter;

  void Hide(ui::HideRequest request);
  void AfterFullRefresh();

  Application& app_;
  ui::OrderlyEnd& end_;
  ui::Tray::Desktop desktop_;
  SleepingPacer pacer_;  // the user-interface thread's
  ui::QtSingleShotTimer settle_timer_;
  std::unique_ptr<HotPlugWindowAdapter> hot_plug_window_;
  std::unique_ptr<HotPlugSteps> steps_;
  std::unique_ptr<ui::HotPlugSource> source_;
  std::optional<HotPlugSteps::Hold> start_hold_;
  std::unique_ptr<TrayWindowAdapter> tray_window_;
  std::unique_ptr<ui::Tray> tray_;
};

}  // namespace vantor::app
