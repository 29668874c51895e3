// The large branch: every row written straight into the store in one write, shaped as simcore's own
// operations write them (the demo's rows show the shapes), so the screens read it as a real service's.
// Counts follow the demo's proportions: a quarter of the plain items have sizes, half take modifier
// groups, half have optionals, a fifth a picture; two combos to a deal; a third of the customers in
// the loyalty programme.

#include "large_branch.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace kavro::bench {

namespace {

// Fills an activated demo branch up to the asked size and reports what it then holds.
// fillLargeBranch checks the database and runs a Generator inside one store write, then takes a
// census over a connection of its own. The generator works in a fixed order, since each step draws
// on ids gathered by earlier ones: staff, menu, floor, customers, past sales, then today's open
// work. All choices come from one seeded stream, and rows go in through Rows, which also feeds a
// running digest. Sizes are totals: the rows already present are counted first and only the
// difference is added.
struct Words {
  const char* en;
  const char* ar;
};

// ---- the words names are made of ----------------------------------------------------------------

struct CategoryWords {
  Words name;
  // Empty for the demo's categories, whose rows exist already; only a new category writes its
  // colour.
  const char* color;
  qint64 low, high;  // price range, minor units
  bool drink;
  // menu() draws one of exactly three, so a category needs all of them filled in.
  Words bases[3];
};

// The demo's own categories first (their ids), then the new ones.
const char* const kDemoCategories[] = {"cat-coffee", "cat-tea", "cat-cold", "cat-bakery", "cat-food"};
// Matched to kDemoCategories by position: the two lists need the same order and length.
const CategoryWords kDemoCategoryWords[] = {
    {{"Coffee", "قهوة"}, "", 1000, 2200, true, {{"Latte", "لاتيه"}, {"Mocha", "موكا"}, {"Flat white", "فلات وايت"}}},
    {{"Tea", "شاي"}, "", 700, 1500, true, {{"Tea", "شاي"}, {"Chai", "تشاي"}, {"Infusion", "منقوع"}}},
    {{"Cold drinks", "مشروبات باردة"}, "", 900, 2000, true, {{"Lemonade", "ليموناضة"}, {"Iced tea", "شاي مثلج"}, {"Soda", "صودا"}}},
    {{"Bakery", "مخبوزات"}, "", 800, 1600, false, {{"Croissant", "كرواسون"}, {"Muffin", "مافن"}, {"Danish", "دانش"}}},
    {{"Sandwiches", "سندويشات"}, "", 1800, 3200, false, {{"Sandwich", "ساندويتش"}, {"Panini", "بانيني"}, {"Toastie", "توست"}}},
};
// Taken in order, so the first new category is the first entry. Past the end of the list menu()
// starts over and puts a number after the name.
const CategoryWords kNewCategories[] = {
    {{"Desserts", "حلويات"}, "#B5446E", 1400, 2800, false, {{"Cheesecake", "تشيز كيك"}, {"Pudding", "بودينغ"}, {"Tart", "تارت"}}},
    {{"Salads", "سلطات"}, "#4E8B3C", 1800, 3400, false, {{"Salad", "سلطة"}, {"Fattoush", "فتوش"}, {"Tabbouleh", "تبولة"}}},
    {{"Breakfast", "فطور"}, "#C9A227", 1600, 3600, false, {{"Omelette", "أومليت"}, {"Shakshuka", "شكشوكة"}, {"Foul", "فول"}}},
    {{"Juices", "عصائر"}, "#E07B24", 1200, 2200, true, {{"Juice", "عصير"}, {"Cocktail", "كوكتيل"}, {"Nectar", "نكتار"}}},
    {{"Smoothies", "سموذي"}, "#D0587E", 1600, 2600, true, {{"Smoothie", "سموذي"}, {"Shake", "ميلك شيك"}, {"Lassi", "لاسي"}}},
    {{"Pasta", "باستا"}, "#B8860B", 3200, 5600, false, {{"Penne", "بيني"}, {"Spaghetti", "سباغيتي"}, {"Fettuccine", "فيتوتشيني"}}},
    {{"Pizza", "بيتزا"}, "#C0392B", 3400, 6200, false, {{"Pizza", "بيتزا"}, {"Flatbread", "خبز مسطح"}, {"Calzone", "كالزوني"}}},
    {{"Burgers", "برغر"}, "#8E5A2B", 3400, 5800, false, {{"Burger", "برغر"}, {"Slider", "سلايدر"}, {"Melt", "ملت"}}},
    {{"Grills", "مشويات"}, "#7B3F2A", 4200, 7800, false, {{"Kebab", "كباب"}, {"Shish tawook", "شيش طاووق"}, {"Kofta", "كفتة"}}},
    {{"Soups", "شوربات"}, "#A66E2C", 1400, 2600, false, {{"Soup", "شوربة"}, {"Broth", "مرق"}, {"Bisque", "بيسك"}}},
    {{"Sides", "أطباق جانبية"}, "#9C8A3C", 800, 1800, false, {{"Fries", "بطاطس"}, {"Wedges", "ودجز"}, {"Rice", "أرز"}}},
    {{"Kids", "أطفال"}, "#3C8BC2", 1800, 2800, false, {{"Kids meal", "وجبة أطفال"}, {"Nuggets", "ناجتس"}, {"Mini pizza", "بيتزا صغيرة"}}},
    {{"Specialty coffee", "قهوة مختصة"}, "#5E3A24", 1600, 2800, true, {{"Pour-over", "قهوة مقطرة"}, {"Cold brew", "كولد برو"}, {"Cortado", "كورتادو"}}},
    {{"Hot chocolate", "شوكولاتة ساخنة"}, "#6B3E26", 1400, 2400, true, {{"Hot chocolate", "شوكولاتة ساخنة"}, {"Cocoa", "كاكاو"}, {"Sahlab", "سحلب"}}},
    {{"Frappés", "فرابيه"}, "#4F7CAC", 1800, 2800, true, {{"Frappé", "فرابيه"}, {"Granita", "غرانيتا"}, {"Slush", "سلاش"}}},
    {{"Mocktails", "موكتيل"}, "#2E9C8A", 1800, 3000, true, {{"Mojito", "موهيتو"}, {"Spritz", "سبريتز"}, {"Punch", "بانش"}}},
    {{"Cakes", "كيك"}, "#C27C8E", 1600, 3000, false, {{"Cake", "كيك"}, {"Roll", "رول"}, {"Loaf", "كيكة"}}},
    {{"Cookies", "كوكيز"}, "#A0703C", 600, 1400, false, {{"Cookie", "كوكيز"}, {"Biscotti", "بسكوتي"}, {"Blondie", "بلوندي"}}},
    {{"Wraps", "لفائف"}, "#B0623A", 2200, 3800, false, {{"Wrap", "راب"}, {"Shawarma", "شاورما"}, {"Burrito", "بوريتو"}}},
    {{"Bowls", "أطباق صحية"}, "#5C9A5A", 3000, 4800, false, {{"Bowl", "طبق"}, {"Poke", "بوكي"}, {"Grain bowl", "طبق حبوب"}}},
    {{"Arabic sweets", "حلويات عربية"}, "#C8962E", 1400, 3200, false, {{"Kunafa", "كنافة"}, {"Basbousa", "بسبوسة"}, {"Qatayef", "قطايف"}}},
    {{"Ice cream", "آيس كريم"}, "#7FB3D5", 1200, 2600, false, {{"Ice cream", "آيس كريم"}, {"Sundae", "سنداي"}, {"Gelato", "جيلاتو"}}},
    {{"Pancakes", "بان كيك"}, "#D4A04C", 2200, 3600, false, {{"Pancakes", "بان كيك"}, {"Waffle", "وافل"}, {"Crepe", "كريب"}}},
    {{"Mezze", "مقبلات"}, "#8A9A3C", 1200, 2600, false, {{"Hummus", "حمص"}, {"Mutabbal", "متبل"}, {"Falafel", "فلافل"}}},
};
// Twenty flavours over a category's three bases give 60 different item names before one needs a
// number.
const Words kFlavours[] = {
    {"Classic", "كلاسيك"}, {"House", "خاص"}, {"Spicy", "حار"}, {"Honey", "بالعسل"}, {"Saffron", "بالزعفران"},
    {"Rose", "بالورد"}, {"Pistachio", "بالفستق"}, {"Cardamom", "بالهيل"}, {"Date", "بالتمر"}, {"Lemon", "بالليمون"},
    {"Mint", "بالنعناع"}, {"Vanilla", "بالفانيليا"}, {"Caramel", "بالكراميل"}, {"Chocolate", "بالشوكولاتة"},
    {"Smoked", "مدخن"}, {"Garden", "بالخضار"}, {"Truffle", "بالكمأة"}, {"Sesame", "بالسمسم"}, {"Za'atar", "بالزعتر"},
    {"Berry", "بالتوت"},
};
const Words kOptionals[] = {
    {"Extra hot", "ساخن جداً"}, {"No sugar", "بدون سكر"}, {"Toasted", "محمص"},   {"Light ice", "ثلج خفيف"},
    {"No onion", "بدون بصل"},   {"Well done", "مستوي جيداً"}, {"Warmed", "مسخن"}, {"To share", "للمشاركة"},
    {"Cut in half", "مقسوم نصفين"}, {"No nuts", "بدون مكسرات"}, {"Sauce on the side", "الصوص جانباً"},
    {"Extra crispy", "مقرمش جداً"},
};

struct GroupFamily {
  Words name;
  bool single;  // one pick, required, with a default
  qint64 price;  // an option's price is 0 or this
  // groups() offers at least three options of a family, or all of them if it has fewer.
  std::vector<Words> options;
};
const GroupFamily kGroupFamilies[] = {
    {{"Sauce", "الصوص"}, false, 200,
     {{"Garlic sauce", "صوص الثوم"}, {"Tahini sauce", "صوص الطحينة"}, {"Chilli sauce", "صوص الفلفل"},
      {"BBQ sauce", "صوص باربكيو"}, {"Honey mustard", "خردل بالعسل"}, {"Ranch", "رانش"}, {"Sweet chilli", "فلفل حلو"},
      {"Ketchup", "كاتشب"}, {"Mayonnaise", "مايونيز"}}},
    {{"Side", "طبق جانبي"}, false, 600,
     {{"Fries", "بطاطس"}, {"Sweet potato fries", "بطاطا حلوة"}, {"Side salad", "سلطة جانبية"}, {"Coleslaw", "كول سلو"},
      {"Rice", "أرز"}, {"Onion rings", "حلقات البصل"}, {"Soup of the day", "شوربة اليوم"}}},
    {{"Spice level", "درجة الحرارة"}, true, 0,
     {{"Mild", "خفيف"}, {"Medium", "متوسط"}, {"Hot", "حار"}, {"Very hot", "حار جداً"}}},
    {{"Sweetness", "السكر"}, true, 0,
     {{"Regular", "عادي"}, {"No sugar", "بدون سكر"}, {"Less sugar", "سكر قليل"}, {"Extra sweet", "سكر زيادة"}}},
    {{"Ice", "الثلج"}, true, 0, {{"Regular ice", "ثلج عادي"}, {"No ice", "بدون ثلج"}, {"Light ice", "ثلج خفيف"}}},
    {{"Bread", "الخبز"}, true, 0,
     {{"White", "أبيض"}, {"Brown", "أسمر"}, {"Sourdough", "خبز العجين المخمر"}, {"Gluten-free", "خالٍ من الغلوتين"},
      {"Tortilla", "تورتيلا"}}},
    {{"Cheese", "الجبن"}, false, 300,
     {{"Cheddar", "شيدر"}, {"Mozzarella", "موزاريلا"}, {"Feta", "فيتا"}, {"Halloumi", "حلومي"}, {"Akkawi", "عكاوي"},
      {"Parmesan", "بارميزان"}}},
    {{"Topping", "الإضافات"}, false, 250,
     {{"Nuts", "مكسرات"}, {"Berries", "توت"}, {"Whipped cream", "كريمة مخفوقة"}, {"Sprinkles", "حبيبات ملونة"},
      {"Caramel drizzle", "صوص كراميل"}, {"Honey", "عسل"}, {"Cookie crumbs", "فتات البسكويت"}, {"Coconut", "جوز الهند"}}},
    {{"Protein", "البروتين"}, false, 800,
     {{"Chicken", "دجاج"}, {"Beef", "لحم"}, {"Shrimp", "روبيان"}, {"Tofu", "توفو"}, {"Egg", "بيض"}, {"Salmon", "سلمون"}}},
    {{"Dressing", "الصلصة"}, true, 0,
     {{"Lemon and oil", "ليمون وزيت"}, {"Balsamic", "بلسميك"}, {"Caesar", "سيزر"}, {"Yogurt", "لبن"}, {"Tahini", "طحينة"}}},
};

// Names may repeat among staff and customers, as 40 first names and 30 last names make 1,200
// pairs; rows are told apart by id. Both lists stay within Latin-1, which is how person() decodes
// them.
const char* const kFirstNames[] = {
    "Huda", "Faisal", "Mariam", "Omar", "Layla", "Samir", "Noura", "Khalid", "Reem", "Yousef", "Hind", "Nasser",
    "Dana", "Tariq", "Lina", "Majed", "Sara", "Fahad", "Amal", "Saud", "Rania", "Ali", "Jana", "Hamad",
    "Ghada", "Ziad", "Maha", "Adel", "Salma", "Bandar", "Aisha", "Waleed", "Rawan", "Sultan", "Dima", "Nawaf",
    "Lama", "Hassan", "Abeer", "Turki"};
const char* const kLastNames[] = {
    "Al-Harbi", "Al-Qahtani", "Saleh", "Haddad", "Mansour", "Nadim", "Al-Otaibi", "Rahman", "Idris", "Aziz",
    "Al-Ghamdi", "Al-Zahrani", "Al-Shehri", "Al-Dosari", "Al-Mutairi", "Salem", "Qadri", "Nasser", "Khoury",
    "Al-Anazi", "Al-Shammari", "Barakat", "Hijazi", "Farouk", "Al-Subaie", "Al-Rashid", "Kamal", "Yassin",
    "Al-Tamimi", "Sabbagh"};
const Words kSections[] = {{"Family hall", "قاعة العائلات"}, {"Upper floor", "الطابق العلوي"},
                           {"Garden", "الحديقة"},           {"Lounge", "الصالة"}};
// Goes with kSections by position, and gives table labels such as F1 or U3.
const char kSectionLetters[] = {'F', 'U', 'G', 'L'};
const Words kComboWords[] = {{"Meal", "وجبة"}, {"Combo", "كومبو"}, {"Box", "صندوق"}, {"Set", "طقم"}, {"Duo", "ثنائي"}};
const char* const kPictures[] = {"latte.png", "orange_juice.png", "croissant.png", "brownie.png"};
// The generator writes no ingredients of its own, so these ids have to match rows the branch
// already has.
const char* const kIngredients[] = {"ing-beans", "ing-milk", "ing-tea", "ing-orange", "ing-dough", "ing-halloumi",
                                    "ing-bread"};
const char* const kStepTexts[] = {"Warm the plate", "Prepare the base", "Cook to order", "Garnish and serve",
                                  "Check the order against the chit"};

// ---- the generator's own randomness: the same seed gives the same branch on every machine -----------

class Random {
 public:
  // The seed is the whole starting state; two objects with the same seed give the same sequence.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // SplitMix64: the state moves on by a fixed odd step and the output is a mixed copy of it. The
  // arithmetic relies on unsigned 64-bit wrap-around, so the types must stay unsigned.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // In [0, n).
  int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
  // Both ends are included: between(2, 4) is 2 + below(3), so 2, 3 or 4. When `high` is less than
  // `low` the result is `low`, and no number is drawn.
  int between(int low, int high) { return low + below(high - low + 1); }
  // The top 53 bits, as many as a double holds exactly, become a value in [0, 1). A chance of 0
  // therefore never comes true and a chance of 1 always does.
  bool chance(double p) { return double(next() >> 11) * 0x1.0p-53 < p; }
  // The vector must not be empty: below(0) gives 0, and there would be no element 0 to return.
  template <typename T>
  const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }
  template <typename T, size_t N>
  const T& pick(const T (&a)[N]) { return a[below(int(N))]; }

