// The application shell around the program's spine (application.h): the
// keyboard coming and going (the hot-plug source and steps), the tray icon
// with the one decision of where the window goes when it is hidden, the
// firmware offer after every full refresh, and the window's ways to end the
// program. It is the start-up's StartupShell, the application's
// ShellControls, and the window the tray and the hot-plug steps act on.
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

class Shell final : public QObject,
                    public StartupShell,
                    public ShellControls,
                    private ui::TrayWindow,
                    private HotPlugWindow {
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

  // ---- ShellControls ---------------------------------------------------------
  void HideWindow() override;
  void OfferFirmware() override;
  void Quit() override;

  // For tests.
  ui::Tray* tray() { return tray_.get(); }
  HotPlugSteps* steps() { return steps_.get(); }
  ui::HotPlugSource* source() { return source_.get(); }

 private:
  // ---- What the tray does to the window (ui::TrayWindow) ----------------------
  bool CommandOpen() const override;
  void ShowNormalRaised() override;
  void Hide() override;
  void Minimise() override;
  void Exit() override;  // the tray menu's Exit: nothing is saved

  // ---- What the hot-plug steps ask of the window (HotPlugWindow) -------------
  void SetSlidersFromImage() override;
  void RefreshFull() override;
  void KeyboardRemoved() override;
  void Log(std::string_view line) override;

  Application& app_;
  ui::OrderlyEnd& end_;
  ui::Tray::Desktop desktop_;
  SleepingPacer pacer_;  // the user-interface thread's
  ui::QtSingleShotTimer settle_timer_;
  std::unique_ptr<HotPlugSteps> steps_;
  std::unique_ptr<ui::HotPlugSource> source_;
  std::optional<HotPlugSteps::Hold> start_hold_;
  std::unique_ptr<ui::Tray> tray_;
};

}  // namespace vantor::app
