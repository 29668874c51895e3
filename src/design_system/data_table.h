#pragma once
// The one table of the application: a header over fixed-height grid rows whose columns are dropped by
// priority when they no longer fit, or stacked list rows on a phone or in a narrow space. It shows
// placeholders while loading, an error with a retry, an empty message, or its rows; rows can be
// tapped, selected, striped by tone and expanded into a nested detail. A loaded table can end in a
// footer that loads more. When it scrolls inside itself only the rows in view exist as widgets.
//
// The template is a thin adapter: it turns the typed columns and callbacks into ones read by row
// index, and everything else lives in the non-template `KavroDataTableBase`. Kept light: screens
// include it.

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "design_system/data_table_description.h"
#include "toolkit/clock.h"

class QAbstractScrollArea;

namespace kavro {

// A cell shows, first match wins: `builder`, `statusOf` (a status pill), `amountOf` (money in
// `currency`), `textOf` (an empty text when none is given).
template <class T>
struct KavroColumn {
  std::function<KavroStatus(const T&)> statusOf{};
  QString label = {};
  std::function<QString(const T&)> textOf{};
  // A custom cell; the table owns the view it returns. The first argument is the row's widget.
  std::function<QWidget*(QWidget*, const T&)> builder{};
  std::function<qint64(const T&)> amountOf{};  // minor units
  QString currency = {};
  int flex = 1;                           // share of the free width when there is no `width`
  std::optional<double> width = std::nullopt;  // a fixed width
  KavroColumnAlign align = KavroColumnAlign::start;
  bool numeric = false;  // figure style, kept left to right unless the text is Arabic
  bool strong = false;
  bool muted = false;
  int dropPriority = 0;  // 0 or less: never dropped; larger values go first
  KavroPhoneRole phoneRole = KavroPhoneRole::auto_;
};

template <class T>
struct KavroTableData {
  QList<T> rows = {};
  bool hasMore = false;
  bool loadingMore = false;
  std::function<void()> onLoadMore{};
};

template <class T>
using KavroTableState = std::variant<KavroTableLoading, KavroTableError, KavroTableData<T>>;

template <class T>
struct KavroDataTableFields {
  QList<KavroColumn<T>> columns = {};
  KavroTableState<T> state = KavroTableLoading{};
  // A row's identity: keys its widget across reloads and its place in the expanded set. Rows are
  // keyed by their index when none is given.
  std::function<QVariant(const T&)> rowKey{};
  // What the person asked the rows for (a search, a filter). Rows that move because it changed follow
  // the person's own doing and take taps at once; under the same query the rows keep their places
  // while shown (see `KavroDataTableBase::keptOrder`), and a tap arriving as one moves anyway (a row
  // above it went) is held back.
  QVariant query = {};
  KavroEmptyContent empty = {};
  std::function<void(const T&)> onRowTap{};
  std::function<bool(const T&)> selectedOf{};
  std::function<std::optional<KavroTone>(const T&)> toneOf{};
  // A small action at the end of a row; the table owns the view.
  std::function<QWidget*(QWidget*, const T&)> trailingOf{};
  // The nested detail of an expanded row (none: the row does not expand); the table owns the view.
  std::function<QWidget*(QWidget*, const T&)> detailOf{};
  // Told after the user expanded (true) or collapsed (false) a row.
  std::function<void(const T&, bool)> onExpansionChanged{};
  QString loadMoreLabel = {};
  bool framed = false;
  // Scrolls inside the height the table is given, building only the rows in view; otherwise the
  // table takes the height of all its rows.
  bool scrollable = false;
  // Stacked phone rows (true) or the grid (false); none: phone rows on a phone or below 600 wide.
  std::optional<bool> phoneLayout = std::nullopt;
  bool showChevron = true;  // a forward chevron on tappable rows
};

namespace table_detail {
class Body;
}  // namespace table_detail

class KavroDataTableBase : public QWidget, public table_detail::TableView {
  Q_OBJECT

 public:
  ~KavroDataTableBase() override;

  // Rows a person may be aiming at do not move under them: while the table is shown under the same
  // query, rows that stay keep the order they are shown in (new ones come after them) and show their
  // new content in place. The owner's order comes when the person asks for other rows (the query) or
  // leaves the table and comes back.

  const table_detail::Spec& spec() const override { return spec_; }
  bool usesPhoneRows() const override { return phoneRows_; }
  const QList<int>& columnsInUse() const override { return inUse_; }
  const QList<qreal>& contentWidths() const override { return contents_; }
  bool hasChevronSlot() const override;
  bool scrollsInside() const { return spec_.scrollable; }

  QVariant keyOf(int row) const override;
  bool isExpanded(const QVariant& key) const override { return expanded_.contains(key); }
  // The expanded set in the order keys were added.
  const QList<QVariant>& expandedKeys() const { return expanded_; }
  void toggle(int row) override;

