// The keyboard order of a window's controls as Tab walks it, checked
// against the order a reader takes them in, and the keys that press its
// buttons.
#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// The controls under `root` that Tab should reach: taking the focus by Tab, enabled and shown.
QList<QWidget*> TabReachable(const QWidget& root);
// The first of them a reader meets: the highest, and of those on its line the leftmost.
QWidget* FirstInReadingOrder(const QList<QWidget*>& controls);
// The controls under `root` that Tab reaches from `first` round to it again, in Tab's order,
// as Qt walks the focus chain.
QList<QWidget*> TabChain(const QWidget& root, QWidget* first);
// Each place where the chain goes back against reading order (top-left to bottom-right):
// "a before b" when b stands on a line above a, or on a's line to its left.
QStringList ReadingOrderBreaks(const QList<QWidget*>& chain);
// Each button or check box under `root` without a key of its own (its text's "&x" or its
// shortcut), and each key claimed twice, counting the mnemonics of labels that lead to an edit.
QStringList KeyProblems(const QWidget& root);
