// Writes the application's icon, as the program carries it (the built-in
// pictures the skin generator draws), into an icon theme tree for installing:
// DIR/hicolor/<N>x<N>/apps/vantor.png for every size. Run at build time; fails
// when a size is not built in.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <string_view>

#include "toolkit/skin_manifest.h"
#include "ui/toolkit/skin_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  vantor::ui::SkinSet skins{QString()};
  for (const std::string_view name : vantor::builtin::kAppIcons) {
    const QImage* picture = skins.Picture(vantor::SkinFolder::kBuiltIn, name);
    const int size = picture != nullptr ? picture->width() : 0;
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    if (picture == nullptr || !QDir().mkpath(dir) ||
        !picture->save(dir + QStringLiteral("/vantor.png"), "PNG")) {
      std::fprintf(stderr, "%s: cannot write the icon %.*s into %s\n", argv[0], int(name.size()), name.data(),
                   qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
