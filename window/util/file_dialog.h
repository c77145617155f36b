// A file dialog that holds the chosen file name between runs, the way the
// window's open and save choices are kept.
#pragma once

#include <QFileDialog>
#include <QString>

// The names an open dialog for a source offers: MPEG files and Video CD images.
QString SourceNameFilter();

class FileDialog : public QFileDialog {
  Q_OBJECT

 public:
  enum class Purpose { Open, Save };

  FileDialog(Purpose purpose, const QString& name_filter, QWidget* parent);

  // Shows the dialog, at `suggestion` when no file is chosen yet; true when
  // the user chose a file, which FileName() then holds.
  bool Execute(const QString& suggestion = QString());

  QString FileName() const { return file_name_; }
  void SetFileName(const QString& file_name) { file_name_ = file_name; }

 protected:
  void accept() override;

 private:
  bool ConfirmSaveChoice(const QString& chosen);

  QString file_name_;
};
