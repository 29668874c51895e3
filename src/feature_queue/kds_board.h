#pragma once
// The kitchen board: every kitchen ticket as a card coloured by how long it has waited, each line
// tappable to bump or unbump it, a bump-all per ticket, and banners for an offline device, a
// reconnecting link and bumps the server refused. Ages move on with a repaint every 20 s that calls
// no core. Only the rows of cards in view and one either side are built (a rush holds hundreds of
// tickets); every card's height is measured from its ticket, so the grid is placed whole without them.
// Cards and rows are kept by ticket and line while in view, so a reload keeps each line's sweep.

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/kds.h"
#include "design_system/banners.h"
#include "design_system/tokens/kavro_colors.h"
#include "feature_queue/queue_controller.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_style.h"

class QScrollArea;

namespace kavro {

class KavroButton;
class KavroTag;
class KeyedChildren;
class NoticeBanner;
class KavroRoleText;
class SweepCheck;

// Columns of the grid: one on a phone, else as many 260-wide cards 16 apart as fit, at least one.
int kdsColumns(qreal width, qreal inset, bool singleColumn);
KavroTone kdsTone(const KdsTicketView& ticket, qint64 ageMinutes);

// One line: its mark, the text struck through once bumped, combo, modifiers, note and badge; a tap that
// bumps plays the sweep.
class KdsLineRow : public PaintedControl {
  Q_OBJECT

 public:
  // `comboText`: the text of "combo.in_combo", its "{combo}" replaced by the line's combo.
  KdsLineRow(KdsLineView line, bool busy, QString comboText, std::function<void(const KdsLineView&)> onTap,
             QWidget* parent = nullptr);
  void setLine(KdsLineView line, bool busy);
  const KdsLineView& line() const { return line_; }
  bool isBusy() const { return busy_; }
  int sweeps() const { return sweeps_; }
  // The texts painted, in order: the quantity and name, combo, modifiers, note, then the badge.
  QStringList shownTexts() const;
  // The row's height at `width` for `line`, without a row; never below the least height.
  static int heightFor(const KdsLineView& line, const QString& comboText, int width);
  static constexpr int kLeastHeight = 48;
  // What a tap does: nothing while busy; the sweep first when it bumps.
  void handleTap();
  // Set by the card: the sweep that plays over the row.
  void setSweep(SweepCheck* sweep) { sweep_ = sweep; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  struct Piece {
    QString text;
    const KavroTextStyle* style;
    QColor KavroColors::*role;
    bool struck;
    QString lead = {};  // the quantity, in the large figures before the text
  };
  QList<Piece> pieces() const { return piecesOf(line_, comboText_); }
  static QList<Piece> piecesOf(const KdsLineView& line, const QString& comboText);
  static QString badgeOf(const KdsLineView& line);
  QString badgeText() const;
  static QSizeF leadSize(const Piece& piece);
  static qreal leadDrop(const Piece& piece, QSizeF lead);
  void announce();
  KdsLineView line_;
  bool busy_;
  int sweeps_ = 0;
  mutable int measuredWidth_ = -1;
  mutable int measuredHeight_ = 0;
  QString comboText_;
  std::function<void(const KdsLineView&)> onTap_;
  SweepCheck* sweep_ = nullptr;
};

class KdsTicketCard : public QWidget {
  Q_OBJECT

