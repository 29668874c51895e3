#pragma once
// The item sheet's optionals (switches such as "No ice", each with a price) and the toggle between
// the item's own add-ons and all of them. Neither holds the picks: taps leave through the actions.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "core_bridge/generated/api/catalog.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

namespace kavro {

class FlowLayout;
class KavroSectionHeader;
class SearchableChipWrap;

class OptionalsSection : public QWidget {
 public:
  OptionalsSection(QString currency, std::function<void(const QString& id)> onToggle, QWidget* parent = nullptr);
  ~OptionalsSection() override;

  // Takes effect at the next setFields.
  void setCurrency(QString currency) { currency_ = std::move(currency); }
  // No fields: the section shows nothing and takes no space.
  void setFields(QList<OptionalFieldView> fields, QStringList selected);
  SearchableChipWrap& chips() const { return *chips_; }

 private:
  void fill(QWidget* host, FlowLayout& wrap, const QString& search);

  WidgetRef ref_{this, [] {}};
  QString currency_;
  std::function<void(const QString&)> onToggle_;
  QList<OptionalFieldView> fields_;
  QStringList selected_;
  KavroSectionHeader* header_;
  SearchableChipWrap* chips_;
};

// A centred row: a plus (or a chevron up while all add-ons show) and the label in the primary colour.
class ShowAllToggle : public PaintedControl {
 public:
  ShowAllToggle(bool showAll, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  bool showAll_;
  QString label_;
};

}  // namespace kavro
