/*
 * Converts file names between std::filesystem::path and QString through QFile's name encoding.
 */
#include "ui/toolkit/qt_convert.h"

#include <QFile>

namespace vantor::ui {

QString ToQString(const std::filesystem::path& path) { return QFile::decodeName(path.native().c_str()); }

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace vantor::ui
