/*
 * Shows a wrapping run of chips that the caller's fill function creates anew for the current
 * search text, with an optional search field above. Each text change leads to rebuild(); the
 * constructor does not fill, so the run is empty until the first one.
 */
#include "feature_items/item_sheet_chip_wrap.h"

#include <QBoxLayout>

#include "design_system/field.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"

namespace kavro {

SearchableChipWrap::SearchableChipWrap(Fill fill, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), text_(new KavroTextController({}, this)), host_(new QWidget(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  wrap_ = new FlowLayout(8, 8, host_);
  wrap_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(host_);
  connect(text_, &KavroTextController::textChanged, this, [this] { rebuild(); });
}

void SearchableChipWrap::setSearch(bool offered, const QString& hint) {
  // Repeated calls are harmless, but the hint is read only when the field is created. The text
  // belongs to text_ and outlasts the field.
  if (offered && !field_) {
    KavroFieldOptions options;
    options.kind = KavroFieldKind::search;
    options.hint = hint;
    options.glyph = KavroGlyph::search;
    field_ = new KavroField(text_, std::move(options), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, field_);
  } else if (!offered && field_) {
    delete field_;
    field_ = nullptr;
  }
}

void SearchableChipWrap::setSearchText(const QString& text) {
  text_->setText(text);
}

QString SearchableChipWrap::searchText() const {
  return text_->text();
}

void SearchableChipWrap::rebuild() {
  ++rebuilds_;
  // The old chips are deleted before fill_ runs, so no pointer to them may be kept across a
  // rebuild.
  emptyLayout(wrap_, Emptying::deleteNow);
  fill_(host_, *wrap_, text_->text());
  wrap_->invalidate();
}

}  // namespace kavro
