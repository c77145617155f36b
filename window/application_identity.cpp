#include "application_identity.h"

#include <QApplication>

#include "splicery_version.h"

void NameApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("Splicery"));
  QApplication::setApplicationDisplayName(QStringLiteral("Splicery v" SPLICERY_SHORT_VERSION));
  QApplication::setApplicationVersion(QStringLiteral(SPLICERY_VERSION));
  application.setProperty("productVersion", QStringLiteral("1.0.0.0"));
}