 private:
  std::uint64_t state_;
};

// A statement run once per row, whose every value also goes into the digest.
class Rows {
 public:
  // The statement is prepared once and run for many rows. The digest is held by reference, so it
  // has to outlive this object.
  Rows(SQLite::Database& db, const char* sql, QCryptographicHash& digest) : q_(db, sql), digest_(digest) {}
  template <typename... V>
  void operator()(const V&... values) {
    // SQLite takes new values only on a statement that has been reset; clearing the old bindings
    // keeps one row's values out of the next.
    q_.reset();
    q_.clearBindings();
    // The fold over the comma operator runs left to right, so the arguments fill parameters 1, 2,
    // 3 in the order of the call, and enter the digest in that order too.
    int i = 0;
    (bind(++i, values), ...);
    q_.exec();
    digest_.addData(QByteArrayView("\n", 1));
  }

 private:
  // The separator after each value keeps neighbours apart in the digest: "ab", "c" and "a", "bc"
  // give different bytes.
  void note(const QByteArray& bytes) {
    digest_.addData(bytes);
    digest_.addData(QByteArrayView("\x1f", 1));
  }
  void bind(int i, const QString& v) {
    const QByteArray utf8 = v.toUtf8();
    q_.bind(i, std::string(utf8.constData(), size_t(utf8.size())));
    note(utf8);
  }
  // Without this overload a string literal would go to the bool one, because a pointer converts to
  // bool before it converts to QString, and the row would hold 1.
  void bind(int i, const char* v) { bind(i, QString::fromUtf8(v)); }
  // An absent value is bound as SQL NULL.
  void bind(int i, const std::optional<QString>& v) {
    if (v) return bind(i, *v);
    q_.bind(i);
    note("\x00");
  }
  void bind(int i, std::nullopt_t) { bind(i, std::optional<QString>()); }
  void bind(int i, qint64 v) {
    q_.bind(i, static_cast<int64_t>(v));
    note(QByteArray::number(v));
  }
  // The int and bool overloads give those types an exact match; otherwise a plain int would be
  // ambiguous between the qint64 and double ones.
  void bind(int i, int v) { bind(i, qint64(v)); }
  void bind(int i, bool v) { bind(i, qint64(v ? 1 : 0)); }
  // Seventeen significant digits are enough to tell any two doubles apart, so a change in the last
  // bit still changes the digest.
  void bind(int i, double v) {
    q_.bind(i, v);
    note(QByteArray::number(v, 'g', 17));
  }
  void bind(int i, const std::optional<qint64>& v) {
    if (v) return bind(i, *v);
    q_.bind(i);
    note("\x00");
  }
  // Stored as a blob but hashed as hex text, in which the separator byte cannot occur.
  void bind(int i, const QByteArray& v) {
    q_.bind(i, v.constData(), int(v.size()));
    note(v.toHex());
  }

  SQLite::Statement q_;
  QCryptographicHash& digest_;
};

// UTC with milliseconds, as in 2024-01-02T03:04:05.678Z. The fixed width means that comparing the
// texts compares the times.
QString stamp(const QDateTime& at) {
  return at.toUTC().toString(Qt::ISODateWithMs);
}

