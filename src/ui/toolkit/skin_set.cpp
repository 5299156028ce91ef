#include "ui/toolkit/skin_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>
#include <system_error>

#include "ui/toolkit/qt_convert.h"

Q_LOGGING_CATEGORY(lcSkins, "vantor.skins")

namespace vantor::ui {
namespace {


// The entry of `parent` named `name`, exactly or else in another letter case.
QString FindEntry(const QString& parent, const QString& name) {
  const QString exact = parent + name;
  if (QFileInfo::exists(exact)) return exact;
  const QDir dir(parent);
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return parent + entry;
  }
  return {};
}

// Every skin picture is a PNG: naming the format keeps the reader from
// loading each image plugin to ask whether it knows the file.
void ReadPngOnly(QImageReader& reader) {
  reader.setFormat(QByteArrayLiteral("png"));
  reader.setAutoDetectImageFormat(false);
}

}  // namespace

SkinSet::SkinSet(QString skin_dir) : dir_(std::move(skin_dir)) {
  if (!dir_.isEmpty() && !dir_.endsWith(QLatin1Char('/'))) dir_ += QLatin1Char('/');
}

void SkinSet::DecodeAhead(std::span<const SkinPictureName> pictures) {
  if (ahead_) return;
  // The paths are found here: the decoding thread reads nothing of this set.
  std::vector<AheadPicture> work;
  for (const SkinPictureName& picture : pictures) {
    const QString key = Key(picture.folder, picture.name);
    if (!cache_.contains(key)) work.push_back({key, PathOf(picture.folder, picture.name)});
  }
  ahead_ = std::make_unique<AheadQueue<AheadPicture, Entry>>(
      std::move(work), [](const AheadPicture& picture) { return Decode(picture.path); });
  // Without a thread, each picture is decoded when it is first needed.
  if (!ahead_->Start()) qCWarning(lcSkins) << "decoding when needed: no thread to be had";
}

QString SkinSet::Key(SkinFolder folder, std::string_view name) {
  return QString::number(int(folder)) + QLatin1Char('/') + FromUtf8(name);
}

SkinSet::Entry SkinSet::Decode(const QString& path) {
  Entry entry;
  if (path.isEmpty()) return entry;
  QImageReader reader(path);
  ReadPngOnly(reader);
  QImage image = reader.read();
  if (image.isNull()) {
    qCWarning(lcSkins) << "cannot decode" << path << ":" << reader.errorString();
  } else {
    entry.image = image.convertToFormat(kBackBufferFormat);
    entry.present = !entry.image.isNull();
  }
  return entry;
}

bool SkinSet::TakeAhead(const QString& key, Entry& entry, QString& path) {
  if (!ahead_) return false;
  for (std::size_t i = 0; i < ahead_->size(); ++i) {
    if (ahead_->item(i).key != key || ahead_->taken(i)) continue;
    path = ahead_->item(i).path;
    entry = std::move(ahead_->Take(i));
    return true;
  }
  return false;
}

QString SkinSet::DefaultSkinDir() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/png/english/");
}

void SkinSet::SetBuiltInDir(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  ahead_.reset();
  builtin_dir_ = std::move(dir);
  cache_.clear();
}

QString SkinSet::PathOf(SkinFolder folder, std::string_view name) const {
  if (folder == SkinFolder::kBuiltIn) {
    if (!builtin_dir_.isEmpty()) return FindEntry(builtin_dir_, FromUtf8(name));
    return QStringLiteral(":/builtin/") + FromUtf8(name);
  }
  // Each component of the path is looked up on its own, so that a folder in
  // another letter case is found too.
  QString at = dir_;
  const QString sub = FromUtf8(SkinFolderPath(folder));
  for (const QString& part : sub.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const QString found = FindEntry(at, part);
    if (found.isEmpty()) return {};
    at = found + QLatin1Char('/');
  }
  return FindEntry(at, FromUtf8(name));
}

SkinSet::Entry SkinSet::Load(const QString& key, SkinFolder folder, std::string_view name) {
  Entry entry;
  QString path;
  if (!TakeAhead(key, entry, path)) {
    path = PathOf(folder, name);
    entry = Decode(path);
  }
  if (path.isEmpty())
    qCDebug(lcSkins) << "no skin picture" << FromUtf8(name) << "under" << dir_;
  else
    ++decodes_;
  return entry;
}

const QImage* SkinSet::Picture(SkinFolder folder, std::string_view name) {
  const QString key = Key(folder, name);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.insert(key, Load(key, folder, name));
  return it->present ? &it->image : nullptr;
}

QImage SkinSet::TakePicture(SkinFolder folder, std::string_view name) {
  const QString key = Key(folder, name);
  if (const auto it = cache_.constFind(key); it != cache_.cend()) return it->image;
  return Load(key, folder, name).image;
}

QSize SkinSet::SizeOf(SkinFolder folder, std::string_view name) {
  if (const auto it = cache_.constFind(Key(folder, name)); it != cache_.cend()) {
    if (it->present) return it->image.size();
  } else if (const QString path = PathOf(folder, name); !path.isEmpty()) {
    // Not decoded yet: the file's header tells, without waiting for the
    // picture (it may be decoding ahead). One too large to decode has no size.
    QImageReader reader(path);
    ReadPngOnly(reader);
    const QSize size = reader.size();
    const qint64 limit_bytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && (limit_bytes == 0 || qint64(size.width()) * size.height() * 4 <= limit_bytes))
      return size;
  }
  if (const SkinPicture* entry = FindSkinPicture(folder, name)) {
    return {entry->size.width, entry->size.height};
  }
  return {};
}

QIcon AppIcon(SkinSet& skins) {
  QIcon icon;
  // The pixmaps take the decoded pictures over; the set keeps no copy.
  for (const std::string_view name : builtin::kAppIcons) {
    QImage picture = skins.TakePicture(SkinFolder::kBuiltIn, name);
    if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(std::move(picture)));
  }
  return icon;
}

}  // namespace vantor::ui
