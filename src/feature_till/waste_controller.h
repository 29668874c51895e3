#pragma once
// The waste page's entry and its one act, apart from its widgets: the pick, the quantity, the reason
// and the note; recording asks the core's decision first and, when a manager must approve, the
// manager through the asker the page hands in, then writes. Leaving the page drops the entry.

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/waste.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/manager_asks.h"
#include "records/waste_rules.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

namespace waste {

// How a record ended: the core took it, nothing was sent (a closed sheet, a refusal by the decision),
// or the core refused the write.
enum class RecordOutcome { recorded, notSent, failed };

class WasteController {
 public:
  // The results a search shows.
  static constexpr qsizetype kResults = 8;

  // `ref` reaches the core and outlives the controller; `changed` runs after every change of the state.
  WasteController(WidgetRef& ref, ManagerAsker askManager, std::function<void()> changed);

  const WasteForm& form() const { return form_; }
  const std::optional<QString>& targetName() const { return targetName_; }
  const QStringList& sizes() const { return sizes_; }
  const QStringList& units() const { return units_; }
  bool busy() const { return busy_; }
  const std::optional<UiText>& error() const { return error_; }
  const std::optional<QString>& recorded() const { return recorded_; }
  // The entry to preview and record: a pick and a quantity that parses, else none.
  std::optional<WasteInput> input() const { return buildInput(form_); }
  // What the search found among the picked kind (the first few); a search the core refused leaves
  // none and its error.
  const QList<WasteItemView>& itemResults() const { return itemResults_; }
  const QList<WasteIngredientView>& ingredientResults() const { return ingredientResults_; }
  const std::optional<UiText>& searchError() const { return searchError_; }

  // The search as typed: the store is read once for each new text, not on every change of the page. A
  // new kind (`setKind`) starts again from an empty search.
  void setSearch(const QString& text);
  // Reads the results of the current search again, for the page that is about to show them (its first
  // showing, a language change that renames them); runs no `changed`.
  void refreshResults();
  void setKind(const QString& kind);
  void pickItem(const WasteItemView& item);
  void pickIngredient(const WasteIngredientView& ingredient);
  void pickSize(const QString& size);
  void pickUnit(const QString& unit);
  void setReason(const QString& code);
  void setQuantityText(const QString& text) { form_.quantityText = text; }
  void setNote(const QString& note) { form_.note = note; }

  // Records the entry; once the core took it the pick and the reason are cleared (the page clears its
  // fields). Nothing is sent while busy or without an entry and a reason.
  QCoro::Task<RecordOutcome> record();

 private:
  void changed();

  WidgetRef& ref_;
  ManagerAsker askManager_;
  std::function<void()> changed_;
  WasteForm form_;
  std::optional<QString> targetName_;
  QStringList sizes_;
  QStringList units_{kPieces};
  bool busy_ = false;
  std::optional<UiText> error_;
  std::optional<QString> recorded_;
  std::optional<QString> query_;
  QList<WasteItemView> itemResults_;
  QList<WasteIngredientView> ingredientResults_;
  std::optional<UiText> searchError_;
  AliveGuard alive_;
};

}  // namespace waste

}  // namespace kavro
