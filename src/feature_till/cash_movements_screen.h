#pragma once
// Cash in and out: the form (direction, amount, reason, the expense advance's person for a pay-out
// while the core's switch is on, the error, the record button; a pay-out confirmed first), this
// shift's movements (`CashLedger`: header with the count and, while figures are visible, the net;
// the error only when nothing is listed; a skeleton; the empty state; the rows), and the page that
// holds both.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "feature_till/till_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class ErrorState;
class KavroButton;
class KavroPageScaffold;
class KavroCard;
class KavroField;
class KavroRow;
class KavroSectionHeader;
class KavroTextController;
class KeyedChildren;
class NoticeBanner;
class KavroRoleText;

struct CashLedgerOptions {
  std::optional<QString> titleKey = std::nullopt;  // none: "till.this_shift"
  std::optional<int> limit = std::nullopt;      // none: every movement
  std::function<void()> onSeeAll = nullptr;     // none: no see-all
};

class CashLedger : public QWidget {
 public:
  explicit CashLedger(CashLedgerOptions options = {}, QWidget* parent = nullptr);
  KavroSectionHeader* header() const { return header_; }
  // The header's end: the count, and the net while figures are visible.
  QString summaryText() const;
  KavroButton* seeAll() const { return seeAll_; }
  int rowCount() const;
  QWidget* shownState() const;  // the error, the skeleton, the empty state or the rows

 private:
  void rebuild();
  WidgetRef ref_;
  CashLedgerOptions options_;
  KavroSectionHeader* header_;
  QWidget* trailing_;
  KavroRoleText* count_;
  KavroRoleText* net_;
  KavroButton* seeAll_;
  KavroCard* card_;
  QWidget* rows_;
  QPointer<ErrorState> error_;
  QWidget* skeleton_;
  QWidget* empty_;
};

// The expense advance's person: "cash.expense_advance_none" first in the people sheet; a dismissed
// sheet clears the choice.
class AdvanceToPicker : public QWidget {
 public:
  explicit AdvanceToPicker(QWidget* parent = nullptr);
  KavroRow* row() const { return row_; }
  void pick();

 private:
  void rebuild();
  WidgetRef ref_;
  KavroRow* row_;
};

class CashInOutPanel : public QWidget {
 public:
  explicit CashInOutPanel(QWidget* parent = nullptr);
  KavroField* noteField() const { return noteField_; }
  KavroButton* recordButton() const { return record_; }
  NoticeBanner* errorBanner() const { return error_; }
  AdvanceToPicker* advance() const { return advance_; }
  QWidget* amountField() const;
  QWidget* direction() const { return direction_; }
  void record();

 private:
  void rebuild();
  WidgetRef ref_;
  TillController acts_;
  KavroTextController* note_;
  QWidget* direction_;
  KeyedChildren* amount_;
  KavroField* noteField_;
  KavroRoleText* noteHint_;
  AdvanceToPicker* advance_;
  NoticeBanner* error_;
  KavroButton* record_;
  qint64 shownAmount_ = -1;
};

class CashMovementsScreen : public QWidget {
 public:
  explicit CashMovementsScreen(QWidget* parent = nullptr);
  CashInOutPanel* panel() const { return panel_; }

 private:
  void retitle();

  WidgetRef ref_;
  CashInOutPanel* panel_ = nullptr;
  KavroPageScaffold* page_ = nullptr;
};

}  // namespace kavro
