#include "jobs/break_watch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <ctime>
#include <utility>

namespace {

constexpr std::int64_t kDeliveryIntervalMs = 20;

std::int64_t CoarseMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

void BreakWatch::Begin(QWidget* break_control) {
  break_control_ = break_control;
  presses_ = 0;
  delivered_at_.reset();
}

bool BreakWatch::DeliveryDue() const {
  return !delivered_at_ || CoarseMilliseconds() - *delivered_at_ >= kDeliveryIntervalMs;
}

int BreakWatch::TakePresses() {
  if (!DeliveryDue()) return 0;
  qApp->installEventFilter(this);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(this);
  delivered_at_ = CoarseMilliseconds();
  return std::exchange(presses_, 0);
}

bool BreakWatch::IsPressOnBreakControl(QObject* receiver, const QEvent* event) const {
  if (receiver != break_control_) return false;
  if (event->type() == QEvent::KeyPress) return true;
  if (event->type() != QEvent::MouseButtonPress) return false;
  const auto button = static_cast<const QMouseEvent*>(event)->button();
  return button == Qt::LeftButton || button == Qt::RightButton;
}

// Qt gives the focus to a pressed widget before the widget's own filters
// see the press, so a press anywhere but on the break control is dropped
// while it is still a window event.
bool BreakWatch::IsMouseOffBreakControl(QObject* receiver, const QEvent* event) const {
  const auto* window = qobject_cast<QWindow*>(receiver);
  if (!window || !event->isPointerEvent()) return false;
  if (!event->isSinglePointEvent() || !break_control_) return true;
  const QWidget* form = break_control_->window();
  if (form->windowHandle() != window) return true;
  const QPointF at = static_cast<const QSinglePointEvent*>(event)->globalPosition();
  const QWidget* hit = form->childAt(form->mapFromGlobal(at.toPoint()));
  return hit != break_control_ && !break_control_->isAncestorOf(hit);
}

// A window asked while the write runs, as the question a close puts, takes
// its own input: the write waits for its answer.
bool BreakWatch::IsForModalWindow(QObject* receiver) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  if (const auto* window = qobject_cast<QWindow*>(receiver)) return window == modal->windowHandle();
  const auto* widget = qobject_cast<QWidget*>(receiver);
  return widget != nullptr && widget->window() == modal;
}

bool BreakWatch::eventFilter(QObject* receiver, QEvent* event) {
  if (!IsUserInput(event->type()) || IsForModalWindow(receiver)) return false;
  if (!receiver->isWidgetType()) return IsMouseOffBreakControl(receiver, event);
  if (IsPressOnBreakControl(receiver, event)) ++presses_;
  // No shortcut may fire while the copy runs; accepting the override tells
  // Qt that the key is for the focus widget.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  return true;
}
