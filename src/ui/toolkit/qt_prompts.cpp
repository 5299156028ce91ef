/*
 * Implements Prompts with modal Qt dialogs parented to the owner: message boxes to inform and to
 * confirm, a QFileDialog to open and to save, and the directory chooser for folders. Opening and
 * saving share RunFileDialog and differ only in accept mode and file mode. owner_ is a QPointer,
 * so after the owner is destroyed it reads as null and the dialogs are shown without a parent.
 */
#include "ui/toolkit/qt_prompts.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace vantor::ui {
namespace {


// A filter text "Skins" with pattern "*.png" becomes "Skins (*.png)"; a text already ending in ")"
// is kept as it is.
QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList out;
  for (const FileFilter& filter : filters) {
    QString text = FromUtf8(filter.text);
    // Qt reads the patterns from the text's last parentheses; add them when the
    // text does not carry them itself.
    if (!text.endsWith(QLatin1Char(')'))) text += QStringLiteral(" (") + FromUtf8(filter.pattern) + ')';
    out << text;
  }
  return out;
}

std::optional<std::filesystem::path> RunFileDialog(QWidget* owner, const FileRequest& request,
                                                   bool save) {
  QFileDialog dialog(owner, FromUtf8(request.title), ToQString(request.start_folder));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving, or opening a file that need not exist, accepts any name; otherwise only an existing
  // file can be chosen.
  dialog.setFileMode(save || !request.must_exist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.filters.empty()) dialog.setNameFilters(NameFilters(request.filters));
  if (!request.default_suffix.empty()) dialog.setDefaultSuffix(FromUtf8(request.default_suffix));
  // A cancelled or closed dialog gives no path.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // Only the first selected file is returned.
  return ToPath(chosen.front());
}

}  // namespace


void QtPrompts::Inform(std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok, owner_);
  box.exec();
}

bool QtPrompts::Confirm(std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(caption), FromUtf8(text),
                  QMessageBox::Ok | QMessageBox::Cancel, owner_);
  box.setDefaultButton(QMessageBox::Ok);
  // Enter accepts Ok by default; Cancel or closing the box gives false.
  return box.exec() == QMessageBox::Ok;
}

std::optional<std::filesystem::path> QtPrompts::OpenFile(const FileRequest& request) {
  return RunFileDialog(owner_, request, false);
}

std::optional<std::filesystem::path> QtPrompts::SaveFile(const FileRequest& request) {
  return RunFileDialog(owner_, request, true);
}

FolderChoice QtPrompts::ChooseFolder(std::string_view title, const std::filesystem::path& start_folder) {
  const QUrl url = QFileDialog::getExistingDirectoryUrl(owner_, FromUtf8(title),
                                                        QUrl::fromLocalFile(ToQString(start_folder)));
  // An empty URL means the chooser was cancelled.
  if (url.isEmpty()) return {FolderChoiceKind::kCancelled, {}};
  // A URL that is not a local file, or has no local path, is reported as kNotLocal instead of
  // being turned into a path.
  if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return {FolderChoiceKind::kNotLocal, {}};
  return {FolderChoiceKind::kChosen, ToPath(url.toLocalFile())};
}

}  // namespace vantor::ui
