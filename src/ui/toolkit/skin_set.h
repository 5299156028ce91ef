// The skin pictures of one run: found under the skin directory (exact file
// names, else the same name in any letter case), decoded once on first use
// into the back buffer's format, and kept for the rest of the run. A picture
// replaced on disk meanwhile shows at the next start. A picture that is
// missing, corrupt or too large to decode is remembered as absent and draws
// nothing.
//
// The pictures a window needs first may be decoded ahead, on a thread of
// their own, while the program starts; each is handed over when it is done.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>
#include <atomic>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "toolkit/ahead_queue.h"
#include "toolkit/skin_manifest.h"

namespace vantor::ui {

// Back buffers and decoded pictures share this format, so that pictures are
// plain copies (the skins are opaque).
inline constexpr QImage::Format kBackBufferFormat = QImage::Format_RGB32;

class SkinSet {
 public:
  // `skin_dir` ends with a slash: the program directory + "png/english/", or
  // what --skin-dir gave.
  // Destroying the set stops decoding ahead after the picture at hand.
  explicit SkinSet(QString skin_dir);

  // The program's own skin directory: the executable's folder followed by
  // "png/english/".
  static QString DefaultSkinDir();

  const QString& dir() const { return dir_; }

  // Reads the built-in pictures from the folder `dir` instead of the
  // program's resources ("" goes back to the resources); for tests and for
  // trying out other artwork. Pictures already decoded are dropped.
  void SetBuiltInDir(QString dir);

  // Decodes `pictures`, in that order, on a thread of its own. A later
  // Picture() of one of them decodes it at once if the thread has not begun
  // it; otherwise it waits for that picture alone, decoding meanwhile those
  // of the list the thread has not begun. Once only, before any of them is
  // asked for.
  void DecodeAhead(std::span<const SkinPictureName> pictures);

  // The decoded picture, or nullptr when it cannot be had. Built-in pictures
  // come from the program's resources.
  const QImage* Picture(SkinFolder folder, std::string_view name);
  // The decoded picture handed over, for a picture needed once: unless
  // Picture() already holds it, the set keeps no copy (a later call decodes
  // it again). A null image when it cannot be had.
  QImage TakePicture(SkinFolder folder, std::string_view name);
  // The picture's size when it can be had, else the size the manifest gives
  // (an empty size for a name the manifest does not know). A picture not
  // decoded yet is not waited for: its file's header gives the size.
  QSize SizeOf(SkinFolder folder, std::string_view name);
  // The file a picture would be read from ("" when none is found).
  QString PathOf(SkinFolder folder, std::string_view name) const;

  // How many pictures have been decoded so far (each at most once; a picture
  // decoded ahead counts when it is handed over).
  int decode_count() const { return decodes_; }

 private:
  struct Entry {
    QImage image;
    bool present = false;
  };
  // One picture to decode ahead (the decoding thread reads nothing else of
  // the set).
  struct AheadPicture {
    QString key;
    QString path;
  };

  static QString Key(SkinFolder folder, std::string_view name);
  static Entry Decode(const QString& path);
  // The picture under `key`: the one decoded ahead, else decoded now.
  Entry Load(const QString& key, SkinFolder folder, std::string_view name);
  // The picture decoded ahead under `key` (waited for), and its path; false
  // when none is.
  bool TakeAhead(const QString& key, Entry& entry, QString& path);

  QString dir_;
  QString builtin_dir_;
  QHash<QString, Entry> cache_;
  int decodes_ = 0;
  std::unique_ptr<AheadQueue<AheadPicture, Entry>> ahead_;
};

// The application's icon from the set's built-in pictures (builtin::kAppIcons).
QIcon AppIcon(SkinSet& skins);

}  // namespace vantor::ui
