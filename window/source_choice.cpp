#include "source_choice.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "main_window.h"

namespace {

// The one local file a drag carries, or an empty name.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  const QString file = urls.first().toLocalFile();
  return QFileInfo(file).isFile() ? file : QString();
}

// A move would let the file manager delete the user's source once dropped.
bool AcceptWithoutMove(QDropEvent* event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      event->accept();
      return true;
    }
  }
  return false;
}

// Takes the drag before a path edit would type the file's address into itself.
class SourceDropFilter : public QObject {
 public:
  explicit SourceDropFilter(MainWindow& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
      return QObject::eventFilter(watched, event);
    }
    auto* drag = static_cast<QDropEvent*>(event);
    const QString file = DraggedFile(drag->mimeData());
    if (file.isEmpty() || !AcceptWithoutMove(drag)) return false;
    if (type == QEvent::Drop) ChooseSource(form_, file);
    return true;
  }

 private:
  MainWindow& form_;
};

}  // namespace

bool ChooseSource(MainWindow& form, const QString& file_name) {
  const QFileInfo file(file_name);
  if (!file.isFile()) return false;
  return form.takeSource(file.absoluteFilePath());
}

void AcceptSourceDrops(MainWindow& form) {
  auto* filter = new SourceDropFilter(form);
  form.sourcePage->setAcceptDrops(true);
  form.sourcePage->installEventFilter(filter);
  for (QWidget* control : form.sourcePage->findChildren<QWidget*>()) {
    if (control->acceptDrops()) control->installEventFilter(filter);
  }
}
