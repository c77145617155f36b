#include "application_identity.h"

#include <QApplication>

void NameApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("Splicery"));
  QApplication::setApplicationDisplayName(QStringLiteral("Splicery v1.03"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.3.0"));
  application.setProperty("productVersion", QStringLiteral("1.0.0.0"));
}
