// The application's error box: what the user sees when a handler fails.
#pragma once

#include <QString>
#include <QWidget>
#include <exception>

// The message as the box shows it: with a closing full stop.
QString ErrorBoxText(const QString& message);

// A stop icon, an OK button, the application title as caption; returns when
// the user has closed it.
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs an event handler; an exception that escapes it is shown in the error
// box and the program goes on.
template <typename Handler>
void RunHandler(QWidget* parent, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(parent, QString::fromUtf8(error.what()));
  }
}
