#pragma once
// The kitchen display as the store holds it: kitchen tickets with their lines, made from the rounds a
// table bill fires and from the online orders the branch accepts, bumped and un-bumped line by line. A
// ticket turns "ready" once every line is bumped and leaves the board kReadyShownMinutes later. Each
// bump is an outbox item ("bump_kitchen", "unbump_kitchen") that waits there while the service cannot
// be reached. Tickets announce "kitchen". An area over the store.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/kds.h"

namespace simcore {

class Site;
class Store;

// A kitchen station and the printer it names.
struct Station {
  QString id;
  QString name;
  std::optional<QString> printerHost;
  std::optional<QString> printerLabel;
  std::optional<quint16> printerPort;
};

class KitchenArea {
 public:
  static constexpr int kReadyShownMinutes = 10;

  explicit KitchenArea(Site& site);

  // Tickets still on the board, oldest first; those of one station when `stationId` is given.
  QList<kavro::KdsTicketView> tickets(const std::optional<QString>& stationId) const;
  QList<kavro::KdsStationView> stations() const;

  void bump(const QString& lineId);
  void unbump(const QString& lineId);

  struct NewLine {
    QString name;
    qint32 qty = 1;
    std::optional<QString> variant;
    QList<QString> modifiers;
    std::optional<QString> note;
    std::optional<QString> comboId;
    std::optional<QString> comboName;
  };
  // A new ticket for the kitchen at the default station; its id.
  struct NewTicket {
    qint32 number = 0;
    std::optional<QString> ref;
    QString source;  // "open_ticket", "online"
    std::optional<QString> ticketId;
    std::optional<QString> onlineOrderId;
    std::optional<QString> tableLabel;
    QList<NewLine> lines;
  };
  QString add(const NewTicket& ticket);
  // Takes an online order's ticket off the board (the order was cancelled).
  void dropOnlineOrder(const QString& onlineOrderId);

  // Where an item's chit prints: its station, else the branch's default one, else none.
  static std::optional<Station> stationFor(Store& store, const QString& itemId);

 private:
  void setBumped(const QString& lineId, bool bumped);

  Site& site_;
  Store& store_;
};

}  // namespace simcore
