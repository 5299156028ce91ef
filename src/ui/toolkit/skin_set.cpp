#include "ui/toolkit/skin_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSkins, "vantor.skins")

namespace vantor::ui {
namespace {

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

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

}  // namespace

SkinSet::SkinSet(QString skin_dir) : dir_(std::move(skin_dir)) {
  if (!dir_.isEmpty() && !dir_.endsWith(QLatin1Char('/'))) dir_ += QLatin1Char('/');
}

QString SkinSet::DefaultSkinDir() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/png/english/");
}

void SkinSet::SetBuiltInDir(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  builtin_dir_ = std::move(dir);
  cache_.clear();
}

QString SkinSet::PathOf(SkinFolder folder, std::string_view name) const {
  if (folder == SkinFolder::kBuiltIn) {
    if (!builtin_dir_.isEmpty()) return FindEntry(builtin_dir_, ToQString(name));
    return QStringLiteral(":/builtin/") + ToQString(name);
  }
  // Each component of the path is looked up on its own, so that a folder in
  // another letter case is found too.
  QString at = dir_;
  const QString sub = ToQString(SkinFolderPath(folder));
  for (const QString& part : sub.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const QString found = FindEntry(at, part);
    if (found.isEmpty()) return {};
    at = found + QLatin1Char('/');
  }
  return FindEntry(at, ToQString(name));
}

const QImage* SkinSet::Picture(SkinFolder folder, std::string_view name) {
  const QString key = QString::number(int(folder)) + QLatin1Char('/') + ToQString(name);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Entry entry;
    const QString path = PathOf(folder, name);
    if (!path.isEmpty()) {
      QImageReader reader(path);
      QImage image = reader.read();
      ++decodes_;
      if (image.isNull()) {
        qCWarning(lcSkins) << "cannot decode" << path << ":" << reader.errorString();
      } else {
        entry.image = image.convertToFormat(kBackBufferFormat);
        entry.present = !entry.image.isNull();
      }
    } else {
      qCDebug(lcSkins) << "no skin picture" << ToQString(name) << "under" << dir_;
    }
    it = cache_.insert(key, std::move(entry));
  }
  return it->present ? &it->image : nullptr;
}

QSize SkinSet::SizeOf(SkinFolder folder, std::string_view name) {
  if (const QImage* image = Picture(folder, name)) return image->size();
  if (const SkinPicture* entry = FindSkinPicture(folder, name)) {
    return {entry->size.width, entry->size.height};
  }
  return {};
}

}  // namespace vantor::ui
