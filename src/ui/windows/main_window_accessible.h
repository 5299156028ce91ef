// The main window for assistive technology: besides its slider controls, every
// item the window can be clicked on now (a region, an open list's row, a key)
// is a named button whose press action clicks it through the window's own
// dispatch.
#pragma once

namespace vantor::ui {

// Installs the accessibility factory for MainWindow (once per process).
void InstallMainWindowAccessibility();

}  // namespace vantor::ui
