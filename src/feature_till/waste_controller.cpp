/*
 * Holds the waste entry and turns it into a stock write. The setters and picks change the form and
 * then run the page's callback, while the search keeps its own results and error beside the form.
 * record() works on a copy of the entry and takes it through preview, clearance and write in that
 * order.
 */
#include "feature_till/waste_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"

namespace kavro::waste {

namespace {

const QString kRecordAct = QStringLiteral("inventory.waste.record");

// Takes its arguments by value: a coroutine keeps them in its frame, so they last until the
// approval ends, whatever becomes of the caller's lambda.
QCoro::Task<ApprovalView> approveWasteWith(std::shared_ptr<KavroBridge> core, QString pin, WasteInput input) {
  QCoro::Task<ApprovalView> approving = core->approveWaste(pin, input);
  co_return co_await std::move(approving);
}

}  // namespace

WasteController::WasteController(WidgetRef& ref, ManagerAsker askManager, std::function<void()> changed)
    : ref_(ref), askManager_(std::move(askManager)), changed_(std::move(changed)) {}

void WasteController::changed() {
  if (changed_) changed_();
}

void WasteController::refreshResults() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  // Both lists are emptied first, so only the current kind's list can hold results, and a refused
  // search leaves neither.
  itemResults_.clear();
  ingredientResults_.clear();
  searchError_.reset();
  const QString text = query_.value_or(QString());
  try {
    // mid() clamps: 20 matches are cut to 8, 3 stay 3.
    if (form_.kind == kMenuItem) itemResults_ = core->wasteItems(text).mid(0, kResults);
    else ingredientResults_ = core->wasteIngredients(text).mid(0, kResults);
  } catch (const KavroError& error) {
    searchError_ = UiText::fromError(error);
  }
}

void WasteController::setSearch(const QString& text) {
  // The query starts unset, which differs from an empty text, so the very first empty search still
  // reads the store.
  if (query_ == text) return;
  query_ = text;
  refreshResults();
  changed();
}

void WasteController::setKind(const QString& kind) {
  form_.kind = kind;
  // The pick, its sizes and its unit belong to the old kind; the reason, quantity and note stay.
  form_.targetId.reset();
  targetName_.reset();
  sizes_.clear();
  form_.size.reset();
  units_ = {kPieces};
  form_.unit = kPieces;
  error_.reset();
  // A new kind starts a new search: the page empties its field.
  query_ = QString();
  refreshResults();
  changed();
}

void WasteController::pickItem(const WasteItemView& item) {
  form_.targetId = item.id();
  targetName_ = item.name();
  sizes_ = item.sizes();
  // Preselects the first size: S, M, L gives S, and an item without sizes gives none.
  form_.size = sizes_.isEmpty() ? std::nullopt : std::optional<QString>(sizes_.first());
  units_ = {kPieces};
  form_.unit = kPieces;
  error_.reset();
  recorded_.reset();
  changed();
}

void WasteController::pickIngredient(const WasteIngredientView& ingredient) {
  form_.targetId = ingredient.id();
  targetName_ = ingredient.name();
  sizes_.clear();
  form_.size.reset();
  units_ = ingredient.units();
  form_.unit = ingredient.defaultUnit();
  error_.reset();
  recorded_.reset();
  changed();
}

void WasteController::pickSize(const QString& size) {
  form_.size = size;
  changed();
}

void WasteController::pickUnit(const QString& unit) {
  form_.unit = unit;
  changed();
}

void WasteController::setReason(const QString& code) {
  form_.reason = code;
  changed();
}

QCoro::Task<RecordOutcome> WasteController::record() {
  const std::optional<WasteInput> entry = input();
  if (busy_ || !entry || form_.reason.isEmpty()) co_return RecordOutcome::notSent;
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  busy_ = true;
  error_.reset();
  changed();
  // Preview, approval and write all use this copy, so edits made while the approval sheet is open
  // cannot change what was approved.
  const WasteInput sent = *entry;
  try {
    const WastePreviewView preview = core->previewWaste(sent);
    std::optional<QString> refusal;
    ApprovalAsker ask = askManager_(ManagerAct{.act = kRecordAct, .approve = [core, sent](QString pin) {
      return approveWasteWith(core, std::move(pin), sent);
    }});
    QCoro::Task<ActClearance> clearing =
        clearAct(preview.decision(), std::move(ask), [&refusal](const QString& detail) { refusal = detail; });
    const ActClearance clearance = co_await std::move(clearing);
    if (!clearance.ok) {
      // A closed approval sheet records nothing and says nothing; a refusal shows its reason.
      if (alive) {
        busy_ = false;
        if (refusal) error_ = UiText::fromText(*refusal);
        changed();
      }
      co_return RecordOutcome::notSent;
    }
    const std::optional<ApprovalView> approval = clearance.approval;
    QCoro::Task<WasteRecordedView> recording = core->recordWaste(sent, approval);
    const WasteRecordedView recorded = co_await std::move(recording);
    // The write is done even if the page has gone, so the outcome is still recorded, but no member
    // may be touched.
    if (!alive) co_return RecordOutcome::recorded;
    busy_ = false;
    recorded_ = trKey(*core, QStringLiteral("waste.recorded")) + QStringLiteral(" \u00b7 ") + recorded.summary();
    // The quantity and note stay here because the page clears them through its fields.
    form_.targetId.reset();
    targetName_.reset();
    sizes_.clear();
    form_.size.reset();
    form_.reason.clear();
    changed();
    co_return RecordOutcome::recorded;
  } catch (const KavroError& error) {
    if (alive) {
      busy_ = false;
      error_ = refusalText(error);
      changed();
    }
  }
  // Reached only from the catch, so a refused preview counts as failed too.
  co_return RecordOutcome::failed;
}

}  // namespace kavro::waste
