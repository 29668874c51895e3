#pragma once
// What a teller sees while no till of theirs is open: the lock notice, the notices (the till open on
// another device, bills left open, the till sync strip), and the opening form (or, when the lock lets
// the user only hand over, the switch-teller card). `OpenTillScreen` is the content; `OpenTillPage`
// wraps it in a page that leaves itself, once, as soon as the shell reports the user's own till
// (`openTillPage` in open_till_page.h pushes it from selling).

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include "feature_till/till_notices.h"
#include "state/widget_ref.h"

class QScrollArea;

namespace kavro {

class KavroAmountField;
class KavroButton;
class KavroCard;
class KavroField;
class KavroSectionHeader;
class KavroSummaryLine;
class KavroTextController;
class KeyedChildren;
class NoticeBanner;
class KavroRoleText;
class TillSyncStrip;

class OpenTillNotices : public QWidget {
 public:
  explicit OpenTillNotices(QWidget* parent = nullptr);
  TillElsewherePanel* elsewhere() const { return elsewhere_; }
  OpenBillsNoticeBanner* openBills() const { return openBills_; }

 private:
  void rebuild();
  WidgetRef ref_;
  QPointer<TillElsewherePanel> elsewhere_;
  QPointer<OpenBillsNoticeBanner> openBills_;
  TillSyncStrip* strip_;
};

class OpeningForm : public QWidget {
 public:
  OpeningForm(KavroTextController* reason, QWidget* parent = nullptr);
  KavroAmountField* amountField() const;
  KavroButton* openButton() const { return open_; }
  KavroButton* switchButton() const { return switch_; }
  KavroField* reasonField() const { return reasonField_; }
  KavroSummaryLine* suggestionLine() const { return suggestion_; }
  NoticeBanner* errorBanner() const { return error_; }
  KavroRoleText* hint() const { return hint_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroTextController* reason_;
  KavroSectionHeader* header_;
  KeyedChildren* amount_;
  KavroSummaryLine* suggestion_;
  KavroField* reasonField_;
  KavroRoleText* hint_;
  NoticeBanner* error_;
  KavroButton* open_;
  KavroButton* switch_;
};

class SwitchPersonOnly : public QWidget {
 public:
  explicit SwitchPersonOnly(QWidget* parent = nullptr);
  KavroButton* button() const { return button_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroButton* button_;
};

class OpenTillScreen : public QWidget {
 public:
  // `footer` (taken over; may be null) stands below the form.
  explicit OpenTillScreen(QWidget* footer = nullptr, QWidget* parent = nullptr);
  KavroTextController* reasonController() const { return reason_; }
  TillLockNotice* lockNotice() const { return lock_; }
  OpenTillNotices* notices() const { return notices_; }
  OpeningForm* form() const { return form_; }
  SwitchPersonOnly* switchOnly() const { return switchOnly_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroTextController* reason_;  // kept for the screen's life, so a typed reason survives rebuilds
  QScrollArea* scroll_;
  QWidget* column_;
  TillLockNotice* lock_;
  OpenTillNotices* notices_;
  OpeningForm* form_;
  SwitchPersonOnly* switchOnly_;
  QWidget* footer_;
};

class OpenTillPage : public QWidget {
 public:
  explicit OpenTillPage(QWidget* parent = nullptr);
  OpenTillScreen* screen() const { return screen_; }
  bool hasLeft() const { return left_; }

 private:
  void leaveIfOpen();
  WidgetRef ref_;
  OpenTillScreen* screen_ = nullptr;  // made once the page is placed
  bool left_ = false;
};


}  // namespace kavro