// QJsonObject keeps its keys sorted, so equal content always gives the same text, whatever the
// order of insertion, and the digest stays repeatable.
QString json(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
QString json(const QJsonArray& a) {
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Tax included at the branch's rate, as simcore works it out.
qint64 taxOf(qint64 total, double rate) {
  // The tax is taken out of a total that already holds it: 1150 at a rate of 0.15 gives 1150 ×
  // 0.15 / 1.15 = 150. The rate is a fraction, not a percentage, and the result is rounded to the
  // nearest minor unit.
  return std::llround(double(total) * rate / (1 + rate));
}

// Pads with zeros but never cuts: 7 becomes 0007 and 12345 stays as it is.
QString padded(qint64 n, int width = 4) {
  return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// What the generator knows of each item it may sell.
struct Item {
  QString id, name, categoryId;
  qint64 price = 0;
  // Runs in step with `sizePrices`: entry n of one belongs to entry n of the other. Both are empty
  // for an item sold at `price` alone.
  QStringList sizes;
  QList<qint64> sizePrices;
  bool drink = false;
  bool combo = false;
  QJsonArray parts;  // a combo's default picks, as a sale's line keeps them
};

struct Till {
  QString id, staffId;
  QDateTime opened, closed;
  qint64 cash = 0;  // cash taken less cash paid back
  // Money by method other than cash, tips included and refunds taken off. The map's order by key
  // fixes the order in which the reconciliation rows are written.
  std::map<QString, qint64> byMethod;
};

class Generator {
 public:
  // The time is read once here, and every date is counted from it. The dates enter the digest, so
  // two runs agree only with the same seed, sizes, starting rows and clock.
  Generator(SQLite::Database& db, std::uint64_t seed, const BranchSize& size)
      : db_(db), random_(seed), size_(size), digest_(QCryptographicHash::Sha256),
        now_(simcore::SimClock::now().toUTC()) {
    SQLite::Statement branch(db_, "SELECT utc_offset_minutes, tax_rate FROM branch LIMIT 1");
    if (!branch.executeStep()) throw std::runtime_error("the database holds no branch");
    offsetSeconds_ = branch.getColumn(0).getInt() * 60;
    taxRate_ = branch.getColumn(1).getDouble();
    // Finds the branch's own midnight and keeps it as a UTC instant. With an offset of 180
    // minutes, 22:30 UTC on the 1st is 01:30 on the 2nd at the branch, whose day began at 21:00
    // UTC on the 1st.
    const QDateTime local = now_.toOffsetFromUtc(offsetSeconds_);
    midnight_ = QDateTime(local.date(), QTime(0, 0), Qt::OffsetFromUTC, offsetSeconds_).toUTC();
  }

  // past() must run before today(): it renumbers the demo's bills, and today() goes on counting
  // from the number of bills then in the table.
  QByteArray run() {
    staff();
    menu();
    floor();
    customers();
    past();
    today();
    // Covers the values that went through Rows, in the order they were written; the renumbering
    // that past() does with plain SQL is not part of it.
    return digest_.result().toHex();
  }

 private:
  Rows rows(const char* sql) { return Rows(db_, sql, digest_); }
  // Returns the first column of the first row, so it serves for a MAX as well as for a COUNT.
  qint64 count(const char* sql) { return db_.execAndGet(sql).getInt64(); }
  // Callers whose result is indexed by a random draw give an ORDER BY; without it SQLite promises
  // no order, and the same draw could name another row.
  QStringList ids(const char* sql) {
    QStringList out;
    SQLite::Statement q(db_, sql);
    while (q.executeStep()) out << QString::fromStdString(q.getColumn(0).getString());
    return out;
  }
  QString person(Random& r) {
    return QString::fromLatin1(r.pick(kFirstNames)) + QLatin1Char(' ') + QString::fromLatin1(r.pick(kLastNames));
  }
  // Draws in whole hundreds, so prices have no odd minor units: 1000 to 2200 becomes a draw from
  // 10 to 22, times 100.
  qint64 price(qint64 low, qint64 high) { return qint64(random_.between(int(low / 100), int(high / 100))) * 100; }

  // ---- people ----------------------------------------------------------------------------------

  void staff() {
    // Verifiers of PINs nobody knows: the demo's four stay the people who sign in.
    auto put = rows("INSERT INTO staff (id, display_name, role, pin_form, pin_salt, pin_hash) VALUES (?, ?, ?, 'key', x'', ?)");
    // Zero or negative when the branch already has enough staff; the loop below then adds nobody.
    const int extra = size_.staff - int(count("SELECT COUNT(*) FROM staff"));
    for (int i = 1; i <= extra; ++i) {
      // Of every ten, four are tellers, four waiters, one kitchen and one manager: 1 to 3 and 10
      // are tellers, 4 to 7 waiters, 8 is kitchen and 9 a manager.
      const char* role = i % 10 < 4 ? "teller" : i % 10 < 8 ? "waiter" : i % 10 < 9 ? "kitchen" : "branch_manager";
      // The array starts uninitialised; four draws of 8 bytes fill all 32.
      QByteArray key(32, Qt::Uninitialized);
      for (int b = 0; b < 32; b += 8) {
        const std::uint64_t v = random_.next();
        std::memcpy(key.data() + b, &v, 8);
      }
      const QString id = QStringLiteral("lg-stf-%1").arg(i);
      put(id, person(random_), QString::fromLatin1(role), key);
      if (QLatin1String(role) == QLatin1String("teller")) tellers_ << id;
      if (QLatin1String(role) == QLatin1String("waiter")) waiters_ << id;
    }
    // Added whatever the count above, so the lists are never empty when a sale or a bill draws
    // from them.
    tellers_ << QStringLiteral("stf-teller-01");
    waiters_ << QStringLiteral("stf-waiter-01");
    // Read back from the table so that the demo's managers count too. past() approves refunds with
    // the first one, so there has to be at least one.
    managers_ = ids("SELECT id FROM staff WHERE role = 'branch_manager' ORDER BY rowid");
  }

  // ---- the menu --------------------------------------------------------------------------------

  void menu() {
    auto category = rows("INSERT INTO categories (id, name, alt_name, sort_order, color) VALUES (?, ?, ?, ?, ?)");
    // `words` points into the static tables above; `items` is a running count that steers where
    // the next item goes.
    struct Cat {
      QString id;
      const CategoryWords* words;
      int items;
    };
    std::vector<Cat> cats;
    // The categories already there join with their present item counts, so the filling below evens
    // them out with the new ones. cat-meals is not among them: it is left to the combos.
    for (size_t i = 0; i < std::size(kDemoCategories); ++i) {
      const QString id = QString::fromLatin1(kDemoCategories[i]);
      SQLite::Statement n(db_, "SELECT COUNT(*) FROM items WHERE category_id = ?");
      n.bind(1, id.toStdString());
      n.executeStep();
      cats.push_back({id, &kDemoCategoryWords[i], n.getColumn(0).getInt()});
    }
    int order = int(count("SELECT COALESCE(MAX(sort_order), 0) FROM categories"));
    const int newCategories = size_.categories - int(count("SELECT COUNT(*) FROM categories"));
    for (int i = 0; i < newCategories; ++i) {
      const CategoryWords& w = kNewCategories[size_t(i) % std::size(kNewCategories)];
      const QString id = QStringLiteral("lg-cat-%1").arg(i + 1);
      // With 24 entries in the list, the 25th new category is "Desserts 25".
      const QString suffix = i < int(std::size(kNewCategories)) ? QString() : QStringLiteral(" %1").arg(i + 1);
      category(id, QString::fromUtf8(w.name.en) + suffix, QString::fromUtf8(w.name.ar) + suffix, ++order,
               QString::fromLatin1(w.color));
      cats.push_back({id, &w, 0});
    }

    // The groups come first, because the items below attach themselves to the ids this collects.
    groups();
    // Read before any item is inserted, so these are the demo's own pictures, which the new items
    // share.
    pictures_ = ids("SELECT DISTINCT image_path FROM items WHERE image_path IS NOT NULL ORDER BY image_path");
    // Also before the inserts: read later, the query would return the generated items as well and
    // they would be in `items_` twice.
    for (Item& demo : demoItems()) items_.push_back(demo);

    auto item = rows(
        "INSERT INTO items (id, name, alt_name, category_id, price_minor, image_path, kind, sort_order, station_id) "
        "VALUES (?, ?, ?, ?, ?, ?, 'item', ?, ?)");
    auto sized = rows("INSERT INTO item_sizes (id, item_id, label, price_minor, sort_order) VALUES (?, ?, ?, ?, ?)");
    auto itemGroup = rows("INSERT INTO item_modifier_groups (item_id, group_id, sort_order) VALUES (?, ?, ?)");
    auto optional = rows(
        "INSERT INTO optionals (id, item_id, name, alt_name, price_minor, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
    auto recipe = rows(
        "INSERT INTO recipe_lines (item_id, size_label, ingredient_id, quantity, unit, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
    auto step = rows("INSERT INTO recipe_steps (item_id, step, text) VALUES (?, ?, ?)");

    // Plain items go round the categories (the combos have theirs) until the menu is full.
    const int plain = size_.items - int(count("SELECT COUNT(*) FROM items")) - (size_.combos - int(count("SELECT COUNT(*) FROM combos")));
    // New items are sorted after all existing ones; the combos later carry on from where this
    // count ends.
    int itemOrder = int(count("SELECT COALESCE(MAX(sort_order), 0) FROM items"));
    std::map<QString, QSet<QString>> named;
    // `n` counts items made while `at` walks the categories, and a skipped category does not use
    // up an item. The target leaves room for the new combos, since each of them adds an items row
    // of its own.
    for (int n = 0, at = 0; n < plain; ++at) {
      Cat& c = cats[size_t(at) % cats.size()];
      // Only a category with the fewest items takes one. From counts 3, 1, 0 the third gets an
      // item, then the second and third in turn until all hold 3. Some category is always at the
      // minimum, so the walk cannot stall.
      const int fewest = std::min_element(cats.begin(), cats.end(), [](const Cat& a, const Cat& b) { return a.items < b.items; })->items;
      if (c.items > fewest) continue;
      ++c.items;
      ++n;
      const CategoryWords& w = *c.words;
      QString en, ar;
      // A taken name is drawn again, and the next draw replaces the numbered form built at the end
      // of the pass. The number therefore stays only when the hundredth draw also hits a taken
      // name, which is bound to happen once all 60 pairs are used.
      for (int tries = 0; tries < 100; ++tries) {
        const Words& base = w.bases[random_.below(3)];
        const Words& flavour = random_.pick(kFlavours);
        en = QString::fromUtf8(flavour.en) + QLatin1Char(' ') + QString::fromUtf8(base.en).toLower();
        ar = QString::fromUtf8(base.ar) + QLatin1Char(' ') + QString::fromUtf8(flavour.ar);
        if (!named[c.id].contains(en)) break;
        en += QStringLiteral(" %1").arg(c.items);
        ar += QStringLiteral(" %1").arg(c.items);
      }
      named[c.id].insert(en);
      Item it;
      it.id = QStringLiteral("lg-it-%1").arg(n);
      it.name = en;
      it.categoryId = c.id;
      it.price = price(w.low, w.high);
      it.drink = w.drink;
      // The chance is drawn only if there are pictures at all, so a branch without them takes a
      // different path through the random stream.
      const std::optional<QString> picture =
          !pictures_.isEmpty() && random_.chance(0.2) ? std::optional<QString>(pictures_[random_.below(int(pictures_.size()))])
                                                      : std::nullopt;
      // About a tenth of the drinks name the bar; every other item leaves its station NULL.
      const std::optional<QString> station =
          it.drink && random_.chance(0.1) ? std::optional<QString>(QStringLiteral("st-bar")) : std::nullopt;
      item(it.id, en, ar, c.id, it.price, picture, ++itemOrder, station);

      if (random_.chance(0.27)) {
        static const QStringList kSizeSets[] = {{QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")},
                                                {QStringLiteral("Single"), QStringLiteral("Double")},
                                                {QStringLiteral("Regular"), QStringLiteral("Large")}};
        it.sizes = kSizeSets[random_.below(3)];
        for (int s = 0; s < it.sizes.size(); ++s) {
          // Each size costs 300 more than the one before, and the first costs the item's own
          // price: 1500 gives 1500, 1800 and 2100.
          it.sizePrices << it.price + 300 * s;
          sized(QStringLiteral("%1-s%2").arg(it.id).arg(s + 1), it.id, it.sizes[s], it.sizePrices.back(), s + 1);
        }
      }
      if (random_.chance(0.53)) {
        const int take = random_.between(1, 3);
        QSet<QString> taken;
        for (int g = 0; g < take; ++g) {
          const QString& group = groupIds_[size_t(random_.below(int(groupIds_.size())))];
          // A group drawn twice is dropped, not drawn again, so an item can end up with fewer
          // groups than `take`. Numbering by the size of the set keeps the sort order free of
          // gaps.
          if (taken.contains(group)) continue;
          taken.insert(group);
          itemGroup(it.id, group, int(taken.size()));
        }
      }
      if (random_.chance(0.53)) {
        const int take = random_.between(1, 2);
        for (int o = 0; o < take; ++o) {
          const Words& w2 = kOptionals[(size_t(random_.below(int(std::size(kOptionals)))) + size_t(o)) % std::size(kOptionals)];
          optional(QStringLiteral("%1-o%2").arg(it.id).arg(o + 1), it.id, QString::fromUtf8(w2.en), QString::fromUtf8(w2.ar),
                   qint64(random_.chance(0.3) ? 200 : 0), o + 1);
        }
      }
      if (random_.chance(0.4)) {
        const int lines = random_.between(1, 2);
        for (int l = 0; l < lines; ++l)
          recipe(it.id, std::nullopt, QString::fromLatin1(kIngredients[random_.below(int(std::size(kIngredients)))]),
                 double(random_.between(1, 200)), QStringLiteral("g"), l + 1);
      }
      if (random_.chance(0.2))
        for (int s = 0; s < 3; ++s) step(it.id, s + 1, QString::fromLatin1(kStepTexts[(s + random_.below(2)) % 5]));
      // Added only now that the sizes are filled in, because the vector keeps a copy.
      items_.push_back(it);
    }
    // Combos are put together from the finished plain items, and the deals come last, leaving the
    // combos out by their flag.
    combos(itemOrder);
    deals();
  }

  // The demo's items as the generator sells them in the past.
  std::vector<Item> demoItems() {
    std::vector<Item> out;
    SQLite::Statement q(db_, "SELECT id, name, category_id, price_minor, kind FROM items ORDER BY rowid");
    // One prepared query serves every item in turn; its sort order makes the first size the
    // default that combos use.
    SQLite::Statement s(db_, "SELECT label, price_minor FROM item_sizes WHERE item_id = ? ORDER BY sort_order");
    while (q.executeStep()) {
      // Rows of any other kind are left out, so a sale in the past never picks one of the demo's
      // combos.
      if (q.getColumn(4).getString() != "item") continue;
      Item it;
      it.id = QString::fromStdString(q.getColumn(0).getString());
      it.name = QString::fromStdString(q.getColumn(1).getString());
      it.categoryId = QString::fromStdString(q.getColumn(2).getString());
      it.price = q.getColumn(3).getInt64();
      // The loop has stepped this statement for the previous item, and SQLite refuses a new
      // binding until it is reset.
      s.reset();
      s.bind(1, it.id.toStdString());
      while (s.executeStep()) {
        it.sizes << QString::fromStdString(s.getColumn(0).getString());
        it.sizePrices << s.getColumn(1).getInt64();
      }
      out.push_back(it);
    }
    return out;
  }

  void groups() {
    auto group = rows(
        "INSERT INTO modifier_groups (id, name, alt_name, kind, addon_type, required, min_picks, max_picks, "
        "default_option_id) VALUES (?, ?, ?, 'addon', ?, ?, ?, ?, ?)");
    auto addon = rows("INSERT INTO addons (id, name, alt_name, addon_type, price_minor) VALUES (?, ?, ?, ?, ?)");
    auto option = rows("INSERT INTO modifier_options (group_id, addon_id, sort_order) VALUES (?, ?, ?)");
    // As many groups to an item as the demo has (5 to 19), each with add-ons of its own type.
    const qint64 demoGroups = count("SELECT COUNT(*) FROM modifier_groups");
    // At least 1, so that an empty menu does not lead to a division by zero.
    const qint64 demoItems = std::max<qint64>(1, count("SELECT COUNT(*) FROM items"));
    // Keeps the demo's ratio of groups to items: with 5 groups to 19 items, a menu of 1,000 should
    // have 263, so 258 are added. It relies on running before the new items are inserted.
    const int wanted = int(std::llround(double(size_.items) * double(demoGroups) / double(demoItems))) - int(demoGroups);
    for (int g = 1; g <= wanted; ++g) {
      const GroupFamily& f = kGroupFamilies[size_t(random_.below(int(std::size(kGroupFamilies))))];
      const QString id = QStringLiteral("lg-mg-%1").arg(g);
      // A type of its own for each group, so that its add-ons are not shared with another group of
      // the same family.
      const QString type = QStringLiteral("lg-type-%1").arg(g);
      const int n = random_.between(std::min<int>(3, int(f.options.size())), int(f.options.size()));
      // The options are a run from a random start that wraps round. As the run is never longer
      // than the family, no option comes twice: three options from a start of 2 are 2, 0 and 1.
      const int first = random_.below(int(f.options.size()));
      QStringList addonIds;
      for (int o = 0; o < n; ++o) {
        const Words& w = f.options[size_t(first + o) % f.options.size()];
        const QString addonId = QStringLiteral("lg-ad-%1-%2").arg(g).arg(o + 1);
        addon(addonId, QString::fromUtf8(w.en), QString::fromUtf8(w.ar), type,
              f.single ? qint64(0) : (random_.chance(0.3) ? qint64(0) : f.price));
        addonIds << addonId;
      }
      // Single choices take one; a third of the others have no cap.
      std::optional<qint64> maxPicks = 1;
      // NULL stands for no cap. Otherwise the cap lies between 2 and the number of options, which
      // is at least 3 in every family listed.
      if (!f.single) maxPicks = random_.chance(0.3) ? std::nullopt : std::optional<qint64>(random_.between(2, n));
      // Written after its add-ons, because a single choice names the first of them as its default,
      // and before the options that name the group.
      group(id, QString::fromUtf8(f.name.en), QString::fromUtf8(f.name.ar), type, f.single, qint64(f.single ? 1 : 0),
            maxPicks, f.single ? std::optional<QString>(addonIds.first()) : std::nullopt);
      for (int o = 0; o < addonIds.size(); ++o) option(id, addonIds[o], o + 1);
      groupIds_.push_back(id);
    }
    // The filter leaves out the groups inserted just above, which are in the list already.
    for (const QString& demo : ids("SELECT id FROM modifier_groups WHERE id NOT LIKE 'lg-%' ORDER BY rowid"))
      groupIds_.push_back(demo);
  }

  void combos(int itemOrder) {
    auto item = rows(
        "INSERT INTO items (id, name, alt_name, category_id, price_minor, kind, sort_order) VALUES (?, ?, ?, 'cat-meals', ?, ?, ?)");
    auto combo = rows("INSERT INTO combos (id, item_id, kind, price_minor) VALUES (?, ?, ?, ?)");
    auto slot = rows("INSERT INTO combo_slots (id, combo_id, label, alt_label, qty, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
    auto choice = rows(
        "INSERT INTO combo_choices (slot_id, item_id, size_label, upcharge_minor, is_default) VALUES (?, ?, ?, ?, ?)");
    std::vector<const Item*> food, drinks;
    for (const Item& it : items_) (it.drink ? drinks : food).push_back(&it);
    // The same count of missing combos that menu() set aside when it worked out the number of
    // plain items.
    const int wanted = size_.combos - int(count("SELECT COUNT(*) FROM combos"));
    for (int c = 1; c <= wanted; ++c) {
      const QString itemId = QStringLiteral("lg-cb-it-%1").arg(c);
      const QString comboId = QStringLiteral("cb-") + itemId;
      const Words& word = kComboWords[size_t(c) % std::size(kComboWords)];
      const Words& flavour = random_.pick(kFlavours);
      // Every fourth one is a meal, the others are combos; both the item row and the combo row
      // carry that kind.
      const bool meal = c % 4 == 0;
      Item it;
      it.id = itemId;
      it.name = QString::fromUtf8(flavour.en) + QLatin1Char(' ') + QString::fromUtf8(word.en).toLower() + QStringLiteral(" %1").arg(c);
      it.combo = true;
      it.categoryId = QStringLiteral("cat-meals");
      struct SlotPlan {
        Words label;
        const std::vector<const Item*>* from;
      };
      // Two slots always, and a third, again from the food, about half the time.
      std::vector<SlotPlan> plan{{{"Main", "الطبق الرئيسي"}, &food}, {{"Drink", "مشروب"}, &drinks}};
      if (random_.chance(0.5)) plan.push_back({{"Extra", "إضافة"}, &food});
      qint64 defaults = 0;
      std::vector<std::pair<QString, std::vector<std::tuple<const Item*, qint64, bool>>>> slots;
      for (size_t s = 0; s < plan.size(); ++s) {
        const int choices = random_.between(2, 4);
        std::vector<std::tuple<const Item*, qint64, bool>> picked;
        QSet<QString> seen;
        // The first pick becomes the default, with no upcharge. Later ones cost 0 to 300 more, and
        // a repeated item is dropped, so a slot holds one to four choices and always exactly one
        // default.
        for (int k = 0; k < choices; ++k) {
          const Item* pick = (*plan[s].from)[size_t(random_.below(int(plan[s].from->size())))];
          if (seen.contains(pick->id)) continue;
          seen.insert(pick->id);
          picked.emplace_back(pick, picked.empty() ? 0 : qint64(random_.between(0, 3) * 100), picked.empty());
        }
        const Item* def = std::get<0>(picked.front());
        // A default with sizes counts at its first size, the same one that the part and the choice
        // row name.
        defaults += def->sizePrices.isEmpty() ? def->price : def->sizePrices.front();
        QJsonObject part{{"extraMinor", 0}, {"extras", QJsonArray()}, {"modifiers", QJsonArray()}, {"name", def->name}, {"qty", 1}};
        if (!def->sizes.isEmpty()) part.insert(QStringLiteral("size"), def->sizes.front());
        it.parts.append(part);
        slots.emplace_back(QString(), std::move(picked));
      }
      // The sum of the defaults less 15%, rounded down to a whole hundred and never below 500.
      // Integer division does the rounding from left to right: 4700 × 85 / 100 is 3995, then 39,
      // then 3900.
      it.price = std::max<qint64>(500, defaults * 85 / 100 / 100 * 100);
      item(itemId, it.name,
           QString::fromUtf8(word.ar) + QLatin1Char(' ') + QString::fromUtf8(flavour.ar) + QStringLiteral(" %1").arg(c),
           it.price, QString::fromLatin1(meal ? "meal" : "combo"), ++itemOrder);
      combo(comboId, itemId, QString::fromLatin1(meal ? "meal" : "combo"), it.price);
      // The slots are written in a second pass, because the item and combo rows before them need
      // the price, which is known only when every slot has its default.
      for (size_t s = 0; s < slots.size(); ++s) {
        const QString slotId = QStringLiteral("%1-%2").arg(comboId).arg(s + 1);
        slot(slotId, comboId, QString::fromUtf8(plan[s].label.en), QString::fromUtf8(plan[s].label.ar), qint64(1), int(s + 1));
        for (const auto& [pick, upcharge, isDefault] : slots[s].second)
          choice(slotId, pick->id, pick->sizes.isEmpty() ? std::nullopt : std::optional<QString>(pick->sizes.front()), upcharge,
                 isDefault);
      }
      items_.push_back(it);
    }
  }

  void deals() {
    auto deal = rows(
        "INSERT INTO deals (id, name, alt_name, kind, buy_count, price_minor, percent, amount_minor) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto dealItem = rows("INSERT INTO deal_items (deal_id, item_id) VALUES (?, ?)");
    // Items with sizes are left out, so that each item here has the one price the bundle is worked
    // out from. The pointers hold because `items_` does not grow after the combos are made.
    std::vector<const Item*> plain;
    for (const Item& it : items_)
      if (!it.combo && it.sizes.isEmpty()) plain.push_back(&it);
    const int wanted = size_.deals - int(count("SELECT COUNT(*) FROM deals"));
    for (int d = 1; d <= wanted; ++d) {
      const QString id = QStringLiteral("lg-deal-%1").arg(d);
      // Needs at least one item without sizes, or there is nothing to draw from.
      const Item* first = plain[size_t(random_.below(int(plain.size())))];
      std::vector<const Item*> in{first};
      // Up to three more items of the same category join the first, each with a chance of 0.3,
      // taken in menu order.
      for (const Item* it : plain)
        if (it->categoryId == first->categoryId && it != first && in.size() < 4 && random_.chance(0.3)) in.push_back(it);
      // The kinds take turns, starting with percent_off at d = 1. Each fills only its own value
      // column and leaves the other two NULL.
      switch (d % 3) {
        case 0:
          // Two at the first item's price less 15%, cut to a whole hundred: at 1800 that is 3060,
          // so the name says 30 and the price is 3000. The names and the price repeat the same
          // formula and must change together.
          deal(id, QStringLiteral("2 for SAR %1").arg(first->price * 2 * 85 / 100 / 100),
               QStringLiteral("2 بـ %1 ر.س").arg(first->price * 2 * 85 / 100 / 100), QStringLiteral("bundle_price"), qint64(2),
               std::optional<qint64>(first->price * 2 * 85 / 100 / 100 * 100), std::optional<double>(), std::optional<qint64>());
          break;
        case 1:
          // The percentage is stored as a fraction, 0.10 for 10%.
          deal(id, QStringLiteral("10% off 3"), QStringLiteral("خصم 10% على 3"), QStringLiteral("percent_off"), qint64(3),
               std::optional<qint64>(), std::optional<double>(0.10), std::optional<qint64>());
          break;
        default:
          deal(id, QStringLiteral("SAR 5 off 2"), QStringLiteral("خصم 5 ر.س على 2"), QStringLiteral("amount_off"), qint64(2),
               std::optional<qint64>(), std::optional<double>(), std::optional<qint64>(500));
      }
      for (const Item* it : in) dealItem(id, it->id);
    }
  }

  // ---- the floor -------------------------------------------------------------------------------

  void floor() {
    auto section = rows("INSERT INTO sections (id, name, sort_order, width, height) VALUES (?, ?, ?, ?, ?)");
    auto table = rows(
        "INSERT INTO floor_tables (id, section_id, label, seats, shape, x, y, width, height, rotation) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Sections and tables are both the missing numbers; all new tables go into the new sections,
    // and the demo's sections keep what they have.
    const int sections = size_.sections - int(count("SELECT COUNT(*) FROM sections"));
    const int tables = size_.tables - int(count("SELECT COUNT(*) FROM floor_tables"));
    int order = int(count("SELECT COALESCE(MAX(sort_order), 0) FROM sections"));
    constexpr int kColumns = 7, kPitch = 150;
    for (int s = 0, made = 0; s < sections; ++s) {
      // Shares out what is left over the sections still to come, so nothing is lost to rounding:
      // 50 tables in 4 sections become 12, 12, 13 and 13.
      const int here = (tables - made) / (sections - s);
      // Rounds up, so a last row that is only partly filled still gets its height: 12 tables at 7
      // a row need 2 rows.
      const int rowsOfTables = (here + kColumns - 1) / kColumns;
      const QString id = QStringLiteral("lg-sec-%1").arg(s + 1);
      section(id, QString::fromUtf8(kSections[size_t(s) % std::size(kSections)].en), ++order, kColumns * kPitch + 60,
              rowsOfTables * kPitch + 60);
      for (int t = 0; t < here; ++t) {
        const int seats = 2 + 2 * random_.below(3);
        const bool round = seats == 2 && random_.chance(0.5);
        // The widest table is 130, which leaves 20 free at a pitch of 150. The last column starts
        // at 40 + 6 × 150 = 940 and ends by 1070, inside the section's width of 1110.
        const double w = seats >= 6 ? 130 : round ? 90 : 100, h = seats >= 6 ? 80 : round ? 90 : 100;
        const QString tableId = QStringLiteral("lg-tb-%1").arg(made + t + 1);
        table(tableId, id, QStringLiteral("%1%2").arg(QLatin1Char(kSectionLetters[size_t(s) % 4])).arg(t + 1), qint64(seats),
              QString::fromLatin1(round ? "round" : seats >= 6 ? "rect" : "square"), double(40 + (t % kColumns) * kPitch),
              double(40 + (t / kColumns) * kPitch), w, h, double(random_.chance(0.1) ? 45 : 0));
        // Only the generated tables are kept here, so today() seats and books nobody at the demo's
        // own.
        tables_ << tableId;
      }
      made += here;
    }
  }

  // ---- customers -------------------------------------------------------------------------------

  void customers() {
    auto customer = rows("INSERT INTO customers (id, name, phone, created_at) VALUES (?, ?, ?, ?)");
    auto address = rows("INSERT INTO customer_addresses (id, customer_id, label, line, note, uses) VALUES (?, ?, ?, ?, ?, ?)");
    auto member = rows(
        "INSERT INTO loyalty_members (id, customer_id, name, card_code, phone, balance) VALUES (?, ?, ?, ?, ?, ?)");
    static const char* const kStreets[] = {"Olaya Street", "Tahlia Street", "King Fahd Road", "Prince Sultan Road",
                                           "Al Urubah Road", "Takhassusi Street"};
    static const char* const kLabels[] = {"Home", "Office", "Work", "Parents"};
    const int wanted = size_.customers - int(count("SELECT COUNT(*) FROM customers"));
    for (int c = 1; c <= wanted; ++c) {
      const QString id = QStringLiteral("lg-cus-%1").arg(c);
      const QString name = person(random_);
      // Distinct numbers, spread over the range as real ones are.
      const QString phone = QStringLiteral("+9665%1").arg(10000000 + (qint64(c) * 7919) % 89999999, 8, 10, QLatin1Char('0'));
      customer(id, name, phone, stamp(now_.addDays(-random_.between(1, 700))));
      // Only generated customers are remembered. Sales, online orders and bookings draw from this
      // list, so the size asked for must add at least one.
      customers_.push_back({id, name, phone});
      // Having addresses and being a member are drawn separately, so a customer may have both, one
      // or neither.
      if (random_.chance(1.0 / 3)) {
        const int n = random_.between(1, 3);
        for (int a = 0; a < n; ++a)
          address(QStringLiteral("%1-a%2").arg(id).arg(a + 1), id, QString::fromLatin1(kLabels[a % 4]),
                  QStringLiteral("%1, building %2").arg(QLatin1String(random_.pick(kStreets))).arg(random_.between(1, 90)),
                  std::nullopt, qint64(random_.between(0, 12)));
      }
      if (random_.chance(1.0 / 3))
        member(QStringLiteral("lg-lm-%1").arg(c), id, name, QStringLiteral("KV-%1").arg(20000 + c), phone,
               qint64(random_.between(0, 8)));
    }
  }

  // ---- a sale's lines and money ---------------------------------------------------------------

  struct Line {
    // Points into `items_`, which is complete once menu() has returned; baskets are drawn only
    // after that.
    const Item* item;
    QString size;
    // `unit` is the price of one piece in minor units, at the chosen size.
    qint64 qty, unit;
  };
  // Between one and `most` lines. The draws are independent, so the same item can stand on two
  // lines.
  std::vector<Line> basket(int most) {
    std::vector<Line> out;
    const int n = random_.between(1, most);
    for (int l = 0; l < n; ++l) {
      const Item& it = items_[size_t(random_.below(int(items_.size())))];
      Line line{&it, QString(), qint64(random_.chance(0.8) ? 1 : random_.between(2, 3)), it.price};
      // The chosen size replaces the item's own price. Combos carry no sizes and stay at `price`.
      if (!it.sizes.isEmpty()) {
        const int s = random_.below(int(it.sizes.size()));
        line.size = it.sizes[s];
        line.unit = it.sizePrices[s];
      }
      out.push_back(line);
    }
    return out;
  }
  // A bill's line also keeps its kind and unit price in the JSON, since its row has no columns for
  // them; a sale's line has both as columns.
  static QJsonObject lineConfig(const Line& l, bool forBill) {
    QJsonObject config{{"extras", QJsonArray()}, {"modifiers", QJsonArray()}};
    if (!l.size.isEmpty()) config.insert(QStringLiteral("size"), l.size);
    if (l.item->combo) config.insert(QStringLiteral("parts"), l.item->parts);
    if (forBill) {
      config.insert(QStringLiteral("kind"), QString::fromLatin1(l.item->combo ? "combo" : "item"));
      config.insert(QStringLiteral("unitMinor"), l.unit);
    }
    return config;
  }

  // ---- the days before the demo's: closed tills full of sales ----------------------------------

  void past() {
    // The past comes first: the demo's own sales, bills and tills are numbered after it.
    const int days = (size_.pastSales + size_.salesPerDay - 1) / size_.salesPerDay;

    // A till is written before its sales (their key names it) and counted after them.
    auto till = rows(
        "INSERT INTO tills (id, staff_id, label, opening_float_minor, opened_at, closed_at, status, suggested_minor, "
        "closed_by, synced_at) VALUES (?, ?, ?, 50000, ?, ?, 'closed', 50000, ?, ?)");
    auto counted = rows("UPDATE tills SET declared_minor = ?, difference_minor = ?, note = ? WHERE id = ?");
    auto reconciled = rows(
        "INSERT INTO till_reconciliation (till_id, method_id, system_minor, status) VALUES (?, ?, ?, 'checked')");
    auto order = rows(
        "INSERT INTO orders (id, number, display_ref, order_type, status, till_id, staff_id, ticket_id, table_id, "
        "customer_id, customer_name, subtotal_minor, discount_minor, tax_minor, tip_minor, total_minor, tax_rate, "
        "tax_inclusive, dine_in, created_at, voided_at, void_reason, method_id, delivery_fee_minor) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)");
    auto line = rows(
        "INSERT INTO order_lines (id, order_id, position, item_id, name, kind, qty, unit_minor, line_total_minor, config) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto pay = rows(
        "INSERT INTO payments (id, order_id, method_id, amount_minor, tendered_minor, change_minor, at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto refund = rows(
        "INSERT INTO refunds (id, order_id, till_id, method_id, amount_minor, reason, staff_id, approved_by, at) "
        "VALUES (?, ?, ?, ?, ?, 'quality', ?, ?, ?)");
    auto refundLine = rows("INSERT INTO refund_lines (refund_id, line_id, qty, amount_minor) VALUES (?, ?, ?, ?)");
    auto bill = rows(
        "INSERT INTO tickets (id, ref, table_id, status, waiter_id, covers, opened_at, closed_at) VALUES (?, ?, ?, 'closed', ?, ?, ?, ?)");
    auto billLine = rows(
        "INSERT INTO ticket_lines (id, ticket_id, round, item_id, name, qty, variant, config, total_minor, fired_at, ready, position) "
        "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
    auto kitchen = rows(
        "INSERT INTO kitchen_tickets (id, number, ref, source, ticket_id, online_order_id, table_label, station_id, status, "
        "created_at, bumped_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'st-kitchen', 'ready', ?, ?)");
    auto kitchenLine = rows(
        "INSERT INTO kitchen_lines (id, kitchen_ticket_id, name, qty, variant, bumped) VALUES (?, ?, ?, ?, ?, 1)");
    auto online = rows(
        "INSERT INTO online_orders (id, ref, fulfilment, status, channel, customer_name, customer_phone, payment_label, "
        "subtotal_minor, delivery_fee_minor, tax_minor, total_minor, lines, placed_at, prep_minutes, ready_by, ready_at, "
        "closed, order_id, paid_online) VALUES (?, ?, ?, 'delivered', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 15, ?, ?, 1, ?, ?)");
    auto movement = rows(
        "INSERT INTO cash_movements (id, till_id, kind, amount_minor, note, staff_id, at) VALUES (?, ?, ?, ?, ?, ?, ?)");

    // Holds the demo's tables too, so past bills can fall on any table. The map sorts by id, which
    // makes a random index into the list built from it repeatable.
    std::map<QString, QString> tableLabels;
    {
      SQLite::Statement q(db_, "SELECT id, label FROM floor_tables");
      while (q.executeStep())
        tableLabels[QString::fromStdString(q.getColumn(0).getString())] = QString::fromStdString(q.getColumn(1).getString());
    }
    const QStringList allTables = [&] {
      QStringList out;
      for (const auto& [id, label] : tableLabels) out << id;
      return out;
    }();

    // Counting starts at 1 for the past, though the demo's rows hold those numbers already; they
    // are moved up at the end.
    qint64 number = 0, ticketNumber = 0, onlineNumber = 0, tillNumber = 0, made = 0, refundNumber = 0;
    // Runs from the oldest day to the third day before today, so the two days before today get no
    // generated sales. The days are rounded up: 3,000 sales at 400 a day need 8, so `d` goes from
    // 10 down to 3. `salesPerDay` must be above zero.
    for (int d = days + 2; d >= 3 && made < size_.pastSales; --d) {
      const QDateTime day = midnight_.addDays(-d);
      // The last day takes only what is left: after seven days of 400, the eighth gets 200.
      const int today = int(std::min<qint64>(size_.salesPerDay, size_.pastSales - made));
      // Two shifts a day, each its own teller's till.
      for (int shift = 0; shift < 2; ++shift) {
        Till t;
        t.id = QStringLiteral("lg-till-%1").arg(++tillNumber);
        t.staffId = tellers_[size_t(random_.below(int(tellers_.size())))];
        // Opens at 07:00 or 15:00 branch time and closes eight hours later, so the second shift
        // begins as the first ends.
        t.opened = day.addSecs(shift == 0 ? 7 * 3600 : 15 * 3600);
        t.closed = t.opened.addSecs(8 * 3600);
        // With an odd number the evening shift takes the extra sale: 25 becomes 12 and 13.
        const int sales = shift == 0 ? today / 2 : today - today / 2;
        till(t.id, t.staffId, QStringLiteral("T-%1").arg(padded(tillNumber)), stamp(t.opened), stamp(t.closed), t.staffId,
             stamp(t.closed));
        for (int s = 0; s < sales; ++s) {
          // Spreads the sales evenly over the eight hours, with up to 59 seconds added: 200 sales
          // lie 144 seconds apart, so they still follow each other in time.
          const QDateTime at = t.opened.addSecs(qint64(s) * 8 * 3600 / std::max(1, sales) + random_.below(60));
          const QString orderId = QStringLiteral("lg-ord-%1").arg(++number);
          const int kind = random_.below(100);  // 0-79 counter, 80-94 a table's bill, 95-99 online
          std::vector<Line> lines = basket(kind < 80 ? 3 : 5);
          qint64 subtotal = 0;
          for (const Line& l : lines) subtotal += l.unit * l.qty;
          // About one counter sale in twenty gets 10% off; bills and online orders never do.
          const qint64 discount = kind < 80 && random_.chance(0.05) ? subtotal / 10 : 0;
          const qint64 fee = kind >= 95 && random_.chance(0.5) ? 1000 : 0;
          const qint64 total = subtotal - discount + fee;
          const bool voided = random_.chance(0.01);
          const int how = random_.below(100);
          // Online orders are paid 60% online and 40% by card. The others are 45% cash, 40% card,
          // 6% wallet, 4% qr and 5% split.
          const QString method = kind >= 95 ? (how < 60 ? QStringLiteral("online") : QStringLiteral("card"))
                                 : how < 45 ? QStringLiteral("cash")
                                 : how < 85 ? QStringLiteral("card")
                                 : how < 91 ? QStringLiteral("wallet")
                                 : how < 95 ? QStringLiteral("qr")
                                            : QStringLiteral("split");
          // A tip is added to the card payment further down, but stays out of `total` and so out
          // of the tax.
          const qint64 tip = method == QLatin1String("card") && kind < 95 && random_.chance(0.03) ? 500 : 0;

          std::optional<QString> ticketId, tableId, customerId, customerName;
          // The bill is written before the sale whose row names it. It opened 45 minutes before
          // the payment and closed with it.
          if (kind >= 80 && kind < 95) {
            ticketId = QStringLiteral("lg-tk-%1").arg(++ticketNumber);
            tableId = allTables[random_.below(int(allTables.size()))];
            bill(*ticketId, QStringLiteral("B-%1").arg(padded(ticketNumber)), *tableId,
                 waiters_[size_t(random_.below(int(waiters_.size())))], qint64(random_.between(1, 6)),
                 stamp(at.addSecs(-45 * 60)), stamp(at));
          }
          // An online order always has a customer, any other sale one time in twenty. The chance
          // stands first and so is drawn for every sale.
          if (random_.chance(0.05) || kind >= 95) {
            const auto& c = customers_[size_t(random_.below(int(customers_.size())))];
            customerId = c.id;
            customerName = c.name;
          }
          // A split sale has cash as its method here, and its payment rows show the two legs. A
          // voided one gets its time two minutes after the sale.
          order(orderId, number, padded(number), QString::fromLatin1(kind < 80 ? "pickup" : kind < 95 ? "dine_in" : random_.chance(0.5) ? "pickup" : "delivery"),
                QString::fromLatin1(voided ? "voided" : "paid"), t.id, t.staffId, ticketId, tableId, customerId, customerName,
                subtotal, discount, taxOf(total, taxRate_), tip, total, taxRate_, kind >= 80 && kind < 95, stamp(at),
                voided ? std::optional<QString>(stamp(at.addSecs(120))) : std::nullopt,
                voided ? std::optional<QString>(QStringLiteral("mistake")) : std::nullopt,
                method == QLatin1String("split") ? QStringLiteral("cash") : method, fee);
          // The ids are kept because a refund names the first line by its id.
          QStringList lineIds;
          int position = 0;
          for (const Line& l : lines) {
            const QString lineId = QStringLiteral("%1-l%2").arg(orderId).arg(++position);
            lineIds << lineId;
            line(lineId, orderId, position, l.item->id, l.item->name, QString::fromLatin1(l.item->combo ? "combo" : "item"),
                 l.qty, l.unit, l.unit * l.qty, json(lineConfig(l, false)));
          }
          // Payments: one a method; a split's cash leg first.
          const auto paid = [&](const QString& m, qint64 amount, std::optional<qint64> tendered, qint64 change, int k) {
            // A voided sale still gets its payment row, but its money is left out of the till's
            // totals.
            pay(QStringLiteral("%1-p%2").arg(orderId).arg(k), orderId, m, amount, tendered, change, stamp(at));
            if (voided) return;
            if (m == QLatin1String("cash"))
              t.cash += amount;
            else
              t.byMethod[m] += amount;
          };
          if (method == QLatin1String("cash")) {
            // The customer hands over the next multiple of 5000 above the total: 4300 is paid with
            // 5000 and gets 700 back. An exact 5000 is paid with 10000, so there is always some
            // change.
            const qint64 tendered = (total / 5000 + 1) * 5000;
            paid(method, total, tendered, tendered - total, 1);
          } else if (method == QLatin1String("split")) {
            // Half in cash, rounded down to a whole hundred, and the rest by card, so the legs
            // always add up to the total: 4300 becomes 2100 and 2200.
            const qint64 cash = total / 2 / 100 * 100;
            paid(QStringLiteral("cash"), cash, std::nullopt, 0, 1);
            paid(QStringLiteral("card"), total - cash, std::nullopt, 0, 2);
          } else {
            paid(method, total + tip, std::nullopt, 0, 1);
          }
          // About 1.5% of the sales that were not voided: one piece of the first line goes back.
          if (!voided && random_.chance(0.015)) {
            const Line& l = lines.front();
            const QString refundId = QStringLiteral("lg-rfd-%1").arg(++refundNumber);
            // The money goes back the way it came; a split sale is refunded in cash.
            const QString back = method == QLatin1String("split") || method == QLatin1String("cash") ? QStringLiteral("cash")
                                 : method == QLatin1String("online")                                  ? QStringLiteral("online")
                                                                                                      : method;
            // Never more than was paid: a single item at 2000 with 10% off cost 1800, so 1800 goes
            // back and not 2000.
            const qint64 amount = std::min(l.unit, total);
            refund(refundId, orderId, t.id, back, amount, t.staffId, managers_.front(), stamp(at.addSecs(600)));
            refundLine(refundId, lineIds.front(), qint64(1), amount);
            // Taken from the same total the payment went into, so the close below expects the
            // money that is really left.
            if (back == QLatin1String("cash"))
              t.cash -= amount;
            else
              t.byMethod[back] -= amount;
          }

          // What reached the kitchen: a table's round, an online order.
          std::optional<QString> kitchenSource;
          std::optional<QString> onlineId;
          // Stays 1 for a bill, whose lines are all in round 1; an online order uses its own
          // running number instead.
          qint64 kitchenNumber = 1;
          QString ref;
          if (ticketId) {
            kitchenSource = QStringLiteral("open_ticket");
            ref = QStringLiteral("B-%1").arg(padded(ticketNumber));
            // Starts the positions again, as these are the bill's lines and no longer the sale's.
            position = 0;
            for (const Line& l : lines)
              billLine(QStringLiteral("%1-l%2").arg(*ticketId).arg(++position), *ticketId, l.item->id, l.item->name, l.qty,
                       l.item->combo || l.size.isEmpty() ? std::nullopt : std::optional<QString>(l.size),
                       json(lineConfig(l, true)), l.unit * l.qty, stamp(at.addSecs(-40 * 60)), position);
          } else if (kind >= 95) {
            kitchenSource = QStringLiteral("online");
            onlineId = QStringLiteral("lg-dlv-%1").arg(++onlineNumber);
            kitchenNumber = onlineNumber;
            // The first is W-1001; today() carries on from the number of online orders in the
            // table.
            ref = QStringLiteral("W-%1").arg(1000 + onlineNumber);
            const auto& c = customers_[size_t(random_.below(int(customers_.size())))];
            QJsonArray placed;
            for (const Line& l : lines) {
              // The line's id is numbered from the array's size before it is appended, so the ids
              // start at l1.
              QJsonObject o{{"id", QStringLiteral("%1-l%2").arg(*onlineId).arg(placed.size() + 1)}, {"itemId", l.item->id},
                            {"name", l.item->name}, {"qty", l.qty}, {"modifiers", QJsonArray()}, {"totalMinor", l.unit * l.qty}};
              if (!l.size.isEmpty()) o.insert(QStringLiteral("variant"), l.size);
              placed.append(o);
            }
            const bool paidOnline = method == QLatin1String("online");
            // A delivery fee is what makes the order a delivery outside; without one it is a
            // pickup in the mall. It was promised 15 minutes after it was placed, as the fixed
            // prep time says, and was ready a minute after that.
            online(*onlineId, ref, QString::fromLatin1(fee > 0 ? "delivery" : "pickup"),
                   QString::fromLatin1(fee > 0 ? "outside" : "in_mall"), c.name, c.phone,
                   QString::fromLatin1(paidOnline ? "Paid online" : "Card on delivery"), subtotal, fee,
                   taxOf(total, taxRate_), total, json(placed), stamp(at.addSecs(-30 * 60)), stamp(at.addSecs(-15 * 60)),
                   stamp(at.addSecs(-14 * 60)), orderId, paidOnline);
          }
          // Counter sales leave the source empty and get no kitchen ticket. The ticket's id
          // follows the sale's number, so bills and online orders cannot clash.
          if (kitchenSource) {
            const QString kitchenId = QStringLiteral("lg-kt-p%1").arg(number);
            kitchen(kitchenId, kitchenNumber, ref, *kitchenSource, ticketId, onlineId,
                    tableId ? std::optional<QString>(tableLabels[*tableId]) : std::nullopt, stamp(at.addSecs(-40 * 60)),
                    stamp(at.addSecs(-25 * 60)));
            int k = 0;
            for (const Line& l : lines)
              kitchenLine(QStringLiteral("%1-%2").arg(kitchenId).arg(++k), kitchenId, l.item->name, l.qty,
                          l.item->combo || l.size.isEmpty() ? std::nullopt : std::optional<QString>(l.size));
          }
          ++made;
        }
        // A pay-out now and then, and the close: counted right, or a little off with a note.
        if (random_.chance(0.3)) {
          // The amount is negative in the row, and the same 2000 comes off the till's cash.
          movement(QStringLiteral("%1-m1").arg(t.id), t.id, QStringLiteral("pay_out"), qint64(-2000),
                   QStringLiteral("Milk from the corner shop"), t.staffId, stamp(t.opened.addSecs(3 * 3600)));
          t.cash -= 2000;
        }
        // The 50000 is the opening float written into the till's INSERT above; the two must stay
        // equal or every close would be off.
        const qint64 expected = 50000 + t.cash;
        // One close in ten draws a difference from -750 to 500 in steps of 250. The draw can also
        // be 0, and the close then counts as right and gets no note.
        const qint64 difference = random_.chance(0.1) ? qint64(random_.between(-3, 2) * 250) : 0;
        counted(expected + difference, difference,
                difference == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("Counted twice")), t.id);
        // One row for each method other than cash, with refunds taken off; cash is settled by the
        // declared amount instead.
        for (const auto& [m, amount] : t.byMethod) reconciled(t.id, m, amount);
      }
    }
    // The demo's own after them.
    db_.exec("UPDATE orders SET number = number + " + std::to_string(number) + ", display_ref = printf('%04d', number + " +
             std::to_string(number) + ") WHERE id NOT LIKE 'lg-%'");
    // Takes the number after "B-" and moves it up by the bills of the past: with 450 of them,
    // B-0003 becomes B-0453.
    db_.exec("UPDATE tickets SET ref = printf('B-%04d', " + std::to_string(ticketNumber) +
             " + CAST(substr(ref, 3) AS INTEGER)) WHERE id NOT LIKE 'lg-%'");
    // Copies the new refs from the bills, so it has to follow the update above; run earlier it
    // would copy the old ones.
    db_.exec("UPDATE kitchen_tickets SET ref = (SELECT ref FROM tickets WHERE tickets.id = kitchen_tickets.ticket_id) "
             "WHERE id NOT LIKE 'lg-%' AND ticket_id IS NOT NULL");
    // The same shift for the tills: after 16 generated ones, T-0001 becomes T-0017.
    db_.exec("UPDATE tills SET label = printf('T-%04d', " + std::to_string(tillNumber) +
             " + CAST(substr(label, 3) AS INTEGER)) WHERE id NOT LIKE 'lg-%'");
  }

  // ---- now: bookings, the waitlist, bills at the tables, the kitchen's board, online orders --------

  void today() {
    auto booking = rows(
        "INSERT INTO bookings (id, code, party_size, time, ends_at, status, guest_name, phone, source, seated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto bookingTable = rows("INSERT INTO booking_tables (booking_id, table_id) VALUES (?, ?)");
    auto wait = rows(
        "INSERT INTO waitlist (id, source, guest_name, contact, party_size, wish_section_id, status, requested_at) "
        "VALUES (?, 'host', ?, ?, ?, ?, 'waiting', ?)");
    auto seat = rows("UPDATE floor_tables SET status = 'seated', seated_at = ?, covers = ? WHERE id = ?");
    auto bill = rows(
        "INSERT INTO tickets (id, ref, table_id, status, waiter_id, covers, opened_at) VALUES (?, ?, ?, 'open', ?, ?, ?)");
    auto billLine = rows(
        "INSERT INTO ticket_lines (id, ticket_id, round, item_id, name, qty, variant, config, total_minor, fired_at, position) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto kitchen = rows(
        "INSERT INTO kitchen_tickets (id, number, ref, source, ticket_id, online_order_id, table_label, station_id, status, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'st-kitchen', 'firing', ?)");
    auto kitchenLine = rows("INSERT INTO kitchen_lines (id, kitchen_ticket_id, name, qty, variant) VALUES (?, ?, ?, ?, ?)");
    auto online = rows(
        "INSERT INTO online_orders (id, ref, fulfilment, status, channel, customer_name, customer_phone, address, "
        "payment_label, subtotal_minor, delivery_fee_minor, tax_minor, total_minor, lines, placed_at, prep_minutes, "
        "ready_by, paid_online) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    // Bills on the generated tables: the last rounds still at the kitchen.
    const int onlineOnBoard = size_.onlineOpen / 2;
    // What the bills still have to put on the board: the number wanted, less the tickets already
    // firing, less the accepted online orders below. The kitchen tickets of the past are 'ready'
    // and do not count.
    int firing = size_.kitchenOpen - int(count("SELECT COUNT(*) FROM kitchen_tickets WHERE status = 'firing'")) - onlineOnBoard;
    // The past's bills and the renumbered demo ones together make up this count, so the new refs
    // follow on from it.
    qint64 ticketNumber = count("SELECT COUNT(*) FROM tickets");
    // A copy to take tables out of. What the bills leave over goes to the bookings.
    QStringList freeTables = tables_;
    std::map<QString, QString> labels;
    {
      SQLite::Statement q(db_, "SELECT id, label FROM floor_tables WHERE id LIKE 'lg-%'");
      while (q.executeStep())
        labels[QString::fromStdString(q.getColumn(0).getString())] = QString::fromStdString(q.getColumn(1).getString());
    }
    int kitchenMade = 0;
    // Stops when every round is placed or when only a third of the tables is free, so fewer
    // tickets may fire than asked on a small floor. With 30 tables, at most 20 get a bill.
    while (firing > 0 && freeTables.size() > tables_.size() / 3) {
      const QString table = freeTables.takeAt(random_.below(int(freeTables.size())));
      // Never more rounds than are still wanted, so the last bill cannot overshoot the number.
      const int rounds = std::min(firing, random_.between(1, 4));
      const QString ticketId = QStringLiteral("lg-tk-open-%1").arg(++ticketNumber);
      const QString ref = QStringLiteral("B-%1").arg(padded(ticketNumber));
      const qint64 covers = random_.between(1, 6);
      const QDateTime opened = now_.addSecs(-60 * random_.between(10, 90));
      // The table's own row has to say seated, with the same time and covers as its bill.
      seat(stamp(opened), covers, table);
      bill(ticketId, ref, table, waiters_[size_t(random_.below(int(waiters_.size())))], covers, stamp(opened));
      int position = 0;
      for (int r = 1; r <= rounds; ++r) {
        // The first round goes in a minute after the table sat down and each further one ten
        // minutes later: round 3 comes at 21 minutes.
        const QDateTime fired = opened.addSecs(qint64(r - 1) * 600 + 60);
        const QString kitchenId = QStringLiteral("lg-kt-open-%1").arg(++kitchenMade);
        // One kitchen ticket a round, with the round as its number; all of them share the bill's
        // ref.
        kitchen(kitchenId, qint64(r), ref, QStringLiteral("open_ticket"), ticketId, std::nullopt, labels[table], stamp(fired));
        int k = 0;
        for (const Line& l : basket(4)) {
          const std::optional<QString> variant = l.item->combo || l.size.isEmpty() ? std::nullopt : std::optional<QString>(l.size);
          // `position` runs on through the rounds because it is part of the line's id within the
          // bill; `k` starts again with each kitchen ticket.
          billLine(QStringLiteral("%1-l%2").arg(ticketId).arg(++position), ticketId, qint64(r), l.item->id, l.item->name, l.qty,
                   variant, json(lineConfig(l, true)), l.unit * l.qty, stamp(fired), position);
          kitchenLine(QStringLiteral("%1-%2").arg(kitchenId).arg(++k), kitchenId, l.item->name, l.qty, variant);
        }
        --firing;
      }
    }

    // Online orders not yet closed: the first half new, the rest accepted and on the board.
    qint64 onlineNumber = count("SELECT COUNT(*) FROM online_orders");
    qint64 onlineKitchen = count("SELECT COUNT(*) FROM kitchen_tickets WHERE source = 'online'");
    for (int o = 0; o < size_.onlineOpen; ++o) {
      // The last ones are accepted: with 9 open orders 4 belong on the board, so 5 to 8 are
      // accepted and 0 to 4 are new.
      const bool accepted = o >= size_.onlineOpen - onlineOnBoard;
      const QString id = QStringLiteral("lg-dlv-open-%1").arg(o + 1);
      // Uses the count before raising it: with 150 orders in the table the next ref is W-1151.
      const QString ref = QStringLiteral("W-%1").arg(1001 + onlineNumber++);
      const auto& c = customers_[size_t(random_.below(int(customers_.size())))];
      const bool delivery = random_.chance(0.5);
      QJsonArray placed;
      qint64 subtotal = 0;
      const std::vector<Line> lines = basket(4);
      for (const Line& l : lines) {
        QJsonObject j{{"id", QStringLiteral("%1-l%2").arg(id).arg(placed.size() + 1)}, {"itemId", l.item->id},
                      {"name", l.item->name}, {"qty", l.qty}, {"modifiers", QJsonArray()}, {"totalMinor", l.unit * l.qty}};
        if (!l.size.isEmpty()) j.insert(QStringLiteral("variant"), l.size);
        placed.append(j);
        subtotal += l.unit * l.qty;
      }
      const qint64 fee = delivery ? 1000 : 0;
      const QDateTime placedAt = now_.addSecs(-60 * random_.between(1, 40));
      // Minutes of preparation, stored with the order and, once it is accepted, added to the time
      // it was placed to give the time it should be ready.
      const qint64 prep = delivery ? 25 : 10;
      const bool paidOnline = random_.chance(0.6);
      // An order not yet accepted is 'received' and has no ready time; an accepted one is
      // confirmed or preparing, about half each.
      online(id, ref, QString::fromLatin1(delivery ? "delivery" : "pickup"),
             QString::fromLatin1(!accepted ? "received" : random_.chance(0.5) ? "confirmed" : "preparing"),
             QString::fromLatin1(delivery ? "outside" : "in_mall"), c.name, c.phone,
             delivery ? std::optional<QString>(QStringLiteral("Building %1, Tahlia Street, Riyadh").arg(random_.between(1, 90)))
                      : std::nullopt,
             QString::fromLatin1(paidOnline ? "Paid online" : "Cash on delivery"), subtotal, fee, taxOf(subtotal + fee, taxRate_),
             subtotal + fee, json(placed), stamp(placedAt), prep,
             accepted ? std::optional<QString>(stamp(placedAt.addSecs(60 * prep))) : std::nullopt, paidOnline);
      // A new order has nothing in the kitchen yet, so it gets no ticket.
      if (!accepted) continue;
      const QString kitchenId = QStringLiteral("lg-kt-online-%1").arg(o + 1);
      kitchen(kitchenId, ++onlineKitchen, ref, QStringLiteral("online"), std::nullopt, id, std::nullopt,
              stamp(placedAt.addSecs(60)));
      int k = 0;
      for (const Line& l : lines)
        kitchenLine(QStringLiteral("%1-%2").arg(kitchenId).arg(++k), kitchenId, l.item->name, l.qty,
                    l.item->combo || l.size.isEmpty() ? std::nullopt : std::optional<QString>(l.size));
    }

    // Today's bookings: some seated at tables held above, the rest still to come over the evening.
    const int bookings = size_.bookings - int(count("SELECT COUNT(*) FROM bookings"));
    for (int b = 1; b <= bookings; ++b) {
      const QString id = QStringLiteral("lg-bk-%1").arg(b);
      const auto& c = customers_[size_t(random_.below(int(customers_.size())))];
      // In quarter hours from now, from 15 minutes up to 36 × 15 minutes, which is nine hours.
      const QDateTime at = now_.addSecs(60 * 15 * qint64(random_.between(1, 36)));
      // Four bookings in five get a table while there are any; with none left the chance is not
      // even drawn.
      const bool withTable = !freeTables.isEmpty() && random_.chance(0.8);
      booking(id, QStringLiteral("R-%1").arg(3000 + b), qint64(random_.between(2, 8)), stamp(at), stamp(at.addSecs(90 * 60)),
              QStringLiteral("confirmed"), c.name, c.phone, QString::fromLatin1(random_.chance(0.5) ? "phone" : "online"),
              std::nullopt);
      // Taking the table out of the list keeps two bookings, or a booking and an open bill, from
      // sharing it.
      if (withTable) bookingTable(id, freeTables.takeAt(random_.below(int(freeTables.size()))));
    }
    // All sections, the demo's too, since a guest on the waitlist may wish for any of them.
    const QStringList sections = ids("SELECT id FROM sections ORDER BY sort_order");
    const int waiting = size_.waitlist - int(count("SELECT COUNT(*) FROM waitlist WHERE status = 'waiting'"));
    for (int w = 1; w <= waiting; ++w) {
      const auto& c = customers_[size_t(random_.below(int(customers_.size())))];
      // Only the first name, the part before the first space, goes on the waitlist.
      wait(QStringLiteral("lg-wl-%1").arg(w), c.name.section(QLatin1Char(' '), 0, 0), c.phone, qint64(random_.between(2, 6)),
           random_.chance(0.3) ? std::optional<QString>(sections[random_.below(int(sections.size()))]) : std::nullopt,
           stamp(now_.addSecs(-60 * random_.between(1, 30))));
    }
  }

  struct Customer {
    QString id, name, phone;
  };

  SQLite::Database& db_;
  // One stream serves every step, so one more draw anywhere changes all that is generated after
  // it, and with it the digest.
  Random random_;
  BranchSize size_;
  QCryptographicHash digest_;
  QDateTime now_, midnight_;
  int offsetSeconds_ = 0;
  double taxRate_ = 0;
  // Filled by the early steps and drawn from by the later ones. `tables_` holds generated tables
  // only, while the staff lists include people of the demo.
  QStringList tellers_, waiters_, managers_, tables_, pictures_;
  std::vector<QString> groupIds_;
  std::vector<Item> items_;
  std::vector<Customer> customers_;
};

}  // namespace

// Each arg() fills the lowest marker still there, so the values must be given in the order %1 to
// %19.
QString BranchCensus::text() const {
  return QStringLiteral(
             "%1 items (%2 with sizes) in %3 categories, %4 modifier groups over %5 add-ons, %6 combos and %7 deals; "
             "%8 tables in %9 sections, %10 bookings, %11 waiting; %12 open bills, %13 tickets firing at the kitchen, "
             "%14 online orders open; %15 staff; %16 customers (%17 members); %18 sales on %19 tills")
      .arg(items).arg(sizedItems).arg(categories).arg(groups).arg(addons).arg(combos).arg(deals)
      .arg(tables).arg(sections).arg(bookings).arg(waitlist).arg(openBills).arg(kitchenFiring).arg(onlineOpen)
      .arg(staff).arg(customers).arg(members).arg(sales).arg(tills);
}

// Counts the whole branch, demo rows included, through a read-only connection of its own;
// SQLiteCpp throws if the file cannot be opened.
BranchCensus censusOf(const QString& dbPath) {
  SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READONLY);
  const auto n = [&db](const char* sql) { return db.execAndGet(sql).getInt64(); };
  BranchCensus c;
  c.items = n("SELECT COUNT(*) FROM items");
  c.sizedItems = n("SELECT COUNT(DISTINCT item_id) FROM item_sizes");
  c.categories = n("SELECT COUNT(*) FROM categories");
  c.groups = n("SELECT COUNT(*) FROM modifier_groups");
  c.addons = n("SELECT COUNT(*) FROM addons");
  c.combos = n("SELECT COUNT(*) FROM combos");
  c.deals = n("SELECT COUNT(*) FROM deals");
  c.tables = n("SELECT COUNT(*) FROM floor_tables");
  c.sections = n("SELECT COUNT(*) FROM sections");
  c.bookings = n("SELECT COUNT(*) FROM bookings");
  // Only the parties still waiting are counted, the same rule by which today() works out how many
  // to add.
  c.waitlist = n("SELECT COUNT(*) FROM waitlist WHERE status = 'waiting'");
  c.openBills = n("SELECT COUNT(*) FROM tickets WHERE closed_at IS NULL");
  c.kitchenFiring = n("SELECT COUNT(*) FROM kitchen_tickets WHERE status = 'firing'");
  c.onlineOpen = n("SELECT COUNT(*) FROM online_orders WHERE closed = 0");
  c.staff = n("SELECT COUNT(*) FROM staff");
  c.customers = n("SELECT COUNT(*) FROM customers");
  c.members = n("SELECT COUNT(*) FROM loyalty_members");
  c.sales = n("SELECT COUNT(*) FROM orders");
  c.tills = n("SELECT COUNT(*) FROM tills");
  return c;
}

// Needs an activated database that has not been filled before, and throws otherwise, before
// anything is written.
FilledBranch fillLargeBranch(const QString& dbPath, std::uint64_t seed, const BranchSize& size) {
  QElapsedTimer timer;
  timer.start();
  FilledBranch out;
  {
    const std::shared_ptr<simcore::Site> site = simcore::Site::open(dbPath);
    simcore::Store& store = site->store();
    // A device tied to a branch is the sign that activation has run; without it there are no demo
    // rows to build on.
    if (store.db().execAndGet("SELECT COUNT(*) FROM device WHERE branch_id IS NOT NULL").getInt() == 0)
      throw std::runtime_error("the device is not set up: activate it with the demo code first");
    // Generated items mark an earlier fill. A second one would reuse the same lg- ids.
    if (store.db().execAndGet("SELECT COUNT(*) FROM items WHERE id LIKE 'lg-%'").getInt() > 0)
      throw std::runtime_error("the branch was filled already");
    // Room for the whole write in memory, as it is one transaction; the connection's own after it.
    const int cacheSize = store.db().execAndGet("PRAGMA cache_size").getInt();
    // A negative cache size is in KiB, so this is 256 MiB.
    store.db().exec("PRAGMA cache_size = -262144");
    // The digest that run() returns inside the write comes back out as the write's own result.
    out.digest = store.write(
        {QStringLiteral("catalog"), QStringLiteral("floor"), QStringLiteral("tickets"), QStringLiteral("kitchen"),
         QStringLiteral("delivery"), QStringLiteral("orders"), QStringLiteral("tills"), QStringLiteral("customers")},
        [&](SQLite::Database& db) { return Generator(db, seed, size).run(); });
    store.db().exec("PRAGMA cache_size = " + std::to_string(cacheSize));
    // Moves everything from the write-ahead log into the database file and cuts the log to
    // nothing, so the file alone holds the branch.
    store.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  // Covers the opening, the write and the checkpoint, but not the census below.
  out.seconds = double(timer.nsecsElapsed()) / 1e9;
  out.census = censusOf(dbPath);
  return out;
}

}  // namespace kavro::bench
