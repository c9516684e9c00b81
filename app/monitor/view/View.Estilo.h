#pragma once

#include <QString>

class QApplication;

// The visual styles carried inside the program. Oriel applies "Charcoal Dark Slate"; "Carbon"
// travels with it unused, so a later build can switch without shipping files.
constexpr const char* kEstiloCharcoalDarkSlate = "Charcoal Dark Slate";
constexpr const char* kEstiloCarbon = "Carbon";

// Applies the named style (palette and style sheet) to the whole application; false when the
// program carries no style of that name.
bool AplicaEstiloVisual(QApplication& aplicacao, const QString& nome);
