#pragma once
// The split layout of the sign-in and device-setup screens: the form alone on narrow windows, beside
// the brand panel from 760 wide.

#include <QWidget>

#include <functional>

#include "state/widget_ref.h"

namespace kavro {

// Below 760 wide the form alone (with the product mark); from 760 the brand panel takes `brandShare`
// of the row and the form the rest (without the mark). The form sits centred in a vertical scroll,
// padded 32 at the sides and 48 above and below, at most `formMaxWidth` wide.
class AuthSplitScaffold : public QWidget {
 public:
  static constexpr qreal kSplitWidth = 760;
  // The form is built as a child of `parent`, so it finds the state container at once.
  using FormBuilder = std::function<QWidget*(bool showMark, QWidget* parent)>;
  AuthSplitScaffold(FormBuilder form, qreal brandShare, qreal formMaxWidth, QWidget* parent = nullptr);
  // Builds the form again (the device's setup changed).
  void rebuildForm();
  bool split() const { return split_; }
  QWidget* form() const { return form_; }

 private:
  void arrange(QWidget* host, qreal width, bool force);
  FormBuilder formBuilder_;
  qreal brandShare_;
  qreal formMaxWidth_;
  QWidget* host_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* form_ = nullptr;
  bool split_ = false;
  bool built_ = false;
};

// The brand panel of the split layout, in the Latin lockup in every language.
class BrandPanel : public QWidget {
 public:
  explicit BrandPanel(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  bool wired_ = false;
  WidgetRef ref_{this, [this] { rebuild(); }};
  void rebuild();
  QWidget* panel_ = nullptr;
};

}  // namespace kavro
