// Built-in pictures of one's own for Qt tests: each built-in picture of the
// manifest as a solid picture in a colour of its own, written to a folder that
// SkinSet::SetBuiltInDir points at, so that tests need not the program's
// artwork.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <string_view>

#include "toolkit/skin_manifest.h"

namespace vantor {

inline QColor BuiltInTestColour(std::string_view name) {
  if (name == builtin::kTrackFilled) return QColor(200, 0, 0);
  if (name == builtin::kTrackEmpty) return QColor(60, 60, 60);
  if (name == builtin::kTreePlus) return QColor(0, 200, 0);
  if (name == builtin::kTreeMinus) return QColor(0, 0, 200);
  if (name == builtin::kListBackground) return QColor(10, 40, 70);
  if (name == builtin::kArrowDown) return QColor(255, 0, 0);
  if (name == builtin::kArrowUp) return QColor(0, 255, 0);
  if (name == builtin::kClock) return QColor(0, 255, 255);
  return QColor(128, 0, 128);
}

inline bool WriteSolidPicture(const QString& path, QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image.save(path);
}

// Writes every built-in picture into `dir` (created when missing).
inline bool WriteBuiltInPictures(const QString& dir) {
  if (!QDir().mkpath(dir)) return false;
  for (const SkinPicture& picture : SkinManifest()) {
    if (picture.folder != SkinFolder::kBuiltIn) continue;
    const QString name = QString::fromUtf8(picture.name.data(), qsizetype(picture.name.size()));
    if (!WriteSolidPicture(dir + QLatin1Char('/') + name,
                           QSize(picture.size.width, picture.size.height),
                           BuiltInTestColour(picture.name))) {
      return false;
    }
  }
  return true;
}

}  // namespace vantor
