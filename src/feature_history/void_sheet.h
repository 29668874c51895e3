#pragma once
// The void sheet: one of the fixed reasons and a note, fixed texts on what a void does and that the
// stock goes back, and confirm. The form lives in a holder that goes with the sheet, so every
// opening starts empty, and an answer arriving after the sheet closed changes nothing.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"
#include "feature_history/act_sheet_parts.h"
#include "state/copy_with.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroChip;
class KavroField;
class KavroHeaderAction;
class KavroSectionHeader;
class KavroTextController;

struct VoidFormState {
  std::optional<QString> reason;
  bool busy = false;
  std::optional<UiText> error;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  VoidFormState with(const Change& change) const;
  friend bool operator==(const VoidFormState&, const VoidFormState&) = default;
};

class VoidFormNotifier : public Notifier<VoidFormState> {
 public:
  VoidFormState build(Ref&) override { return VoidFormState{}; }
  void selectReason(const QString& code);
  // True when the sale was voided. `ask` gets the decision's detail when a manager must approve.
  QCoro::Task<bool> confirm(ApprovalAsker ask, QString note, OrderId orderId);
};
extern NotifierProvider<VoidFormNotifier> voidFormProvider;

class VoidSheet : public ActSheetFrame {
 public:
  VoidSheet(OrderSummaryView sale, ManagerAsker ask, QWidget* parent = nullptr);
  QCoro::Task<> confirm();

 private:
  void rebuild();

  OrderSummaryView sale_;
  ManagerAsker ask_;
  WidgetRef ref_;
  KavroHeaderAction* close_;
  MutedText* teach_;
  KavroSectionHeader* reasonHeader_;
  QList<KavroChip*> reasonChips_;
  KavroTextController* note_;
  KavroField* noteField_;
  MutedText* stock_;
  KavroButton* cancel_;
  KavroButton* confirm_;
};

// Opens the sheet from `context`; true after the sale was voided.
QCoro::Task<bool> showVoidSheet(QWidget* context, OrderSummaryView sale, ManagerAsker ask);

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_history/void_sheet_change.h"
