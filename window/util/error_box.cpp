/*
 * Puts a message up in a modal critical box, its text passed through ErrorBoxText first.
 */
#include "util/error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

// "Failed" and "Failed." both show as "Failed."; an empty message becomes a lone stop.
QString ErrorBoxText(const QString& message) { return message.endsWith(u'.') ? message : message + u'.'; }

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), ErrorBoxText(message),
                  QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}
