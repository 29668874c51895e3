#pragma once
// The floor's two guest lists in sheets: the day's arrivals and the waitlist. Each follows the hub
// while open and answers the row tapped.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "state/widget_ref.h"

class QVBoxLayout;

namespace kavro {

class KavroBridge;
struct FloorState;

namespace floor {

// A sheet's content made again from the floor's state on every change, while the sheet is open.
class FloorSheetBody : public QWidget {
 public:
  explicit FloorSheetBody(std::function<QWidget*(const FloorState&)> make);

 private:
  void rebuild();

  std::function<QWidget*(const FloorState&)> make_;
  QVBoxLayout* column_;
  QPointer<QWidget> content_;
  WidgetRef ref_{this, [this] { rebuild(); }};
};

// The arrivals ("floor.arrival." + booking id); a row's no-show ("floor.arrival_no_show." + id) goes to
// `noShow` and leaves the sheet open. None when dismissed.
QCoro::Task<std::optional<BookingView>> showArrivalsSheet(QWidget* context, std::shared_ptr<KavroBridge> core,
                                                          std::optional<QString> subtitle,
                                                          std::function<void(QString bookingId)> noShow);
// The waitlist ("floor.waiting." + entry id); an entry's cancel ("floor.waiting_cancel." + id) goes to
// `cancel`. None when dismissed.
QCoro::Task<std::optional<TransferQueueView>> showWaitlistSheet(QWidget* context, std::shared_ptr<KavroBridge> core,
                                                                std::function<void(QString entryId)> cancel);

}  // namespace floor

}  // namespace kavro
