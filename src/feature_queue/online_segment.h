#pragma once
// The queue's online orders: a table of the active delivery and pickup orders, new ones first, each
// with the one action that moves it on (accept, the next step, or charge). On a wide screen a pane
// beside the table shows the selected order with its footer: the notice, the preparation time, the
// primary action and decline or cancel. The accepting chips switch each channel's acceptance.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "feature_queue/queue_controller.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

namespace kavro {

class DeliveryDetailsSheet;
class KavroButton;
class KeyedChildren;
class NoticeBanner;
template <class T>
class KavroDataTable;

// The orders in the table's order: received ones first, then oldest first.
QList<DeliveryOrderView> onlineRows(const QList<DeliveryOrderView>& orders);
// Split beside a pane when not a phone and the segment's width less both gutters is at least 900.
bool onlineSplits(bool phone, qreal segmentWidth);

// A painted pill: a dot in the mode's tone, the channel and its mode; a tap cycles the mode.
class AcceptingChip : public PaintedControl {
  Q_OBJECT

 public:
  // `text`: the channel's name and its mode's, as shown.
  AcceptingChip(QString kind, QString text, QString mode, QWidget* parent = nullptr);
  const QString& kind() const { return kind_; }
  const QString& mode() const { return mode_; }
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  void tapped();
  QString kind_;
  QString mode_;
  QString text_;
  WidgetRef ref_;
};

class AcceptingRow : public QWidget {
  Q_OBJECT

 public:
  explicit AcceptingRow(bool compact, QWidget* parent = nullptr);
  QList<AcceptingChip*> chips() const;

 private:
  void rebuild();
  WidgetRef ref_;
  bool compact_;
};

// A warning inset with the message (two lines at most) and a close glyph that dismisses it.
class CardNotice : public QWidget {
  Q_OBJECT

 public:
  CardNotice(const QString& message, std::function<void()> onDismiss, QWidget* parent = nullptr);
};

class OnlinePaneFooter : public QWidget {
  Q_OBJECT

 public:
  OnlinePaneFooter(DeliveryOrderView order, std::function<void(std::optional<qint64>)> onPrimary,
                   std::function<void()> onDecline, std::function<void()> onCancel, QWidget* parent = nullptr);
  void setOrder(DeliveryOrderView order);
  std::optional<qint64> readyIn() const { return readyIn_; }

 private:
  void rebuild();
  WidgetRef ref_;
  DeliveryOrderView order_;
  std::function<void(std::optional<qint64>)> onPrimary_;
  std::function<void()> onDecline_;
  std::function<void()> onCancel_;
  std::optional<qint64> readyIn_;  // none: the first choice
  QWidget* body_ = nullptr;
};

class OnlineSegment : public QWidget {
  Q_OBJECT

 public:
  explicit OnlineSegment(QWidget* parent = nullptr);
  ~OnlineSegment() override;

  KavroDataTable<DeliveryOrderView>* table() const { return table_; }
  bool isSplit() const { return split_; }
  QWidget* pane() const;
  std::optional<QString> selectedId() const { return selectedId_; }

  // The row's action: accept with `readyIn` (the first choice when none), the next step, or charge.
  void primary(const DeliveryOrderView& order, std::optional<qint64> readyIn);
  void tapRow(const DeliveryOrderView& order);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void bringShownOrder(const QList<DeliveryOrderView>& rows, const QString& orderId);
  QWidget* primaryFor(QWidget* parent, const DeliveryOrderView& order);
  QCoro::Task<> charge(DeliveryOrderView order);
  QCoro::Task<> view(DeliveryOrderView order);
  QueueViews views();

  WidgetRef ref_;
  QueueController acts_;
  std::optional<QString> selectedId_;
  std::optional<QString> shownId_;  // the order in the pane
  std::optional<QString> bringing_;  // the order an alert asked for, while it is brought
  bool split_ = false;
  QWidget* column_ = nullptr;
  NoticeBanner* staleNotice_ = nullptr;
  NoticeBanner* errorNotice_ = nullptr;
  KavroDataTable<DeliveryOrderView>* table_ = nullptr;
  AcceptingRow* accepting_ = nullptr;
  KeyedChildren* pane_ = nullptr;
};

}  // namespace kavro
