// Between the core's plain types and Qt's: texts, file names, points,
// rectangles and colours. The one place for these conversions.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"

namespace vantor::ui {

inline QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline QString ToQString(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}
inline QString ToQString(const std::u16string& s) { return QString::fromStdU16String(s); }

// A file name as Qt has it, and back (file names are bytes on Linux; these
// keep names that are not valid UTF-8 intact).
QString ToQString(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& name);

// A pointer position in whole pixels.
inline Point ToPoint(const QPointF& p) { return {qRound(p.x()), qRound(p.y())}; }
inline QRect ToQRect(Rect r) { return QRect(r.x, r.y, r.width, r.height); }
inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace vantor::ui
