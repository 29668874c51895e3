#pragma once
// The cart's deals: a banner for a deal the cart qualifies for, with its apply button, and a row for
// an applied deal, with its saving and its remove button.

#include <QWidget>

#include <functional>

#include "core_bridge/generated/api/cart.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroClippedText;
class KavroGlyphTile;
class KavroTag;
class MoneyText;

// "deal-suggest-" + id; its apply button "deal-apply-" + id. The saving line names the count only from two.
class DealSuggestionBanner : public QWidget {
 public:
  DealSuggestionBanner(DealSuggestion suggestion, QString currency, std::function<void()> onApply,
                       QWidget* parent = nullptr);
  void setSuggestion(const DealSuggestion& suggestion, const QString& currency);
  QString savingText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  DealSuggestion suggestion_;
  QString currency_;
  bool wired_ = false;
  KavroClippedText* title_;
  KavroClippedText* saving_;
  KavroButton* apply_;
};

// "deal-applied-" + id: the tag, the text, the saving as a negative amount, the remove button
// "deal-remove-" + id.
class AppliedDealRow : public QWidget {
 public:
  AppliedDealRow(AppliedDealView deal, QString currency, std::function<void()> onRemove, QWidget* parent = nullptr);
  void setDeal(const AppliedDealView& deal, const QString& currency);
  MoneyText* saving() const { return saving_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  AppliedDealView deal_;
  QString currency_;
  bool wired_ = false;
  KavroTag* tag_;
  KavroClippedText* text_;
  MoneyText* saving_;
  KavroGlyphTile* remove_;
};

}  // namespace kavro
