/*
 * Walks a live window's widgets and reports on keyboard use, as lists of widgets or of readable
 * messages. Positions come from the widgets' geometry, so the window must have been laid out
 * first. FirstInReadingOrder gives a start for TabChain, whose result ReadingOrderBreaks then
 * compares pair by pair; TabReachable applies the same TakesTab test, so its list can be held
 * against the chain. KeyProblems works by itself from the buttons and labels.
 */
#include "tab_chain.h"

#include <QAbstractButton>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

namespace {

bool TakesTab(const QWidget& control) {
  // The policy is a set of flags: Qt::StrongFocus passes because it includes Qt::TabFocus,
  // Qt::ClickFocus does not. Visibility is asked relative to the window, so a window not yet shown
  // still has its controls counted.
  return (control.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control.isEnabled() &&
         control.isVisibleTo(control.window()) && control.focusProxy() == nullptr;
}

QRect PlaceInWindow(const QWidget& control) {
  return QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

QString NameOf(const QWidget& control) {
  return control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className()) : control.objectName();
}

// A text's "&x" sets the button's shortcut; a button whose text changes has a shortcut of its own.
QStringList KeysOf(const QAbstractButton& button) {
  QStringList keys;
  if (!button.shortcut().isEmpty()) keys << button.shortcut().toString();
  for (const QShortcut* shortcut : button.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
    keys << shortcut->key().toString();
  }
  // A text's mnemonic and a child shortcut may give the same key, which would otherwise count as
  // the button clashing with itself.
  keys.removeDuplicates();
  return keys;
}

}  // namespace

QList<QWidget*> TabReachable(const QWidget& root) {
  QList<QWidget*> reachable;
  for (QWidget* control : root.findChildren<QWidget*>()) {
    if (TakesTab(*control)) reachable << control;
  }
  return reachable;
}

QWidget* FirstInReadingOrder(const QList<QWidget*>& controls) {
  const auto higher_or_left = [](const QWidget* a, const QWidget* b) {
    const QRect pa = PlaceInWindow(*a);
    const QRect pb = PlaceInWindow(*b);
    return std::pair(pa.top(), pa.left()) < std::pair(pb.top(), pb.left());
  };
  const auto first = std::min_element(controls.begin(), controls.end(), higher_or_left);
  return first == controls.end() ? nullptr : *first;
}

QList<QWidget*> TabChain(const QWidget& root, QWidget* first) {
  QList<QWidget*> chain;
  if (first == nullptr) return chain;
  chain << first;
  // A chain that never comes back is cut off after every widget of the window.
  const qsizetype most = first->window()->findChildren<QWidget*>().size() + 1;
  for (QWidget* next = first->nextInFocusChain(); next != first && chain.size() <= most;
       next = next->nextInFocusChain()) {
    if (root.isAncestorOf(next) && TakesTab(*next)) chain << next;
  }
  return chain;
}

QStringList ReadingOrderBreaks(const QList<QWidget*>& chain) {
  QStringList breaks;
  for (qsizetype i = 1; i < chain.size(); ++i) {
    const QRect before = PlaceInWindow(*chain[i - 1]);
    const QRect after = PlaceInWindow(*chain[i]);
    // A control reaching down past the middle of the one before stands on a line below it.
    const bool line_below = after.top() > before.center().y();
    const bool same_line = after.top() <= before.bottom() && before.top() <= after.bottom();
    // Tops 10 and 14 with heights of 21 put both on one line, so the second must lie further
    // right; with a top of 21 it is past the middle at 20 and may lie anywhere.
    if (!line_below && !(same_line && after.left() > before.left())) {
      breaks << NameOf(*chain[i - 1]) + " before " + NameOf(*chain[i]);
    }
  }
  return breaks;
}

QStringList KeyProblems(const QWidget& root) {
  QStringList problems;
  QHash<QKeySequence, QString> owners;
  const auto claim = [&](const QKeySequence& key, const QString& name) {
    if (owners.contains(key)) problems << owners[key] + " and " + name + " share " + key.toString();
    // The newest claimant takes the key over: three controls on one key give two messages, first
    // with second and second with third.
    owners.insert(key, name);
  };
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (QStringList keys = KeysOf(*button); keys.isEmpty()) {
      problems << NameOf(*button) + " has no key";
    } else {
      for (const QString& key : keys) claim(QKeySequence(key), NameOf(*button));
    }
  }
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(label->text());
    if (label->buddy() != nullptr && !mnemonic.isEmpty()) claim(mnemonic, NameOf(*label));
  }
  return problems;
}
