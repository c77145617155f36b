// Splicery: the wizard window's entry.
#include <QApplication>
#include <exception>

#include "main_window/main_window.h"
#include "pages/source_choice.h"
#include "util/application_identity.h"
#include "util/error_box.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  NameApplication(application);
  try {
    MainWindow window;
    // A file manager's "Open with" names the source.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) ChooseSource(*window.sourcePage, arguments.at(1));
    window.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    ShowErrorBox(nullptr, QString::fromUtf8(error.what()));
  }
  return 0;
}
