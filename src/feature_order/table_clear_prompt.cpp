/*
 * Watches the floor state for a request to clear a table and puts each new one to the staff as a
 * sheet with two answers. The listener marks the request in a notifier shared by all listening
 * screens before it starts the task, and a listener that finds the mark set returns at once. The
 * task gets the question as a callback, which opens the sheet over the screen that raised it and
 * hands back yes, no or nothing. The sheet's texts are looked up before it is built.
 */
#include "feature_order/table_clear_prompt.h"

#include <QPointer>

#include "app_core/value_notifiers.h"
#include "core_bridge/uitext.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_order/cart_controller.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

// The request a prompt is open for in this container, so a second listening screen stays quiet.
NotifierProvider<SettableNotifier<std::optional<PendingTableClear>>> askingProvider;

// A label of " 12 " gives the asking text, a space and "12"; a missing or blank label takes the
// generic text, so the title never ends in a dangling space.
QString promptTitle(OrderNotifier& hub, const PendingTableClear& request) {
  const QString label = request.label.value_or(QString()).trimmed();
  if (label.isEmpty()) return hub.text(QStringLiteral("tables.clear_ask_generic"));
  return hub.text(QStringLiteral("tables.clear_ask")) + QLatin1Char(' ') + label;
}

// The prompt's content: a badge in the clearing tone, the title, the hint and the two answers.
QWidget* clearBody(const QString& title, const QString& hint, const QString& now, const QString& later) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("tables.clear_prompt"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  auto* badge =
      new KavroIconBadge(QStringLiteral("sparkles"), 40, 20, &KavroColors::dangerSoft, &KavroColors::danger);
  head->addWidget(badge);
  KavroTextStyle style = KavroType::h3();
  style.font.setWeight(QFont::Bold);
  auto* heading = new KavroClippedText(title, style);
  heading->setObjectName(QStringLiteral("tables.clear_title"));
  head->addWidget(heading, 1);
  column->addLayout(head);
  column->addWidget(new KavroRoleText(hint, KavroType::body(), &KavroColors::textSecondary, 4));
  auto* yes = new KavroButton(now, nullptr, KavroButtonVariant::primary);
  yes->setObjectName(QStringLiteral("tables.clear_now"));
  yes->setIcon(QStringLiteral("checkmark.circle"));
  // The button passes itself to close, and the value given there is what askToClearNow receives as
  // the sheet's answer.
  yes->setAction([yes] {
    KavroHaptics::selection();
    KavroSheet::close(yes, true);
  });
  auto* no = new KavroButton(later, nullptr, KavroButtonVariant::outline);
  no->setObjectName(QStringLiteral("tables.clear_later"));
  no->setIcon(QStringLiteral("clock"));
  no->setAction([no] {
    KavroHaptics::selection();
    KavroSheet::close(no, false);
  });
  column->addWidget(yes);
  column->addWidget(no);
  return body;
}

QCoro::Task<bool> askToClearNow(QWidget* context, OrderNotifier& hub, const PendingTableClear& request) {
  const QString title = promptTitle(hub, request);
  const QString hint = hub.text(QStringLiteral("tables.clear_ask_hint"));
  const QString now = hub.text(QStringLiteral("tables.clear_now"));
  const QString later = hub.text(QStringLiteral("tables.clear_later"));
  // The builder holds copies of the four texts, so it needs neither the hub nor the request when
  // it runs.
  SheetBuilder body = [title, hint, now, later] { return clearBody(title, hint, now, later); };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  const std::optional<bool> answer = co_await std::move(sheet);
  // A sheet closed without an answer counts as "later", so only the yes button yields true.
  co_return answer.value_or(false);
}

}  // namespace

void listenForTableClear(QWidget* context, WidgetRef& ref) {
  QPointer<QWidget> where(context);
  ref.listen(floorProvider, [where, &ref](const FloorState* previous, const FloorState& next) {
    // Other floor changes also arrive here with the same request still pending; comparing with the
    // previous state lets only a new one through. With no previous state, a pending request counts
    // as new.
    if (!next.pendingTableClear || (previous && previous->pendingTableClear == next.pendingTableClear))
      return;
    auto& asking = ref.notifier(askingProvider);
    if (asking.state()) return;  // the open prompt asks this one when it is answered
    asking.set(next.pendingTableClear);
    OrderNotifier& hub = ref.notifier(orderProvider);
    TableClearAsk ask = [where, &hub](PendingTableClear request) -> QCoro::Task<std::optional<bool>> {
      // The screen may be gone by the time the question is put. Returning nothing, not false,
      // keeps "nobody was asked" apart from "later".
      if (!where) co_return std::nullopt;
      co_return co_await askToClearNow(where, hub, request);
    };
    launch(askTableClears(hub, ref.notifier(floorProvider), asking, std::move(ask)), "table clear prompt");
  });
}

}  // namespace kavro
