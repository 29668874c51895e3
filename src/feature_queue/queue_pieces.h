#pragma once
// Small views the queue's sheets and panes share: an icon by name and a filled box whose colours are
// roles of the theme in force (read when painted, so a theme switch needs no rebuild), a row and a
// column with the spacing and margins given, and the queue controller's sheets over a widget.

#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include "design_system/status_value.h"
#include "design_system/tokens/kavro_colors.h"

namespace kavro {

struct QueueViews;
class TicketView;

// The tone of a ticket's status word alone (the bills list adds the unsent mark over it).
KavroTone ticketStatusTone(const TicketView& ticket);

class RoleIcon : public QWidget {
 public:
  RoleIcon(QString name, qreal size, QColor KavroColors::*role, QWidget* parent = nullptr);
  void setRole(QColor KavroColors::*role);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  qreal size_;
  QColor KavroColors::*role_;
};

// A rounded box filled with a role (at an opacity), holding a row or a column.
class RoleBox : public QWidget {
 public:
  RoleBox(QBoxLayout::Direction direction, QColor KavroColors::*fill, qreal radius, QMargins padding,
          qreal spacing, QWidget* parent = nullptr);
  QBoxLayout* box() const { return box_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QBoxLayout* box_;
  QColor KavroColors::*fill_;
  qreal opacity_ = 1;
  qreal radius_;
};

QHBoxLayout* rowOf(QWidget* host, qreal spacing, QMargins margins = {});
QVBoxLayout* columnOf(QWidget* host, qreal spacing, QMargins margins = {});

// The charge sheet and the question over `owner`; no details sheet.
QueueViews queueViewsOver(QWidget* owner);

}  // namespace kavro
