// The lines a Qt list shows, as plain strings, for comparisons in tests.
#pragma once

#include <QListWidget>
#include <string>
#include <vector>

namespace vantor {

inline std::vector<std::string> Lines(const QListWidget* list) {
  std::vector<std::string> lines;
  for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  return lines;
}

}  // namespace vantor
