#pragma once
// The two sheets that end an online order from its pane: decline a new order (a reason is required,
// its stock always goes back) and cancel an accepted one (an optional reason, a choice to put the
// stock back). Each hands the work to the queue's state and closes only when that reports success.

#include <QCoro/QCoroTask>

#include <QWidget>

#include "core_bridge/generated/api/delivery.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroTextController;
class NoticeBanner;
class KavroRoleText;

class DeclineSheet : public QWidget {
  Q_OBJECT

 public:
  explicit DeclineSheet(DeliveryOrderView order, QWidget* parent = nullptr);
  KavroTextController* reason() const { return reason_; }
  KavroButton* button() const { return button_; }
  // Declines with the trimmed reason; nothing for a blank one.
  void confirm();

 private:
  void rebuild();
  WidgetRef ref_;
  DeliveryOrderView order_;
  KavroTextController* reason_;
  NoticeBanner* notice_ = nullptr;
  KavroButton* button_ = nullptr;
  bool built_ = false;
};

class CancelSheet : public QWidget {
  Q_OBJECT

 public:
  explicit CancelSheet(DeliveryOrderView order, QWidget* parent = nullptr);
  KavroTextController* reason() const { return reason_; }
  KavroButton* button() const { return button_; }
  bool restore() const { return restore_; }
  void setRestore(bool restore);
  // Cancels with the trimmed reason (none when blank) and the restore choice.
  void confirm();

 private:
  void rebuild();
  WidgetRef ref_;
  DeliveryOrderView order_;
  KavroTextController* reason_;
  bool restore_ = true;
  NoticeBanner* notice_ = nullptr;
  KavroButton* button_ = nullptr;
  QWidget* restoreChoice_ = nullptr;
  bool built_ = false;
};

// Opened from `context` in a sheet that hugs its content, at most 540 wide.
QCoro::Task<> showDeclineSheet(QWidget* context, DeliveryOrderView order);
QCoro::Task<> showCancelSheet(QWidget* context, DeliveryOrderView order);

}  // namespace kavro
