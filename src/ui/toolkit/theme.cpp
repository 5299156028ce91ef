/*
 * Sets the Fusion style, when the style factory can make it, and one application-wide dark palette
 * built from the fixed colours below; the shading roles derive from the button and base colours.
 */
#include "ui/toolkit/theme.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

namespace vantor::ui {
namespace {

// Channels are red, green, blue; kAlternate also serves as the tooltip background and the disabled
// highlight.
constexpr QColor kWindow(37, 37, 40);
constexpr QColor kBase(28, 28, 30);
constexpr QColor kAlternate(45, 45, 48);
constexpr QColor kButton(52, 52, 56);
constexpr QColor kText(235, 235, 235);
constexpr QColor kDisabledText(120, 120, 120);
constexpr QColor kCrimson(170, 24, 44);
constexpr QColor kLink(255, 92, 110);

}  // namespace

void ApplyDarkTheme(QApplication& app) {
  // Fusion draws every standard control from the palette alone, so the
  // colours below hold whatever the desktop's own theme is.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  // Starts from a default palette, so roles not set here keep their default colours.
  QPalette palette;
  palette.setColor(QPalette::Window, kWindow);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Base, kBase);
  palette.setColor(QPalette::AlternateBase, kAlternate);
  palette.setColor(QPalette::ToolTipBase, kAlternate);
  palette.setColor(QPalette::ToolTipText, kText);
  palette.setColor(QPalette::PlaceholderText, kDisabledText);
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::Button, kButton);
  palette.setColor(QPalette::ButtonText, kText);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, kCrimson);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, kLink);
  // Derived shades: lighter(150) raises brightness by half, so kButton 52,52,56 becomes about
  // 78,78,84.
  palette.setColor(QPalette::Light, kButton.lighter(150));
  palette.setColor(QPalette::Midlight, kButton.lighter(120));
  palette.setColor(QPalette::Mid, kButton.darker(130));
  palette.setColor(QPalette::Dark, kBase.darker(130));
  palette.setColor(QPalette::Shadow, Qt::black);
  // The earlier calls without a group set every group; these then override only Disabled, so
  // disabled text turns grey and a disabled selection loses the crimson.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, kDisabledText);
  }
  palette.setColor(QPalette::Disabled, QPalette::Highlight, kAlternate);
  app.setPalette(palette);
}

}  // namespace vantor::ui
