#pragma once
// Why a whole ticket, or one of its lines, is voided: four fixed reasons and a free note, handed back
// as one text for the caller's void call. The sheet changes nothing itself and validates nothing.

#include <QtGlobal>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/tickets.h"
#include "feature_floor/ticket_void.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

namespace kavro {

class KavroField;
class KavroTextController;
class TactileScale;

// The reason keys, in the order they are offered.
const QStringList& voidReasonKeys();

// One opened sheet's entry of the reason holder: every sheet makes its own, so each starts empty.
struct VoidSheetKey {
  quint64 serial = 0;
  static VoidSheetKey make();
  bool operator==(const VoidSheetKey&) const = default;
};
inline size_t qHash(const VoidSheetKey& key, size_t seed = 0) { return ::qHash(key.serial, seed); }

// The chosen reason key; none until one is tapped, and never back to none.
class VoidReasonNotifier : public Notifier<std::optional<QString>> {
 public:
  std::optional<QString> build(Ref&) override { return std::nullopt; }
  void choose(const QString& key) { setState(key); }
};
extern NotifierFamily<VoidReasonNotifier, VoidSheetKey> voidReasonProvider;

// A reason as a tappable row with its radio mark; a tap gives the selection pulse, then `onTap`.
class VoidReasonRow : public PaintedControl {
 public:
  VoidReasonRow(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  void setLabel(const QString& label);
  bool isSelected() const { return selected_; }
  const QString& label() const { return label_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString label_;
  bool selected_;
  TactileScale* tactile_;
};

class WaiterVoidSheet : public QWidget {
 public:
  // `lineLabel` is the voided line's title; none for the whole ticket.
  WaiterVoidSheet(TicketView ticket, std::optional<QString> lineLabel, QWidget* parent = nullptr);
  ~WaiterVoidSheet() override;

  const VoidSheetKey& key() const { return key_; }
  // The context line's text: the reference and the line label, whichever are there.
  QString contextText() const;
  KavroField* noteField() const { return note_; }
  const QList<VoidReasonRow*>& reasonRows() const { return rows_; }
  // What confirm closes with, from the reason chosen and the note as they are now.
  VoidTicketResult result();
  void confirm();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  void rebuild();

  WidgetRef ref_;
  TicketView ticket_;
  std::optional<QString> lineLabel_;
  VoidSheetKey key_;
  KavroTextController* noteText_;
  QWidget* body_ = nullptr;
  KavroField* note_ = nullptr;
  QList<VoidReasonRow*> rows_;
  QList<QWidget*> texts_;  // heading, context, reason label, confirm, cancel: texts set on rebuild
};

// Opens the sheet (hugging its content, at most 540 wide) over `context`: the result on confirm, none
// when it was closed without confirming.
QCoro::Task<std::optional<VoidTicketResult>> showWaiterVoidSheet(QWidget* context, TicketView ticket,
                                                                 std::optional<QString> lineLabel);

}  // namespace kavro
