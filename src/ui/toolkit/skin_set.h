// The skin pictures of one run: found under the skin directory (exact file
// names, else the same name in any letter case), decoded once on first use
// into the back buffer's format, and kept for the rest of the run. A picture
// replaced on disk meanwhile shows at the next start. A picture that is
// missing, corrupt or too large to decode is remembered as absent and draws
// nothing.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <string_view>

#include "toolkit/skin_manifest.h"

namespace vantor::ui {

// Back buffers and decoded pictures share this format, so that pictures are
// plain copies (the skins are opaque).
inline constexpr QImage::Format kBackBufferFormat = QImage::Format_RGB32;

class SkinSet {
 public:
  // `skin_dir` ends with a slash: the program directory + "png/english/", or
  // what --skin-dir gave.
  explicit SkinSet(QString skin_dir);

  // The program's own skin directory: the executable's folder followed by
  // "png/english/".
  static QString DefaultSkinDir();

  const QString& dir() const { return dir_; }

  // Reads the built-in pictures from the folder `dir` instead of the
  // program's resources ("" goes back to the resources); for tests and for
  // trying out other artwork. Pictures already decoded are dropped.
  void SetBuiltInDir(QString dir);

  // The decoded picture, or nullptr when it cannot be had. Built-in pictures
  // come from the program's resources.
  const QImage* Picture(SkinFolder folder, std::string_view name);
  // The picture's size when it can be had, else the size the manifest gives
  // (an empty size for a name the manifest does not know).
  QSize SizeOf(SkinFolder folder, std::string_view name);
  // The file a picture would be read from ("" when none is found).
  QString PathOf(SkinFolder folder, std::string_view name) const;

  // How many pictures have been decoded so far (each at most once).
  int decode_count() const { return decodes_; }

 private:
  struct Entry {
    QImage image;
    bool present = false;
  };

  QString dir_;
  QString builtin_dir_;
  QHash<QString, Entry> cache_;
  int decodes_ = 0;
};

}  // namespace vantor::ui
