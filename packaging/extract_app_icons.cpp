// Writes the application's icon, as the program carries it (the built-in
// pictures the skin generator draws), into an icon theme tree for installing:
// DIR/hicolor/<N>x<N>/apps/vantor.png for every size. Run at build time; fails
// when a size is not built in.
#include <QDir>
#include <QImage>
#include <cstdio>

#include "ui/shell/tray.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : vantor::ui::kAppIconSizes) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    const QImage image = vantor::ui::AppIconImage(size);
    if (!QDir().mkpath(dir) || image.isNull() ||
        !image.save(dir + QStringLiteral("/vantor.png"), "PNG")) {
      std::fprintf(stderr, "%s: cannot write the %dx%d icon into %s\n", argv[0], size, size,
                   qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
