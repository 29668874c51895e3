#pragma once
// Write-offs as the store holds them: what may be written off (menu items with their sizes, stock
// ingredients with the units they are counted in), the reasons, the preview of what a write-off takes
// out of stock and what it is worth, and the record with the outbox item that sends it. A write-off
// worth kReviewMinor or more is flagged for a manager's review (ReviewArea). An area over the store.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/waste.h"

namespace simcore {

class Site;
class Store;

class WasteArea {
 public:
  // Write-offs worth this much (minor units) wait for a manager's review.
  static constexpr qint64 kReviewMinor = 5000;
  // No write-off is larger than this in any unit.
  static constexpr double kMaxQuantity = 100000;

  // `staffId`: who records; `tr`: texts in the session's language.
  WasteArea(Site& site, QString staffId, std::function<QString(const QString&)> tr);

  QList<kavro::WasteReasonView> reasons() const;
  // Active menu items and ingredients whose name holds `query` (any case); all for an empty query.
  QList<kavro::WasteItemView> items(const QString& query) const;
  QList<kavro::WasteIngredientView> ingredients(const QString& query) const;

  // What the write-off takes out of stock and its value, with `decision` for whether it may be
  // recorded. KavroError.validation for an input that names nothing to write off.
  kavro::WastePreviewView preview(const kavro::WasteInput& input, const kavro::ActDecisionView& decision) const;
  // What an approval of this write-off is for (the thing acted on).
  static QString approvalRef(const kavro::WasteInput& input);
  // Stores it (the caller has checked the right or taken the approval back); a reason is required.
  kavro::WasteRecordedView record(const kavro::WasteInput& input, const std::optional<QString>& tillId);

 private:
  struct Taken;
  Taken take(const kavro::WasteInput& input) const;

  Site& site_;
  Store& store_;
  QString staffId_;
  std::function<QString(const QString&)> tr_;
};

}  // namespace simcore
