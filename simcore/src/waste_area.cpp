/*
 * Lists what can be written off and why, and previews and records write-offs of menu items and
 * ingredients. Both preview and record go through take, which checks the input against the store
 * and works out the stock lines and their value, so a record is checked afresh and not trusted
 * from an earlier preview. record then stores the row, queues it for the service and flags it for
 * review when its value is high enough. Input that does not fit is refused with a
 * KavroError.validation naming the field.
 */
#include "waste_area.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "review_area.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

const QString kMenuItem = QStringLiteral("menu_item");
const QString kIngredient = QStringLiteral("ingredient");
const QString kPieces = QStringLiteral("pcs");

// The larger units an ingredient may also be counted in, with how many of its own unit each holds.
struct Unit {
  const char* base;
  const char* larger;
  double factor;
};
// The step goes one way, from an ingredient's own unit up: one kept in g can be entered in kg, but
// one kept in kg cannot be entered in g.
constexpr Unit kLarger[] = {{"g", "kg", 1000}, {"ml", "l", 1000}};

// The own unit comes first: "g" gives g and kg, while "pcs" gives only itself.
QStringList unitsOf(const QString& base) {
  for (const Unit& u : kLarger)
    if (base == QLatin1String(u.base)) return {base, QString::fromLatin1(u.larger)};
  return {base};
}

// How many of `base` one `unit` holds; none when the ingredient is not counted in it.
std::optional<double> factorOf(const QString& base, const QString& unit) {
  if (unit == base) return 1.0;
  for (const Unit& u : kLarger)
    if (base == QLatin1String(u.base) && unit == QLatin1String(u.larger)) return u.factor;
  return std::nullopt;
}

