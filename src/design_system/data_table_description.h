#pragma once
// The data table's description, read by row index, below the table and its parts: the columns, the
// state and callbacks (`Spec`), and what the parts read of the table they sit in (`TableView`).

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include "design_system/status_value.h"

class QWidget;

namespace kavro {

enum class KavroColumnAlign { start, end };
// What a column becomes in a phone row.
enum class KavroPhoneRole { auto_, title, meta, value, status, hidden };

struct KavroTableLoading {
  int rows = 3;  // placeholder rows
};

struct KavroTableError {
  QString message = {};
  QString retryLabel = {};
  std::function<void()> onRetry{};
};

struct KavroEmptyContent {
  QString title = {};
  std::optional<QString> message = std::nullopt;
  QString icon = {};  // a symbol name: "tray", "lock", "wifi.slash"
  std::optional<QString> actionLabel = std::nullopt;
  std::function<void()> onAction{};
};

namespace table_detail {

// A column with its content read by row index.
struct Column {
  QString label;
  int flex = 1;
  std::optional<double> width;
  KavroColumnAlign align = KavroColumnAlign::start;
  bool numeric = false;
  bool strong = false;
  bool muted = false;
  int dropPriority = 0;
  KavroPhoneRole phoneRole = KavroPhoneRole::auto_;
  QString currency;
  std::function<KavroStatus(int)> statusOf;
  std::function<QString(int)> textOf;
  std::function<QWidget*(QWidget*, int)> builder;
  std::function<qint64(int)> amountOf;
};

enum class StateKind { loading, error, data };

// Everything the table shows, with rows read by index.
struct Spec {
  QList<Column> columns;
  StateKind state = StateKind::loading;
  int loadingRows = 0;
  KavroTableError error;
  int rowCount = 0;
  bool hasMore = false;
  bool loadingMore = false;
  std::function<void()> onLoadMore;
  std::function<QVariant(int)> rowKey;
  QVariant query;
  KavroEmptyContent empty;
  std::function<void(int)> onRowTap;
  std::function<bool(int)> selectedOf;
  std::function<std::optional<KavroTone>(int)> toneOf;
  std::function<QWidget*(QWidget*, int)> trailingOf;
  std::function<QWidget*(QWidget*, int)> detailOf;
  std::function<void(int, bool)> onExpansionChanged;
  QString loadMoreLabel;
  bool framed = false;
  bool scrollable = false;
  std::optional<bool> phoneLayout;
  bool showChevron = true;
};

// What the table's parts (rows, header, placeholders) read of the table they sit in.
class TableView {
 public:
  virtual const Spec& spec() const = 0;
  // Chosen from the width and the device on every layout.
  virtual bool usesPhoneRows() const = 0;
  // The columns shown: all of them in the phone layout, the fitted ones (indices) in the grid.
  virtual const QList<int>& columnsInUse() const = 0;
  // By column, the width of its widest text cell (0 for other cells).
  virtual const QList<qreal>& contentWidths() const = 0;
  // A row has a chevron slot: tappable with the chevron shown, or expandable.
  virtual bool hasChevronSlot() const = 0;
  virtual QVariant keyOf(int row) const = 0;
  virtual bool isExpanded(const QVariant& key) const = 0;
  // Expands or collapses a row as the user would, then tells `onExpansionChanged`.
  virtual void toggle(int row) = 0;

 protected:
  virtual ~TableView() = default;
};

}  // namespace table_detail


}  // namespace kavro
