#pragma once
// The queue tab's page: the bills waiting to be charged, the online orders and, when the branch routes
// kitchen tickets to the till, the kitchen board, chosen in the header with their counts. It starts
// the queue's loads when first shown, reloads on the ticket and delivery ticks and can be pulled.

#include <QHash>
#include <QWidget>

#include "feature_queue/bills_segment.h"
#include "feature_queue/incoming_state.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroPageScaffold;
template <class T>
class KavroSegmented;

// The segment shown: the chosen one, else the initial one; the bills when the kitchen is not offered.
QueueSegment shownSegment(std::optional<QueueSegment> chosen, QueueSegment initial, bool kitchenOffered);

class QueueScreen : public QWidget {
  Q_OBJECT

 public:
  QueueScreen(QueueSegment initialSegment, OpenBill onOpenBill, QWidget* parent = nullptr);
  ~QueueScreen() override;

  QueueSegment shown() const { return shown_; }
  QWidget* body() const { return body_; }
  KavroSegmented<QueueSegment>* segments() const { return segments_; }
  // The count a segment's button shows; empty for a button not shown.
  QString countShown(QueueSegment segment) const { return counts_.value(int(segment)); }
  // The pull's reread: everything, and the kitchen board when it is offered.
  QCoro::Task<> reread();

 private:
  void rebuild();

  WidgetRef ref_;
  QueueSegment initial_;
  OpenBill onOpenBill_;
  QueueSegment shown_ = QueueSegment::bills;
  bool kitchen_ = false;
  bool kitchenRead_ = false;  // the board's first read was started
  QHash<int, QString> counts_;
  KavroPageScaffold* page_ = nullptr;
  KavroSegmented<QueueSegment>* segments_ = nullptr;
  QWidget* chipsHolder_ = nullptr;  // the compact accepting chips, on a tablet's online segment
  QWidget* bodyHost_ = nullptr;
  QWidget* body_ = nullptr;
  std::optional<QueueSegment> built_;
};

}  // namespace kavro
