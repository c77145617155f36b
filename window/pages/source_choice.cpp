#include "pages/source_choice.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "pages/source_page.h"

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
  explicit SourceDropFilter(SourcePage& page) : QObject(&page), page_(page) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
      return QObject::eventFilter(watched, event);
    }
    auto* drag = static_cast<QDropEvent*>(event);
    const QString file = DraggedFile(drag->mimeData());
    if (file.isEmpty() || !AcceptWithoutMove(drag)) return false;
    if (type == QEvent::Drop) ChooseSource(page_, file);
    return true;
  }

 private:
  SourcePage& page_;
};

}  // namespace

bool ChooseSource(SourcePage& page, const QString& file_name) {
  const QFileInfo file(file_name);
  if (!file.isFile()) return false;
  return page.takeSource(file.absoluteFilePath());
}

void AcceptSourceDrops(SourcePage& page) {
  auto* filter = new SourceDropFilter(page);
  page.setAcceptDrops(true);
  page.installEventFilter(filter);
  for (QWidget* control : page.findChildren<QWidget*>()) {
    if (control->acceptDrops()) control->installEventFilter(filter);
  }
}
