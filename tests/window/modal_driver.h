// Answers modal windows from inside their own event loops, the way a user
// would: a file dialog, a question, the error box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

class QAbstractButton;

// Runs `answer` on the next modal window of type T (and of that object name,
// when one is given) once it is up; the timer that waits for it stays active
// until then.
template <typename T>
QTimer* WhenModal(std::function<void(T*)> answer, const QString& name = QString()) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, name] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal && (name.isEmpty() || modal->objectName() == name)) {
      poll->stop();
      poll->deleteLater();
      // Answered from the modal window's own event loop: a window can be
      // modal before its loop runs, and an answer then would be lost.
      QMetaObject::invokeMethod(
          modal, [answer, modal] { answer(modal); }, Qt::QueuedConnection);
    }
  });
  poll->start(5);
  return poll;
}

struct SeenBox {
  bool shown = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Records the next error box and closes it with OK.
void CloseNextErrorBox(SeenBox& seen);

// Presses a "..." button and chooses `path` in the dialog it opens, saying
// yes when the dialog asks whether to create or replace the file.
void ChooseThroughDialog(QAbstractButton* browse, const QString& path);
