// Prompts shown with Qt's message boxes and file dialogs, owned by a window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "windows/prompts.h"

#include "ui/toolkit/qt_convert.h"

namespace vantor::ui {

class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(QWidget* owner) : owner_(owner) {}

  void Inform(std::string_view text, std::string_view caption) override;
  bool Confirm(std::string_view text, std::string_view caption) override;
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override;
  FolderChoice ChooseFolder(std::string_view title,
                            const std::filesystem::path& start_folder) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace vantor::ui