// Three decimals at most, without trailing zeros: 1.5 goes from "1.500" to "1.5". For 10 the zeros
// of "10.000" are cut only as far as the point, which goes last, leaving "10" and not "1".
QString quantityText(double quantity) {
  QString text = QString::number(quantity, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// Marked noreturn because callers use what they have just checked, such as a factor or a found
// row, straight after it.
[[noreturn]] void refuse(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// LIKE with the query's own wildcards taken literally.
QString likePattern(const QString& query) {
  // The backslash must be doubled first; done later, it would double the ones put before % and _.
  // A search for 50% becomes %50\%%, and a blank one becomes %%, which matches any name. The
  // queries using it must say ESCAPE '\'.
  QString escaped = query.trimmed();
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
  escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

// `valueMinor` is none when no cost is known at all. `valuePartial` says that some cost is
// missing, and both can hold: a recipe with one costed and one uncosted ingredient has a value
// that is only part of the whole.
struct WasteArea::Taken {
  QString name;  // what is written off, as the summary names it
  QList<WasteLineView> lines;
  std::optional<qint64> valueMinor;
  bool valuePartial = false;
};

// The site and its store are held by reference, so the site must outlive this object.
WasteArea::WasteArea(Site& site, QString staffId, std::function<QString(const QString&)> tr)
    : site_(site), store_(site.store()), staffId_(std::move(staffId)), tr_(std::move(tr)) {}

QList<WasteReasonView> WasteArea::reasons() const {
  QList<WasteReasonView> list;
  SQLite::Statement q(store_.db(), "SELECT code, label FROM waste_reasons ORDER BY rowid");
  while (q.executeStep()) {
    const QString code = sql::text(q.getColumn(0));
    // The label in the session's language where the texts have one.
    const QString key = QStringLiteral("waste.reason_") + code;
    // A key without a text comes back as itself, which is how the missing translation is noticed;
    // the label kept in the store is used then.
    const QString label = tr_(key);
    list << WasteReasonView(code, label == key ? sql::text(q.getColumn(1)) : label);
  }
  return list;
}

QList<WasteItemView> WasteArea::items(const QString& query) const {
  QList<WasteItemView> list;
  SQLite::Statement q(store_.db(),
                      "SELECT id, name FROM items WHERE active = 1 AND kind = 'item' AND name LIKE ? ESCAPE '\\' "
                      "ORDER BY name");
  sql::bind(q, 1, likePattern(query));
  // Prepared once and run again for each item found, which saves preparing it in the loop.
  SQLite::Statement sizes(store_.db(),
                          "SELECT label FROM item_sizes WHERE item_id = ? AND active = 1 ORDER BY sort_order, rowid");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    QList<QString> labels;
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this has
    // to come before the bind.
    sizes.reset();
    sql::bind(sizes, 1, id);
    while (sizes.executeStep()) labels << sql::text(sizes.getColumn(0));
    list << WasteItemView(id, sql::text(q.getColumn(1)), labels);
  }
  return list;
}

QList<WasteIngredientView> WasteArea::ingredients(const QString& query) const {
  QList<WasteIngredientView> list;
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, default_unit FROM ingredients WHERE name LIKE ? ESCAPE '\\' ORDER BY name");
  sql::bind(q, 1, likePattern(query));
  while (q.executeStep()) {
    const QString unit = sql::text(q.getColumn(2));
    list << WasteIngredientView(sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), unit, unitsOf(unit));
  }
  return list;
}

// Only reads the store. The reason is not looked at here, so a preview works before one is chosen;
// record checks it.
WasteArea::Taken WasteArea::take(const WasteInput& input) const {
  // The finite check is needed for NaN, which compares false with everything and would pass both
  // range tests.
  if (!std::isfinite(input.quantity()) || input.quantity() <= 0 || input.quantity() > kMaxQuantity)
    refuse("quantity", "amount is out of range");
  Taken taken;
  double valueMinor = 0;
  bool anyValue = false;
  if (input.kind() == kMenuItem) {
    SQLite::Statement item(store_.db(), "SELECT name FROM items WHERE id = ? AND active = 1 AND kind = 'item'");
    sql::bind(item, 1, input.targetId());
    if (!item.executeStep()) refuse("target_id", "names no menu item");
    taken.name = sql::text(item.getColumn(0));
    if (input.unit() != kPieces) refuse("unit", "menu items are written off in pieces");
    SQLite::Statement sizes(store_.db(), "SELECT label FROM item_sizes WHERE item_id = ? AND active = 1");
    sql::bind(sizes, 1, input.targetId());
    QStringList labels;
    while (sizes.executeStep()) labels << sql::text(sizes.getColumn(0));
    // An item with sizes needs one of them, and an item without sizes must come with none. With
    // sizes S and L, both M and no size are refused.
    if (labels.isEmpty() ? input.size().has_value() : !(input.size() && labels.contains(*input.size())))
      refuse("size", "is not a size of this item");
    if (input.size()) taken.name += QStringLiteral(" (") + *input.size() + QLatin1Char(')');

    // Lines without a size label belong to every size and the others only to their own. With no
    // size given the comparison is with NULL, which is not true in SQL, so just the unlabelled
    // lines remain.
    SQLite::Statement recipe(store_.db(),
                             "SELECT g.name, r.quantity, r.unit, g.cost_minor_per_unit FROM recipe_lines r "
                             "JOIN ingredients g ON g.id = r.ingredient_id "
                             "WHERE r.item_id = ? AND (r.size_label IS NULL OR r.size_label = ?) ORDER BY r.sort_order");
    sql::bind(recipe, 1, input.targetId());
    sql::bind(recipe, 2, input.size());
    while (recipe.executeStep()) {
      // The recipe is for one piece: 150 of an ingredient with 2 pieces written off makes 300, and
      // at a cost of 3 per unit that adds 900 to the value.
      const double quantity = recipe.getColumn(1).getDouble() * input.quantity();
      taken.lines << WasteLineView(sql::text(recipe.getColumn(0)), quantity, sql::text(recipe.getColumn(2)));
      if (recipe.getColumn(3).isNull()) {
        taken.valuePartial = true;
      } else {
        valueMinor += quantity * static_cast<double>(recipe.getColumn(3).getInt64());
        anyValue = true;
      }
    }
    // Nothing in stock stands behind it: the item itself goes, at no known cost.
    if (taken.lines.isEmpty()) {
      taken.lines << WasteLineView(taken.name, input.quantity(), kPieces);
      taken.valuePartial = true;
    }
  } else if (input.kind() == kIngredient) {
    if (input.size()) refuse("size", "ingredients have no sizes");
    SQLite::Statement g(store_.db(), "SELECT name, default_unit, cost_minor_per_unit FROM ingredients WHERE id = ?");
    sql::bind(g, 1, input.targetId());
    if (!g.executeStep()) refuse("target_id", "names no ingredient");
    taken.name = sql::text(g.getColumn(0));
    // The cost is per the ingredient's own unit, so the amount needs this factor for the value,
    // while the line keeps the unit entered. 2 kg of something kept in g at 3 per g is 2 × 1000 ×
    // 3 = 6000.
    const std::optional<double> factor = factorOf(sql::text(g.getColumn(1)), input.unit());
    if (!factor) refuse("unit", "is not a unit of this ingredient");
    taken.lines << WasteLineView(taken.name, input.quantity(), input.unit());
    if (g.getColumn(2).isNull()) {
      taken.valuePartial = true;
    } else {
      valueMinor = input.quantity() * *factor * static_cast<double>(g.getColumn(2).getInt64());
      anyValue = true;
    }
  } else {
    refuse("kind", "is not a kind of write-off");
  }
  // Rounded once, after the sum: two lines worth 0.4 each make 0.8 and so 1, where rounding each
  // would give 0. `anyValue` keeps a known cost of zero apart from no known cost.
  if (anyValue) taken.valueMinor = std::llround(valueMinor);
  return taken;
}

// Throws for input that record would refuse for its kind, target, unit, size or quantity.
// `decision` is the caller's and is passed through as it is.
WastePreviewView WasteArea::preview(const WasteInput& input, const ActDecisionView& decision) const {
  const Taken taken = take(input);
  return WastePreviewView(taken.lines, taken.valueMinor, taken.valuePartial, decision);
}

// The same write-off gives the same text, as QJsonObject keeps its keys sorted. A change of
// quantity, unit, size or reason gives another text; the note is not part of it.
QString WasteArea::approvalRef(const WasteInput& input) {
  QJsonObject ref{{"kind", input.kind()}, {"target", input.targetId()}, {"quantity", input.quantity()},
                  {"unit", input.unit()}, {"reason", input.reason()}};
  if (input.size()) ref.insert(QStringLiteral("size"), *input.size());
  return QString::fromUtf8(QJsonDocument(ref).toJson(QJsonDocument::Compact));
}

WasteRecordedView WasteArea::record(const WasteInput& input, const std::optional<QString>& tillId) {
  // Comes first, so a bad quantity or target is reported before a missing reason.
  const Taken taken = take(input);
  if (input.reason().isEmpty()) refuse("reason", "is required");
  SQLite::Statement known(store_.db(), "SELECT 1 FROM waste_reasons WHERE code = ?");
  sql::bind(known, 1, input.reason());
  if (!known.executeStep()) refuse("reason", "is not a waste reason");

  const bool item = input.kind() == kMenuItem;
  // Reads like "2 × Soup (L)" for an item, whose name already carries the size, and like "1.5 kg
  // Flour" for an ingredient.
  const QString summary = item ? quantityText(input.quantity()) + QStringLiteral(" × ") + taken.name
                               : quantityText(input.quantity()) + QLatin1Char(' ') + input.unit() + QLatin1Char(' ') +
                                     taken.name;
  const QString id = QStringLiteral("wst-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  // Taken once, so the row and its outbox item carry the same time.
  const QString at = SimClock::now().toString(Qt::ISODateWithMs);
  // The row, its outbox item and the review flag are made in one write; the last two refer to the
  // row by its id.
  store_.write({QStringLiteral("tills")}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO waste (id, kind, target_id, size_label, quantity, unit, reason, note, value_minor, "
                        "staff_id, till_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, id);
    q.bind(2, item ? "item" : "ingredient");
    sql::bind(q, 3, input.targetId());
    sql::bind(q, 4, input.size());
    q.bind(5, input.quantity());
    sql::bind(q, 6, input.unit());
    sql::bind(q, 7, input.reason());
    sql::bind(q, 8, input.note());
    sql::bind(q, 9, taken.valueMinor);
    sql::bind(q, 10, staffId_);
    sql::bind(q, 11, tillId);
    sql::bind(q, 12, at);
    q.exec();
    // Only the id is put in the payload; the details stay in the row.
    site_.deviceSync().send(
        outbox_kind::kRecordWaste, at,
        QString::fromUtf8(QJsonDocument(QJsonObject{{"wasteId", id}}).toJson(QJsonDocument::Compact)));
    // The limit itself counts as high. A write-off without a known value is not flagged, and a
    // partly known one is judged by the part that is known.
    if (taken.valueMinor && *taken.valueMinor >= kReviewMinor)
      ReviewArea(store_, tr_)
          .flag(Flag{permission::kInventoryWasteRecord, tr_(QStringLiteral("review.waste_title")), summary,
                     id, staffId_, taken.valueMinor});
  });
  return WasteRecordedView({.id = id,
                            .summary = summary,
                            .quantity = input.quantity(),
                            .unit = input.unit(),
                            .valueMinor = taken.valueMinor});
}

}  // namespace simcore
