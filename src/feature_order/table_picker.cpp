/*
 * Shows the tables of the floor plan as a scrolling list in a sheet and returns the one tapped.
 * The plan and texts are copied before the sheet opens, so the list stays as it was at that
 * moment. A row closes the sheet with its table's id and label, and the "no table" button closes
 * it with an empty pick. Callers must tell that empty pick, which is an answer, from an absent
 * result.
 */
#include "feature_order/table_picker.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_order/order_providers.h"
#include "state/widget_ref.h"

namespace kavro {

namespace {

struct PickerTexts {
  QString title;
  QString noTable;
};

QWidget* pickerBody(const FloorLayoutView& layout, const PickerTexts& texts, const TablePickerOptions& options) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("tables.picker"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  auto* title = new KavroClippedText(texts.title, KavroType::h3(), body);
  title->setColor(KavroColors::of(body).text);
  column->addWidget(title);

  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (const FloorTableStateView& table : layout.tables()) {
    auto* row = new KavroRow(table.label(), list);
    row->setObjectName(QStringLiteral("tables.pick.") + table.id());
    row->setCompact(true);
    row->setChevron(false);
    // With no current table id the comparison is false for each row, so no row gets the check
    // mark.
    const bool current = table.id() == options.currentTableId;
    if (current) row->setGlyph(KavroGlyph::check);
    // In a move the current table keeps its check mark but gets no action. Outside a move, tapping
    // it returns the same table again.
    if (!(current && options.forMove)) {
      row->setAction([row, pick = TablePick{table.id(), table.label()}] { KavroSheet::close(row, pick); });
    }
    rows->addWidget(row);
  }
  auto* card = new KavroCard(list, body);
  card->setFlush(true);
  // The scroll area alone takes the stretch, so a long plan scrolls while the title and the "no
  // table" button stay in view.
  auto* scroll = new QScrollArea(body);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(card);
  column->addWidget(scroll, 1);

  if (options.allowClear) {
    auto* none = new KavroButton(texts.noTable, nullptr, KavroButtonVariant::outline, KavroButtonSize::regular, body);
    none->setObjectName(QStringLiteral("tables.no_table"));
    none->setAction([none] { KavroSheet::close(none, TablePick{}); });
    column->addWidget(none);
  }
  return body;
}

}  // namespace

QCoro::Task<std::optional<TablePick>> showTablePickerSheet(QWidget* context, WidgetRef& ref,
                                                           TablePickerOptions options) {
  const OrderState state = ref.read(orderProvider);
  // Without a floor plan no sheet opens, and the caller gets the same empty result as for a
  // dismissed one.
  if (!state.floorLayout) co_return std::nullopt;
  OrderNotifier& hub = ref.notifier(orderProvider);
  const PickerTexts texts{hub.text(QStringLiteral("tables.pick")), hub.text(QStringLiteral("tables.no_table"))};
  const FloorLayoutView layout = *state.floorLayout;
  SheetBuilder body = [layout, texts, options] { return pickerBody(layout, texts, options); };
  QCoro::Task<std::optional<TablePick>> sheet =
      showKavroSheet<TablePick>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_return co_await std::move(sheet);
}

}  // namespace kavro
