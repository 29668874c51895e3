#pragma once
// The attendance punch: a small PIN sheet (the PIN sent as typed once it has four characters, one
// punch at a time; offline says the punch needs a connection, any other refusal its own words; the
// PIN cleared after a failure and when the sheet goes), then the core's message in a modal.

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "feature_till/till_punch_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroField;
class KavroTextController;
class NoticeBanner;

class TillPunchSheet : public QWidget {
 public:
  static constexpr int kMinPin = 4;
  static constexpr int kMaxPin = 6;

  explicit TillPunchSheet(QWidget* parent = nullptr);
  ~TillPunchSheet() override;
  void go();
  bool busy() const { return acts_.busy(); }
  KavroField* pinField() const { return field_; }
  KavroButton* punchButton() const { return button_; }
  NoticeBanner* banner() const { return banner_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroTextController* pin_;
  KavroField* field_;
  NoticeBanner* banner_;
  KavroButton* button_;
  TillPunchController acts_;
};

// The sheet; what it closed with, none when it was dismissed.
QCoro::Task<std::optional<TillPunchView>> showTillPunch(QWidget* context);

// The till tab's link: the sheet, then the core's message in a modal while `context` lives.
QCoro::Task<> punchFrom(QWidget* context);

}  // namespace kavro
