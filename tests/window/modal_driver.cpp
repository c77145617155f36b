#include "modal_driver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

void CloseNextErrorBox(SeenBox& seen) {
  WhenModal<QMessageBox>(
      [&seen](QMessageBox* box) {
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
      },
      QStringLiteral("ErrorBox"));
}

void ChooseThroughDialog(QAbstractButton* browse, const QString& path) {
  WhenModal<QFileDialog>([path](QFileDialog* dialog) {
    // Gone once it has answered, so held by a guarded pointer.
    const QPointer<QTimer> question =
        WhenModal<QMessageBox>([](QMessageBox* asked) { asked->button(QMessageBox::Yes)->click(); });
    // Typed, as a user would: the dialog keeps its own name edit when that has the focus.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog*>(dialog)->accept();
    // A question that did not come is not waited for.
    if (question && question->isActive()) {
      question->stop();
      question->deleteLater();
    }
  });
  QTest::mouseClick(browse, Qt::LeftButton);
}
