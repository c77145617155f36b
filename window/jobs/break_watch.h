// The user's break during a write. The write holds the window's thread;
// between blocks the watch lets Qt deliver what is pending, drops every user
// input except presses on the break control, and counts those.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

class BreakWatch : public QObject {
  Q_OBJECT

 public:
  // The control that holds the focus during the write, so that a key press
  // anywhere in the window reaches it.
  void Begin(QWidget* break_control);

  // One press made other than on the control, taken with the next ones.
  void AddPress() { ++presses_; }

  // Delivers pending events at most every few milliseconds, so a large copy
  // is not slowed down; returns the presses counted since the last call.
  int TakePresses();
  // Whether the next TakePresses will deliver events: what the window shows
  // needs changing no more often than that.
  bool DeliveryDue() const;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool IsPressOnBreakControl(QObject* receiver, const QEvent* event) const;
  bool IsMouseOffBreakControl(QObject* receiver, const QEvent* event) const;
  static bool IsForModalWindow(QObject* receiver);

  QPointer<QWidget> break_control_;
  // When events were last delivered, in milliseconds of the coarse
  // monotonic clock: a write asks at every block, and the fine clock costs
  // several times more than that question is worth.
  std::optional<std::int64_t> delivered_at_;
  int presses_ = 0;
};
