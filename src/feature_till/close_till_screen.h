#pragma once
// The page on which a teller ends the shift: what the drawer should hold (hidden behind an unlock in
// a blind close), the counted cash with the core's verdict on the difference and the reason for it,
// a check or count for each non-cash method, and the close: the held-orders warning, the last-till
// question, the close call, the closed till's report, then back to the till tab with the shell
// refreshed (also when the page went during the call). On a tablet wide enough the expected block and
// the count stand in two columns that scroll on their own.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core_bridge/generated/api/till_review.h"
#include "state/widget_ref.h"

class QScrollArea;

namespace kavro {

enum class KavroLayout;
class ErrorState;
class KavroAmountField;
class KavroButton;
class KavroCard;
class KavroClippedText;
class KavroField;
class KavroHairline;
class KavroPageScaffold;
class KavroSectionHeader;
class KavroStatusPill;
class KavroSummaryLine;
class KavroTextController;
class KeyedChildren;
class NoticeBanner;
class KavroRoleText;

// The held orders left open, before a close: back (or a dismissal) answers false, continue true.
class HeldOrdersCloseWarning : public QWidget {
 public:
  HeldOrdersCloseWarning(ClosePreflightView preflight, std::function<void()> onBack, std::function<void()> onContinue,
                         QWidget* parent = nullptr);
  KavroButton* backButton() const { return back_; }
  KavroButton* continueButton() const { return continue_; }

 private:
  void rebuild();
  WidgetRef ref_;
  ClosePreflightView preflight_;
  QWidget* list_;
  KavroRoleText* leftOpenLabel_;
  KavroClippedText* leftOpenAmount_;
  KavroButton* back_;
  KavroButton* continue_;
};
QCoro::Task<bool> confirmHeldOrdersBeforeClose(QWidget* context, ClosePreflightView preflight);

// What the drawer should hold: the ledger, the blind card with its unlock, the error or a skeleton.
class CloseExpected : public QWidget {
 public:
  explicit CloseExpected(QWidget* parent = nullptr);
  KavroButton* spotButton() const { return spot_; }
  KavroButton* showFiguresButton() const { return showFigures_; }
  QWidget* shownCard() const;

 private:
  void rebuild();
  WidgetRef ref_;
  KavroSectionHeader* header_;
  KavroStatusPill* offline_;
  KavroCard* blindCard_;
  KavroRoleText* blindHint_;
  QWidget* figureLines_;
  KavroButton* showFigures_;
  KavroButton* spot_;
  QWidget* ledger_;
  QWidget* ledgerRows_;
  QWidget* errorCard_;
  QPointer<ErrorState> error_;
  QWidget* skeleton_;
  QWidget* buttons_;
};

// One non-cash method's check: the blind count, or checked / disagreed with the declared amount and
// the note; the row's error after an attempt.
class CloseMethodCheckForm : public QWidget {
 public:
  CloseMethodCheckForm(CloseTillMethodView method, QWidget* parent = nullptr);
  MethodId methodId() const { return method_.methodId(); }
  KeyedChildren* fields() const { return fields_; }
  KavroRoleText* rowError() const { return rowError_; }
  QString detailText() const;

 private:
  void rebuild();
  WidgetRef ref_;
  CloseTillMethodView method_;
  KavroTextController* note_;
  KavroClippedText* name_;
  KavroRoleText* detail_;
  KavroClippedText* expected_;
  KeyedChildren* fields_;
  KavroRoleText* rowError_;
};

class CloseCount : public QWidget {
 public:
  CloseCount(KavroTextController* reason, std::function<void()> onClose, QWidget* parent = nullptr);
  KavroAmountField* countField() const;
  KavroStatusPill* status() const { return status_; }
  KavroRoleText* difference() const { return difference_; }
  KavroRoleText* reasonMarker() const { return reasonMarker_; }
  KavroField* noteField() const;
  KavroButton* closeButton() const { return close_; }
  NoticeBanner* errorBanner() const { return error_; }
  QWidget* methodChecks() const { return methods_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroTextController* reason_;
  KavroSectionHeader* header_;
  KeyedChildren* count_;
  QWidget* statusRow_;
  KavroStatusPill* status_;
  KavroRoleText* difference_;
  KavroRoleText* reasonMarker_;
  KeyedChildren* note_;
  QWidget* methods_;
  KavroSectionHeader* methodsHeader_;
  KavroCard* methodsCard_;
  KeyedChildren* methodRows_;
  KavroRoleText* hint_;
  NoticeBanner* error_;
  KavroButton* close_;
};

class CloseTillScreen : public QWidget {
 public:
  // The width the count column takes beside the expected one, and the least the expected one needs.
  static constexpr int kCountColumn = 560;
  static constexpr int kExpectedAtLeast = 360;

  explicit CloseTillScreen(QWidget* parent = nullptr);
  static bool twoColumnsFor(KavroLayout layout, int bodyWidth);
  CloseExpected* expected() const { return expected_; }
  CloseCount* count() const { return count_; }
  KavroPageScaffold* page() const { return page_; }
  bool twoColumns() const { return twoColumns_; }
  // The close button's sequence.
  QCoro::Task<> runClose();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void arrange();
  WidgetRef ref_;
  KavroTextController* reason_;
  KavroPageScaffold* page_ = nullptr;
  QWidget* body_ = nullptr;
  CloseExpected* expected_;
  CloseCount* count_;
  QScrollArea* single_ = nullptr;
  QScrollArea* left_ = nullptr;
  QScrollArea* right_ = nullptr;
  bool twoColumns_ = false;
  bool arranged_ = false;
};

}  // namespace kavro
