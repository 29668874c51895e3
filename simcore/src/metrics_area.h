#pragma once
// The sales figures of a period, the periods offered and the date picker's calendar words. Days are
// the branch's local days. An area over the store.
//
// Over the sales made in the period (by when they were made): orders and gross sales count the sales
// not voided; refunded is what has been refunded of those sales, net sales the gross less it, the
// average ticket the gross over the orders; voided counts the voided sales and their totals;
// "refunded in full" the sales whose refunds reach their total. Refunds issued are the refunds made
// in the period, whichever sale they were on. Tenders, items and hours take the sales not voided.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/metrics.h"

namespace simcore {

class SessionCore;
class Store;

class MetricsArea {
 public:
  MetricsArea(Store& store, const SessionCore& session);

  // "today", "yesterday", "last_7_days", "this_month", or "custom" with its days (the end may be none:
  // the start alone). KavroError.validation for another preset or days that are not days.
  kavro::PosMetricsView figures(const QString& preset, const std::optional<QString>& from,
                                const std::optional<QString>& to);
  QList<kavro::MetricsPresetView> presets() const;
  kavro::DatePickerChromeView chrome() const;

  // The branch's local day now.
  QDate today() const;

 private:
  QString tr(const QString& key) const;
  QString dayLabel(QDate day) const;

  Store& store_;
  const SessionCore& session_;
  int offsetMinutes_ = 0;
};

}  // namespace simcore
