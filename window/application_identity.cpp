#include "application_identity.h"

#include <QApplication>
#include <QIcon>

void NameApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("Splicery"));
  QApplication::setApplicationDisplayName(QStringLiteral("Splicery v1.03"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.3.0"));
  application.setProperty("productVersion", QStringLiteral("1.0.0.0"));
  // The desktop matches the window to the installed desktop entry, and so to its icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kApplicationId))));
}
