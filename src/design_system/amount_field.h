#pragma once
// The money entry: the currency label, then a decimal amount in the major unit, reported in
// hundredths. The caller may push a new amount (a preset, or clearing) without fighting the typing:
// a value that only echoes what the field reported leaves the text exactly as typed ("12." stays).
// An amount the caller filled in is selected whole when the field takes the focus, so that what the
// person types replaces it; what the person typed is edited where they tap.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/amount_text.h"

namespace kavro {

class KavroField;
class KavroTextController;

struct KavroAmountFieldOptions {
  std::optional<qint64> value = {};  // none or 0: an empty field
  QString currency;  // ISO 4217 code
  std::function<void(qint64)> onChanged = {};  // a text without digits reports 0
  std::function<void(std::optional<qint64>)> onChangedNullable = {};  // none without digits
  std::function<void(qint64)> onSubmitted = {};  // 0 when the text is no amount
  bool autofocus = false;
};

class KavroAmountField : public QWidget {
 public:
  static constexpr int kHeight = 72;

  explicit KavroAmountField(KavroAmountFieldOptions options, QWidget* parent = nullptr);
  ~KavroAmountField() override;

  // The caller's new amount: replaces the text unless it is the last amount the field reported.
  void setValue(std::optional<qint64> value);
  QString text() const;
  KavroField* field() const { return field_; }
  // What the amount is for ("Opening cash", "Tip"): the name assistive technology reads. Until it is
  // given the field is named by nothing but its placeholder, which the layout audit reports.
  void setName(const QString& name);

 private:
  static QString textFor(std::optional<qint64> value);
  void changed(const QString& text);

  KavroAmountFieldOptions options_;
  KavroTextController* controller_;
  KavroField* field_;
  std::optional<qint64> lastEmitted_;
};

}  // namespace kavro
