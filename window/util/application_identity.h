// The program's name, title, version and icon as the platform keeps them.
#pragma once

class QApplication;

// The name of the desktop entry, the icon and the AppStream component.
inline constexpr char kApplicationId[] = "org.splicery.Splicery";

// The title, "Splicery v1.03", is also the caption of the error box; the icon
// is every window's, the error box's and the dialogs' included.
void NameApplication(QApplication& application);