  // The widgets that exist now: the header (grid only), and each built entry by its place.
  QWidget* headerRow() const;
  // Row widgets in existence (data, placeholder, phone rows), for the row index shown.
  QList<QWidget*> builtRows() const;
  QWidget* builtRow(int row) const;
  // The load-more footer, the error or the empty state, when shown and in view.
  QWidget* footer() const;
  QWidget* stateBox() const;
  // The internal scroll view when the table scrolls inside itself.
  QAbstractScrollArea* scrollArea() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  explicit KavroDataTableBase(QWidget* parent);
  // Takes the new fields: rows whose key stays keep their widgets, the expanded set and the scroll
  // position stay.
  void apply(table_detail::Spec spec);
  // The order to show rows keyed `keys` in under `query`, as indexes into them, while the order as
  // shown is kept; empty for the owner's order.
  QList<int> keptOrder(const QList<QVariant>& keys, const QVariant& query);
  // The owner's last fields again, in the owner's order once the person came back to them.
  virtual void reapply() = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class table_detail::Body;
  void relayout(bool reload);
  void placeInner();

  table_detail::Spec spec_;
  QList<QVariant> shownKeys_;  // the rows' keys in their order as last shown
  QList<QVariant> expanded_;
  bool phoneRows_ = false;
  QList<int> inUse_;
  QList<qreal> contents_;
  QWidget* inner_;
  table_detail::Body* body_;
  bool resortOnShow_ = false;
};

template <class T>
class KavroDataTable final : public KavroDataTableBase {
 public:
  using Fields = KavroDataTableFields<T>;

  explicit KavroDataTable(Fields fields = {}, QWidget* parent = nullptr) : KavroDataTableBase(parent) {
    setFields(std::move(fields));
  }

  // The owner's rebuild.
  void setFields(Fields fields) {
    fields_ = std::move(fields);
    const auto* data = std::get_if<KavroTableData<T>>(&fields_.state);
    rows_ = data ? data->rows : QList<T>();
    if (data && fields_.rowKey) {
      QList<QVariant> keys;
      keys.reserve(rows_.size());
      for (const T& row : rows_) keys.append(fields_.rowKey(row));
      if (const QList<int> order = keptOrder(keys, fields_.query); !order.isEmpty()) {
        QList<T> kept;
        kept.reserve(order.size());
        for (const int i : order) kept.append(rows_.at(i));
        rows_ = std::move(kept);
      }
    }
    apply(erase());
  }
  const Fields& fields() const { return fields_; }
  // The rows in the order shown.
  const QList<T>& rows() const { return rows_; }

 protected:
  void reapply() override {
    Fields again = fields_;
    setFields(std::move(again));
  }

 private:
  // A row function as one read by index.
  template <class R, class F>
  std::function<R(int)> at(const F& f) const {
    if (!f) return nullptr;
    return [this, f](int i) -> R { return f(rows_.at(i)); };
  }
  template <class F>
  std::function<QWidget*(QWidget*, int)> build(const F& f) const {
    if (!f) return nullptr;
    return [this, f](QWidget* context, int i) { return f(context, rows_.at(i)); };
  }

  table_detail::Spec erase() const {
    table_detail::Spec s;
    for (const KavroColumn<T>& c : fields_.columns) {
      s.columns.append({c.label, c.flex, c.width, c.align, c.numeric, c.strong, c.muted, c.dropPriority,
                        c.phoneRole, c.currency, at<KavroStatus>(c.statusOf), at<QString>(c.textOf),
                        build(c.builder), at<qint64>(c.amountOf)});
    }
    if (const auto* loading = std::get_if<KavroTableLoading>(&fields_.state)) {
      s.state = table_detail::StateKind::loading;
      s.loadingRows = loading->rows;
    } else if (const auto* error = std::get_if<KavroTableError>(&fields_.state)) {
      s.state = table_detail::StateKind::error;
      s.error = *error;
    } else if (const auto* data = std::get_if<KavroTableData<T>>(&fields_.state)) {
      s.state = table_detail::StateKind::data;
      s.rowCount = int(rows_.size());
      s.hasMore = data->hasMore;
      s.loadingMore = data->loadingMore;
      s.onLoadMore = data->onLoadMore;
    }
    s.rowKey = at<QVariant>(fields_.rowKey);
    s.query = fields_.query;
    s.empty = fields_.empty;
    // Callbacks get a copy of the row: the owner may replace the rows while handling them.
    if (auto f = fields_.onRowTap)
      s.onRowTap = [this, f](int i) {
        const T row = rows_.at(i);
        f(row);
      };
    s.selectedOf = at<bool>(fields_.selectedOf);
    s.toneOf = at<std::optional<KavroTone>>(fields_.toneOf);
    s.trailingOf = build(fields_.trailingOf);
    s.detailOf = build(fields_.detailOf);
    if (auto f = fields_.onExpansionChanged)
      s.onExpansionChanged = [this, f](int i, bool expanded) {
        const T row = rows_.at(i);
        f(row, expanded);
      };
    s.loadMoreLabel = fields_.loadMoreLabel;
    s.framed = fields_.framed;
    s.scrollable = fields_.scrollable;
    s.phoneLayout = fields_.phoneLayout;
    s.showChevron = fields_.showChevron;
    return s;
  }

  Fields fields_;
  QList<T> rows_;
};

}  // namespace kavro
