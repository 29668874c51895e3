#pragma once
// Recording waste: a menu item in one of its sizes or an ingredient, a quantity in a unit, a reason
// and a note. The core's preview shows what the write-off takes from stock and what it is worth; the
// entry and the record are the page's controller's (`waste_controller.h`).

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/waste.h"
#include "core_bridge/uitext.h"
#include "feature_till/waste_controller.h"
#include "records/waste_rules.h"
#include "state/widget_ref.h"

class QStackedLayout;

namespace kavro {

class KavroBridge;

class KavroButton;
class KavroCard;
class KavroField;
class KavroTextController;
class NoticeBanner;

class WasteScreen : public QWidget {
 public:
  explicit WasteScreen(QWidget* parent = nullptr);

  // The entry to preview and record: a pick and a quantity that parses, else none.
  std::optional<WasteInput> input() const;
  void setKind(const QString& kind);
  void pickItem(const WasteItemView& item);
  void pickIngredient(const WasteIngredientView& ingredient);
  void setReason(const QString& code);
  QCoro::Task<> record();

  const waste::WasteForm& form() const { return acts_.form(); }
  const QStringList& units() const { return acts_.units(); }
  bool busy() const { return acts_.busy(); }
  const std::optional<UiText>& error() const { return acts_.error(); }
  const std::optional<QString>& recorded() const { return acts_.recorded(); }
  KavroTextController* searchText() const { return search_; }
  KavroTextController* quantityText() const { return quantity_; }
  KavroTextController* noteText() const { return note_; }
  KavroButton* recordButton() const { return record_; }
  // The preview card, shown only with a preview; the search failure page, shown in place of all.
  QWidget* previewCard() const { return preview_; }
  QWidget* failurePage() const { return failed_; }

 private:
  void rebuild();
  // The page's own texts in the language now chosen.
  void retext(KavroBridge& core);
  QWidget* makeFailurePage();
  WidgetRef ref_;
  qint64 textsIn_ = 0;  // the language generation the page's texts were read in
  waste::WasteController acts_;
  KavroTextController* search_;
  KavroTextController* quantity_;
  KavroTextController* note_;
  QStackedLayout* stack_ = nullptr;
  QWidget* page_ = nullptr;
  QWidget* failed_ = nullptr;
  NoticeBanner* failure_ = nullptr;
  NoticeBanner* success_ = nullptr;
  QWidget* kind_ = nullptr;
  KavroField* searchField_ = nullptr;
  QWidget* results_ = nullptr;
  QWidget* sizesBox_ = nullptr;
  KavroField* quantityField_ = nullptr;
  QWidget* unitsBox_ = nullptr;
  QWidget* reasonsBox_ = nullptr;
  KavroField* noteField_ = nullptr;
  QWidget* preview_ = nullptr;
  NoticeBanner* errorBanner_ = nullptr;
  KavroButton* record_ = nullptr;
};

}  // namespace kavro
