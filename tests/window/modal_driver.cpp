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
    // The file chosen last time may still be selected in the dialog's list.
    // Typing into its name edit selects the typed file once the folder is
    // read, and until then a name edit without the focus (the dialog not yet
    // active) is overwritten with the selected name: accept() would take the
    // last file again. So the old selection goes first.
    dialog->selectFile(path);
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
