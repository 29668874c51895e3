/*
 * Paints the queue's small themed pieces and builds its plain layouts, and supplies the sheets the
 * queue controller asks through. The painted widgets keep a pointer to a member of KavroColors
 * instead of a colour and resolve it against the current theme on each paint. Changing a role
 * therefore needs only a repaint.
 */
#include "feature_queue/queue_pieces.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core_bridge/generated/api/tickets.h"
#include "design_system/icons.h"
#include "design_system/modal.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_queue/queue_controller.h"

namespace kavro {

RoleIcon::RoleIcon(QString name, qreal size, QColor KavroColors::*role, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), role_(role) {
  setFixedSize(sizeHint());
}

void RoleIcon::setRole(QColor KavroColors::*role) {
  role_ = role;
  update();
}

// Rounded up so that a fractional size is not cut: 18.5 gives a 19 by 19 widget. The constructor
// fixes the widget to this size.
QSize RoleIcon::sizeHint() const { return QSize(qCeil(size_), qCeil(size_)); }

void RoleIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintIconFor(this, p, QRectF(rect()), name_, KavroColors::of(this).*role_);
}

// The layout is installed on the box itself, so children added through box() are placed inside the
// padding. Qt layouts take whole pixels, so the spacing is rounded: 7.5 becomes 8.
RoleBox::RoleBox(QBoxLayout::Direction direction, QColor KavroColors::*fill, qreal radius, QMargins padding,
                 qreal spacing, QWidget* parent)
    : QWidget(parent), box_(new QBoxLayout(direction, this)), fill_(fill), radius_(radius) {
  box_->setContentsMargins(padding);
  box_->setSpacing(qRound(spacing));
}

void RoleBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius_, radius_);
  p.fillPath(path, withOpacity(KavroColors::of(this).*fill_, opacity_));
}

// The new layout belongs to the host, which must not have one yet: Qt keeps the first layout and
// refuses a second.
QHBoxLayout* rowOf(QWidget* host, qreal spacing, QMargins margins) {
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(margins);
  row->setSpacing(qRound(spacing));
  return row;
}

QVBoxLayout* columnOf(QWidget* host, qreal spacing, QMargins margins) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(margins);
  column->setSpacing(qRound(spacing));
  return column;
}

// The callbacks may run long after this returns, so they hold the owner through a QPointer, which
// turns null when the widget is destroyed instead of dangling. The details callback is left empty,
// and calling an empty std::function throws, so a controller built on these views must not run
// viewOnline.
QueueViews queueViewsOver(QWidget* owner) {
  const QPointer<QWidget> over(owner);
  return {.charge = [over](ChargeTarget target) { return showCharge(over, std::move(target)); },
          .details = nullptr,
          .confirm = [over](QString cancel, QString confirm, QString title, QString body) {
            return showKavroConfirm(over, std::move(cancel), std::move(confirm), std::move(title), std::move(body));
          }};
}

KavroTone ticketStatusTone(const TicketView& ticket) {
  // A word outside the set (a newer core's) reads as an open ticket.
  const std::optional<TicketStatus> status = ticket.statusWord();
  if (!status) return KavroTone::accent;
  switch (*status) {
    case TicketStatus::open:
      return KavroTone::accent;
    case TicketStatus::queued:
      return KavroTone::warning;
    case TicketStatus::ready:
      return KavroTone::success;
  }
  return KavroTone::accent;
}

}  // namespace kavro
