#include "util/application_identity.h"

#include <QApplication>
#include <QIcon>

#include "splicery_version.h"

void NameApplication(QApplication& application) {
  // QSettings files go under these names: ~/.config/Splicery/Splicery.conf.
  QApplication::setOrganizationName(QStringLiteral("Splicery"));
  QApplication::setApplicationName(QStringLiteral("Splicery"));
  QApplication::setApplicationDisplayName(QStringLiteral("Splicery v" SPLICERY_SHORT_VERSION));
  QApplication::setApplicationVersion(QStringLiteral(SPLICERY_VERSION));
  application.setProperty("productVersion", QStringLiteral("1.0.0.0"));
  // The desktop matches the window to the installed desktop entry, and so to its icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kApplicationId))));
}
