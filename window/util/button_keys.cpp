/*
 * Lets focused buttons keep Space when a shortcut also uses it, and gives buttons keys of their
 * own. LetButtonsTakeSpace reaches only the buttons that exist when it is called.
 */
#include "util/button_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QObject>
#include <QShortcut>

namespace {

// Claims Space before the shortcuts see it.
class SpaceClaim : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // An accepted override comes back as a plain key press instead of firing a shortcut; Space
      // with a modifier is left to the shortcuts.
      if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) event->accept();
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void LetButtonsTakeSpace(QWidget& parent) {
  auto* claim = new SpaceClaim(&parent);
  for (QAbstractButton* button : parent.findChildren<QAbstractButton*>()) button->installEventFilter(claim);
}

void GiveButtonKey(QAbstractButton& button, const QKeySequence& key) {
  auto* shortcut = new QShortcut(key, &button);
  // animateClick shows the button going down, and does nothing while it is disabled.
  QObject::connect(shortcut, &QShortcut::activated, &button, &QAbstractButton::animateClick);
}
