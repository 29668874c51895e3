#pragma once
// The one manager approval sheet of the application: a guarded act whose decision asked for a manager
// shows the core's reason, takes a manager's PIN and hands it to the caller's approve call; the
// approval it answers goes back to the caller, who passes it to the guarded core call. The sheet knows
// nothing of the act (the same steps serve a batch authorization, which closes with its outcome). The
// PIN goes only to that call: the field is emptied after a failure and when the sheet goes.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/held_orders.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroField;
class KavroRoleText;
class KavroTextController;
class NoticeBanner;

// The same for a call that answers something else (a batch authorization); the sheet closes with it.
using SubmitPin = std::function<QCoro::Task<std::any>(QString pin)>;

// Opens the approval sheet over `context` with `reason` (already in the user's language). Completes
// with the approval, or with none when the sheet was closed without one.
QCoro::Task<std::optional<ApprovalView>> askManagerWith(QWidget* context, ApproveWithPin approve, QString reason);

class ApprovalSheet : public QWidget {
 public:
  static constexpr int kMinPinLength = 4;
  static constexpr int kMaxPinLength = 6;

  ApprovalSheet(ApproveWithPin approve, QString reason, QWidget* parent = nullptr);
  // The same steps over another call, with `prompt` under the title; `described` adds the approval's
  // description below it.
  ApprovalSheet(SubmitPin submit, QString prompt, bool described, QWidget* parent = nullptr);
  ~ApprovalSheet() override;

  // The button's and the field's action: the trimmed PIN to the approve call, once at a time; a PIN
  // shorter than four characters does nothing.
  void approve();

  bool busy() const { return busy_; }
  const std::optional<UiText>& error() const { return error_; }
  KavroField* pinField() const { return field_; }
  KavroButton* approveButton() const { return button_; }
  NoticeBanner* banner() const { return banner_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> run(QString pin);
  void rebuild();

  WidgetRef ref_;
  SubmitPin submit_;
  QString reason_;
  bool described_;
  KavroTextController* pin_;
  KavroRoleText* title_;
  KavroRoleText* reasonText_;
  KavroRoleText* desc_;
  KavroField* field_;
  NoticeBanner* banner_;
  KavroButton* button_;
  bool busy_ = false;
  bool focusAsked_ = false;
  std::optional<UiText> error_;
};

}  // namespace kavro
