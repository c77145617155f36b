// The program's name, title and version as the platform keeps them.
#pragma once

class QApplication;

// The title, "Splicery v1.03", is also the caption of the error box.
void NameApplication(QApplication& application);
