// Splicery: the wizard window's entry.
#include <QApplication>
#include <exception>

#include "application_identity.h"
#include "error_box.h"
#include "main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  NameApplication(application);
  try {
    TForm1 Form1;
    Form1.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    ShowErrorBox(nullptr, QString::fromUtf8(error.what()));
  }
  return 0;
}
