/*
 * Shows the arrivals and the waitlist as sheets that each answer with the row tapped. Both
 * functions create an empty result slot, open a FloorSheetBody with a maker function, and return
 * the slot once the sheet has ended. The body calls the maker with the current floor state and
 * replaces its whole content on every change. Tapping a row stores its item and closes the sheet,
 * while the button at the row's end calls back to the page and leaves the sheet open.
 */
#include "feature_floor/floor_guest_sheets.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_type.h"
#include "records/floor_words.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "state/wiring.h"

namespace kavro::floor {

namespace {

const QString kDot = QStringLiteral(" · ");

// A sheet's list: the empty text, or a flush card of one row per item with hairlines between them.
template <class T, class MakeRow>
QWidget* rowsOrEmpty(const QList<T>& items, const QString& emptyText, MakeRow makeRow) {
  if (items.isEmpty()) return new KavroRoleText(emptyText, KavroType::body(), &KavroColors::textSecondary, 3);
  auto* card = new KavroCard;
  card->setFlush(true);
  for (qsizetype i = 0; i < items.size(); ++i) {
    // Placed before every row but the first, so three rows get two hairlines and none at the
    // edges.
    if (i > 0) card->addChild(new KavroHairline);
    card->addChild(makeRow(items[i]));
  }
  return card;
}

// The body of the page's simple sheets: a title, a subtitle and the content at full width.
QWidget* stateSheet(const QString& title, const std::optional<QString>& subtitle, QWidget* content) {
  // Made without a parent: the caller has to place the returned widget, which then owns everything
  // inside it.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the inner widget follow the viewport's width; with the horizontal bar off, anything wider
  // could not be reached by a scroll bar.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaves the sheet's own background visible behind the content.
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new KavroClippedText(title, KavroType::h2()));
  // An empty subtitle is treated like none, so it adds no blank line or extra spacing.
  if (subtitle && !subtitle->isEmpty())
    column->addWidget(new KavroRoleText(*subtitle, KavroType::body(), &KavroColors::textSecondary, 3));
  column->addWidget(content);
  // Takes up spare height, which keeps a short list at the top.
  column->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

}  // namespace

FloorSheetBody::FloorSheetBody(std::function<QWidget*(const FloorState&)> make) : make_(std::move(make)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// The content is remade as a whole, so anything the old widgets held, such as the scroll position,
// is not carried over.
void FloorSheetBody::rebuild() {
  const FloorState state = ref_.watch(floorProvider);
  if (content_) {
    // Deletion waits for the event loop, so without hiding, the old content would still show
    // beside the new for a moment.
    content_->hide();
    content_->deleteLater();  // a row's own tap may have led here
  }
  // The maker returns a widget without a parent; adding it to the layout hands it to this body.
  content_ = make_(state);
  column_->addWidget(content_);
}

QCoro::Task<std::optional<BookingView>> showArrivalsSheet(QWidget* context, std::shared_ptr<KavroBridge> core,
                                                          std::optional<QString> subtitle,
                                                          std::function<void(QString bookingId)> noShow) {
  // Shared with the row actions, which may be remade many times while the sheet is open; all of
  // them write to this one slot.
  auto picked = std::make_shared<std::optional<BookingView>>();
  SheetBuilder body = [core, noShow, picked, subtitle]() -> QWidget* {
    return new FloorSheetBody([=](const FloorState& state) -> QWidget* {
      // Captures by reference are fine here and in the row maker, as both run within this call.
      // The actions stored in widgets outlive it and so capture by value.
      const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
      QWidget* content = rowsOrEmpty(state.arrivals, text("tables.arrivals_empty"), [&](const BookingView& booking) {
        auto* row = new KavroRow(booking.guestName());
        row->setObjectName(QStringLiteral("floor.arrival.") + booking.id());
        row->setGlyph(KavroGlyph::calendar);
        QStringList parts{floor::guestsText(*core, booking.partySize()),
                          core->formatTime(booking.time(), TimeStyle::time)};
        // A booking with several tables shows just the first: labels "4" and "5" end the subtitle
        // in " · 4".
        if (!booking.tableLabels().isEmpty()) parts << booking.tableLabels().first();
        row->setSubtitle(parts.join(kDot));
        // Reports the id and leaves the slot alone, so a no-show is never taken for a pick. The
        // row goes when the hub's arrivals no longer hold the booking.
        auto* noShowButton = new KavroButton(
            text("tables.no_show"), [noShow, id = booking.id()] { noShow(id); }, KavroButtonVariant::ghost,
            KavroButtonSize::compact);
        noShowButton->setObjectName(QStringLiteral("floor.arrival_no_show.") + booking.id());
        row->setTrailing(noShowButton);
        // Holds its own copy of the booking, so the pick does not depend on the state the row was
        // built from.
        row->setAction([row, picked, booking] {
          *picked = booking;
          KavroSheet::close(row);
        });
        return row;
      });
      return stateSheet(text("tables.arrivals"), subtitle, content);
    });
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug});
  co_await std::move(sheet);
  // Still empty when the sheet was dismissed without a row being tapped.
  co_return *picked;
}

QCoro::Task<std::optional<TransferQueueView>> showWaitlistSheet(QWidget* context, std::shared_ptr<KavroBridge> core,
                                                                std::function<void(QString entryId)> cancel) {
  auto picked = std::make_shared<std::optional<TransferQueueView>>();
  SheetBuilder body = [core, cancel, picked]() -> QWidget* {
    return new FloorSheetBody([=](const FloorState& state) -> QWidget* {
      const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
      QWidget* content =
          rowsOrEmpty(state.transferQueue, text("tables.empty_waitlist"), [&](const TransferQueueView& entry) {
            // Without a guest name the row falls back to the entry's fromLabel, and to an empty
            // title when that is missing too.
            auto* row = new KavroRow(entry.guestName().value_or(entry.fromLabel().value_or(QString())));
            row->setObjectName(QStringLiteral("floor.waiting.") + entry.id());
            row->setGlyph(KavroGlyph::clock);
            // A wished table wins over a wished section. With table "7" the subtitle is "7"; with
            // just section "Terrace" it is the wish_any text followed by "Terrace"; with neither
            // the row has no subtitle.
            if (entry.wishTableLabel())
              row->setSubtitle(*entry.wishTableLabel());
            else if (entry.wishSectionName())
              row->setSubtitle(text("tables.wish_any") + QLatin1Char(' ') + *entry.wishSectionName());
            auto* cancelTile =
                new KavroGlyphTile(KavroGlyph::close, [cancel, id = entry.id()] { cancel(id); }, KavroButtonSize::compact);
            cancelTile->setObjectName(QStringLiteral("floor.waiting_cancel.") + entry.id());
            cancelTile->setTooltip(text("tables.cancel_wish"));
            row->setTrailing(cancelTile);
            // Stores the entry before closing, as the function below returns the slot as soon as
            // the sheet has ended.
            row->setAction([row, picked, entry] {
              *picked = entry;
              KavroSheet::close(row);
            });
            return row;
          });
      return stateSheet(text("tables.waitlist"), std::nullopt, content);
    });
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug});
  co_await std::move(sheet);
  co_return *picked;
}

}  // namespace kavro::floor