 public:
  KdsTicketCard(KdsTicketView ticket, qint64 ageMinutes, std::function<void(const KdsLineView&)> onToggleLine,
                std::function<void()> onBumpAll, QSet<QString> busyLineIds, bool bumpingAll, QWidget* parent = nullptr);
  void setData(KdsTicketView ticket, qint64 ageMinutes, QSet<QString> busyLineIds, bool bumpingAll);
  KavroTone tone() const { return tone_; }
  KdsLineRow* rowFor(const QString& lineId) const;
  // The card's height at `width` for `ticket`, without a card: what its layout gives it.
  static int heightFor(const KdsTicketView& ticket, const QString& comboText, int width);
  // The least height the card can take, without laying out its text.
  static int leastHeightFor(const KdsTicketView& ticket);
  // How often the card has laid itself out again (a reload that changed nothing leaves it).
  int builds() const { return builds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static int heightAround(const KdsTicketView& ticket, int lines);
  void rebuild();
  int builds_ = 0;
  void fitRows();
  static QSet<QString> ownBusy(const KdsTicketView& ticket, const QSet<QString>& busyLineIds);
  WidgetRef ref_;
  KdsTicketView ticket_;
  qint64 age_;
  std::function<void(const KdsLineView&)> onToggleLine_;
  std::function<void()> onBumpAll_;
  QSet<QString> busy_;
  bool bumpingAll_;
  KavroTone tone_ = KavroTone::accent;
  QWidget* header_ = nullptr;
  KavroRoleText* heading_ = nullptr;
  KavroRoleText* round_ = nullptr;
  QWidget* waiter_ = nullptr;
  QWidget* clockIcon_ = nullptr;
  KavroRoleText* ageText_ = nullptr;
  KeyedChildren* lines_ = nullptr;
  KavroTag* ready_ = nullptr;
  KavroButton* bumpAll_ = nullptr;
};

// The refused-bumps banner's second pill: it takes its own taps (the banner's tap retries).
class DiscardPill : public PaintedControl {
  Q_OBJECT

 public:
  explicit DiscardPill(std::function<void()> onTap, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  QString label() const { return pill_.label; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  BannerActionPill pill_;
};

class KdsBoardBody : public QWidget {
  Q_OBJECT

 public:
  explicit KdsBoardBody(QWidget* parent = nullptr);
  ~KdsBoardBody() override;

  // The card of a kitchen ticket in view (or a row either side of it), else null. A kitchen ticket's id is
  // the board's own, not an open ticket's `TicketId`.
  KdsTicketCard* cardFor(const QString& ticketId) const;
  int builtCards() const { return int(cards_.size()); }
  int columns() const { return columns_; }
  // Ticket ids row by row as placed, empty cells as "".
  QList<QStringList> gridRows() const { return grid_; }
  QList<NoticeBanner*> banners() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void confirmDiscard();
  // Rows placed for the canvas's width; cards made for the rows in view and dropped elsewhere.
  void place();
  KdsTicketCard* makeCard(const KdsTicketView& ticket, qint64 age);
  int cardHeight(const KdsTicketView& ticket, int width);
  std::optional<int> measuredHeight(const KdsTicketView& ticket, int width) const;
  // Measures a few of the tickets placed by an estimate on the next frame, then places again.
  void measureRest(int width);
  struct Measured {
    KdsTicketView ticket;
    QString combo;
    int width = -1;
    int height = 0;
  };

  WidgetRef ref_;
  QueueController acts_;
  Timer firstFrame_;
  Timer repaint_;
  Timer measuring_;
  QWidget* banners_ = nullptr;
  NoticeBanner* offline_ = nullptr;
  NoticeBanner* refused_ = nullptr;
  DiscardPill* discard_ = nullptr;
  QString retry_;
  QWidget* body_ = nullptr;
  QWidget* state_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* gridHost_ = nullptr;
  QMap<QString, QPointer<KdsTicketCard>> cards_;
  QList<QStringList> grid_;
  QList<KdsTicketView> tickets_;
  QSet<QString> busyLineIds_;
  QSet<QString> bumpingAllIds_;
  std::function<qint64(const KdsTicketView&)> ageOf_;
  QString comboText_;
  QMap<QString, Measured> heights_;
  int columns_ = 0;
  bool placing_ = false;
  // What the body shows: a load's spinner or failure, the all-clear, or the grid of tickets.
  enum class BodyShows { loading, failed, clear, grid };
  std::optional<BodyShows> stateKind_;  // none before the first rebuild
};

}  // namespace kavro
