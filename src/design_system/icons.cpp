/*
 * Turns a symbol-style icon name into something drawable and paints it. Two name tables feed the
 * work: one leads to the system's glyphs, the other to codepoints in the bundled outline font, and
 * each gets a hash index built on first use. A name goes through resolveIcon to a ResolvedIcon,
 * which is painted either by paintGlyphFor or as a filled font outline. Outlines are read once
 * from the font and kept in a shared cache. KavroIcon stores its resolved result, so a change of
 * name, size or layout direction has to pass through resolve() again before the next paint.
 */
#include "design_system/icons.h"

#include <QEvent>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

#include "design_system/shipped_bytes.h"

namespace kavro {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "kavro.icons")

using G = KavroGlyph;

struct GlyphName {
  const char* name;
  KavroGlyph glyph;
};

// Names shown by the system's own glyphs. Fill variants ("bell.fill") draw the same glyph.
constexpr GlyphName kGlyphNames[] = {
    {"chevron.backward", G::chevronBack},
    {"arrow.right.circle", G::chevronForward},
    {"chevron.forward", G::chevronForward},
    {"arrow.up.right", G::arrowUpEnd},
    {"arrow.down.left", G::arrowDownStart},
    {"arrow.uturn.backward", G::undo},
    {"rectangle.portrait.and.arrow.right", G::signOut},
    {"delete.left", G::backspace},
    {"chevron.up", G::chevronUp},
    {"chevron.down", G::chevronDown},
    {"arrow.up", G::arrowUp},
    {"arrow.down", G::arrowDown},
    {"xmark", G::close},
    {"checkmark", G::check},
    {"plus", G::plus},
    {"minus", G::minus},
    {"magnifyingglass", G::search},
    {"ellipsis.circle", G::more},
    {"ellipsis", G::more},
    {"arrow.triangle.2.circlepath", G::refresh},
    {"arrow.clockwise", G::refresh},
    {"pencil", G::edit},
    {"trash", G::trash},
    {"trash.fill", G::trash},
    {"printer", G::printer},
    {"camera", G::camera},
    {"qrcode", G::scan},
    {"qr", G::scan},
    {"percent", G::percent},
    {"cart", G::bag},
    {"bag.fill", G::bag},
    {"square.grid.2x2.fill", G::grid},
    {"square.grid.2x2", G::grid},
    {"tray.full", G::inbox},
    {"tray", G::inbox},
    {"wallet", G::wallet},
    {"receipt", G::receipt},
    {"person.crop.circle.badge.clock", G::user},
    {"person", G::user},
    {"person.fill", G::user},
    {"person.2", G::users},
    {"person.2.fill", G::users},
    {"table", G::table},
    {"flame", G::flame},
    {"bicycle", G::bike},
    {"bookmark", G::bookmark},
    {"slider.horizontal.3", G::settings},
    {"gearshape", G::settings},
    {"globe", G::globe},
    {"bell", G::bell},
    {"bell.fill", G::bell},
    {"tag", G::tag},
    {"tag.fill", G::tag},
    {"star", G::star},
    {"sparkles", G::sparkle},
    {"clock", G::clock},
    {"clock.badge.checkmark", G::clock},
    {"clock.badge.exclamationmark", G::clock},
    {"calendar", G::calendar},
    {"calendar.days", G::calendar},
    {"list.bullet.rectangle", G::list},
    {"list.bullet", G::list},
    {"line.3.horizontal", G::menu},
    {"text.bubble", G::note},
    {"phone.fill", G::phone},
    {"lock.open", G::lock},
    {"lock", G::lock},
    {"lock.circle", G::lock},
    {"banknote", G::banknote},
    {"creditcard", G::card},
    {"wifi", G::wifi},
    {"wifi.slash", G::wifiOff},
    {"circle", G::ring},
    {"checkmark.circle", G::checkCircle},
    {"checkmark.circle.fill", G::checkCircle},
    {"checkmark.seal", G::checkCircle},
    {"xmark.circle", G::xCircle},
    {"xmark.circle.fill", G::xCircle},
    {"exclamationmark.circle", G::alertCircle},
    {"exclamationmark.bubble", G::alertCircle},
    {"exclamationmark.triangle", G::alertTriangle},
    {"exclamationmark.triangle.fill", G::alertTriangle},
    {"checkmark.square.fill", G::squareCheck},
    {"square", G::square},
    {"largecircle.fill.circle", G::radio},
};

// Ties a lookup name to an icon of the outline font. Drawing uses only the codepoint; fontName is
// handed back by fontIconForName. In "bank", "landmark", 0xe23a the first is what callers ask for.
struct FontIcon {
  const char* name;
  const char* fontName;  // the icon's own name in the outline font
  char32_t codepoint;
};

// Names shown by the outline icon font (assets/icons), each with the font icon chosen for its meaning.
// Names that share an icon are aliases of one meaning ("cat.coffee", "coffee").
constexpr FontIcon kFontIcons[] = {
    {"checkmark.icloud", "cloud-check", 0xe66e},
    {"chevron.left", "chevron-left", 0xe06e},
    {"chevron.right", "chevron-right", 0xe06f},
    {"arrow.up.arrow.down", "arrow-up-down", 0xe37d},
    {"arrow.up.circle", "circle-arrow-up", 0xe07b},
    {"arrow.down.circle", "circle-arrow-down", 0xe078},
    {"arrow.left.circle", "circle-arrow-left", 0xe079},
    // A glyph name, but also reached by swapping "arrow.left.circle" in right-to-left layouts.
    {"arrow.right.circle", "circle-arrow-right", 0xe07a},
    {"icloud.and.arrow.up", "cloud-upload", 0xe091},
    {"envelope", "mail", 0xe10f},
    {"mappin.and.ellipse", "map-pin", 0xe111},
    {"line.3.horizontal.decrease.circle", "list-filter", 0xe460},
    {"gift", "gift", 0xe0e1},
    {"shippingbox", "package", 0xe129},
    {"building.2", "building-2", 0xe290},
    {"bank", "landmark", 0xe23a},
    {"building.columns", "landmark", 0xe23a},
    {"storefront", "store", 0xe3e4},
    {"layers", "layers", 0xe529},
    {"square.stack.3d.up.fill", "layers", 0xe529},
    {"clock.arrow.circlepath", "history", 0xe1f5},
    {"history", "history", 0xe1f5},
    {"timer", "timer", 0xe1e0},
    {"hourglass", "hourglass", 0xe296},
    {"house", "house", 0xe0f5},
    {"sun.max", "sun", 0xe178},
    {"briefcase", "briefcase", 0xe062},
    {"umbrella", "umbrella", 0xe199},
    {"note.text", "file-text", 0xe0cc},
    {"doc.text", "file-text", 0xe0cc},
    {"tray.and.arrow.down", "download", 0xe0b2},
    {"plus.forwardslash.minus", "diff", 0xe30c},
    {"hand.raised", "hand", 0xe1d7},
    {"heart.circle", "heart", 0xe0f2},
    {"bluetooth", "bluetooth", 0xe05c},
    {"bluetooth.connected", "bluetooth-connected", 0xe1b8},
    {"iphone", "smartphone", 0xe163},
    {"number", "hash", 0xe0ef},
    {"link", "link", 0xe102},
    {"square.and.arrow.up", "share", 0xe155},
    {"rotate.left", "rotate-ccw", 0xe148},
    {"rotate.right", "rotate-cw", 0xe149},
    {"rectangle.split.2x1", "columns-2", 0xe098},
    {"play.circle", "circle-play", 0xe080},
    {"chart.pie", "chart-pie", 0xe06b},
    {"fork.knife", "utensils-crossed", 0xe2f7},
    {"cup.and.saucer", "coffee", 0xe096},
    {"croissant", "croissant", 0xe2ae},
    {"cat.coffee", "coffee", 0xe096},
    {"cat.mocha", "coffee", 0xe096},
    {"cat.tea", "coffee", 0xe096},
    {"cat.bakery", "croissant", 0xe2ae},
    {"cat.lunch", "sandwich", 0xe3a9},
    {"cat.icecream", "ice-cream-cone", 0xe353},
    {"cat.drink", "cup-soda", 0xe2d1},
    {"cat.water", "glass-water", 0xe2d5},
    {"cat.ice", "snowflake", 0xe165},
    {"cat.matcha", "leaf", 0xe2de},
    {"armchair", "armchair", 0xe2c0},
    {"ban", "ban", 0xe051},
    {"bike", "bike", 0xe1d2},
    {"blocks", "blocks", 0xe4fa},
    {"boxes", "boxes", 0xe2d0},
    {"check", "check", 0xe06c},
    {"coffee", "coffee", 0xe096},
    {"coins", "coins", 0xe097},
    {"compass", "compass", 0xe09b},
    {"construction", "construction", 0xe3b4},
    {"contact", "contact", 0xe09c},
    {"copy", "copy", 0xe09e},
    {"crosshair", "crosshair", 0xe0ac},
    {"download", "download", 0xe0b2},
    {"eraser", "eraser", 0xe28f},
    {"eye", "eye", 0xe0ba},
    {"home", "home", 0xe0f5},
    {"image", "image", 0xe0f6},
    {"inbox", "inbox", 0xe0f7},
    {"info", "info", 0xe0f9},
    {"landmark", "landmark", 0xe23a},
    {"languages", "languages", 0xe0fe},
    {"leaf", "leaf", 0xe2de},
    {"monitor", "monitor", 0xe11d},
    {"moon", "moon", 0xe11e},
    {"music", "music", 0xe122},
    {"navigation", "navigation", 0xe123},
    {"network", "network", 0xe125},
    {"package", "package", 0xe129},
    {"palette", "palette", 0xe1dd},
    {"phone", "phone", 0xe133},
    {"plane", "plane", 0xe1de},
    {"play", "play", 0xe13c},
    {"plug", "plug", 0xe37f},
    {"power", "power", 0xe140},
    {"repeat", "repeat", 0xe146},
    {"rocket", "rocket", 0xe286},
    {"route", "route", 0xe53e},
    {"ruler", "ruler", 0xe14b},
    {"sandwich", "sandwich", 0xe3a9},
    {"save", "save", 0xe14d},
    {"scale", "scale", 0xe212},
    {"scaling", "scaling", 0xe2ec},
    {"search", "search", 0xe151},
    {"send", "send", 0xe152},
    {"settings", "settings", 0xe154},
    {"shapes", "shapes", 0xe4b3},
    {"shield", "shield", 0xe158},
    {"smartphone", "smartphone", 0xe163},
    {"split", "split", 0xe440},
    {"sprout", "sprout", 0xe1eb},
    {"store", "store", 0xe3e4},
    {"sun", "sun", 0xe178},
    {"tablet", "tablet", 0xe17e},
    {"tags", "tags", 0xe35c},
    {"target", "target", 0xe180},
    {"telescope", "telescope", 0xe5c5},
    {"truck", "truck", 0xe194},
    {"type", "type", 0xe198},
    {"unlink", "unlink", 0xe19c},
    {"upload", "upload", 0xe19e},
    {"user", "user", 0xe19f},
    {"users", "users", 0xe1a4},
    {"utensils", "utensils", 0xe2f6},
    {"warehouse", "warehouse", 0xe3e6},
    {"wrench", "wrench", 0xe1b1},
    {"x", "x", 0xe1b2},
    {"alarm-clock", "alarm-clock", 0xe03a},
    {"alert-circle", "alert-circle", 0xe077},
    {"alert-triangle", "alert-triangle", 0xe193},
    {"align-horizontal-justify-center", "align-horizontal-justify-center", 0xe272},
    {"align-vertical-justify-center", "align-vertical-justify-center", 0xe277},
    {"arrow-down", "arrow-down", 0xe042},
    {"arrow-down-circle", "arrow-down-circle", 0xe078},
    {"arrow-down-left", "arrow-down-left", 0xe043},
    {"arrow-down-right", "arrow-down-right", 0xe045},
    {"arrow-left", "arrow-left", 0xe048},
    {"arrow-left-right", "arrow-left-right", 0xe24a},
    {"arrow-right", "arrow-right", 0xe049},
    {"arrow-right-left", "arrow-right-left", 0xe417},
    {"arrow-up", "arrow-up", 0xe04a},
    {"arrow-up-circle", "arrow-up-circle", 0xe07b},
    {"arrow-up-right", "arrow-up-right", 0xe04d},
    {"badge-check", "badge-check", 0xe241},
    {"badge-percent", "badge-percent", 0xe479},
    {"bar-chart-3", "bar-chart-3", 0xe2a3},
    {"battery-low", "battery-low", 0xe056},
    {"bell-off", "bell-off", 0xe05a},
    {"book-open", "book-open", 0xe05f},
    {"briefcase-business", "briefcase-business", 0xe5d5},
    {"building-2", "building-2", 0xe290},
    {"calendar-check", "calendar-check", 0xe2b7},
    {"calendar-clock", "calendar-clock", 0xe304},
    {"calendar-days", "calendar-days", 0xe2b9},
    {"calendar-off", "calendar-off", 0xe2bb},
    {"calendar-plus", "calendar-plus", 0xe2bc},
    {"calendar-range", "calendar-range", 0xe2bd},
    {"calendar-x", "calendar-x", 0xe2be},
    {"calendar-x-2", "calendar-x-2", 0xe2bf},
    {"check-circle-2", "check-circle-2", 0xe226},
    {"chef-hat", "chef-hat", 0xe2ac},
    {"chevron-down", "chevron-down", 0xe06d},
    {"chevron-left", "chevron-left", 0xe06e},
    {"chevron-right", "chevron-right", 0xe06f},
    {"chevron-up", "chevron-up", 0xe070},
    {"chevrons-up-down", "chevrons-up-down", 0xe211},
    {"circle-alert", "circle-alert", 0xe077},
    {"circle-check", "circle-check", 0xe226},
    {"circle-dashed", "circle-dashed", 0xe4b0},
    {"circle-dollar-sign", "circle-dollar-sign", 0xe47d},
    {"circle-dot", "circle-dot", 0xe345},
    {"circle-help", "circle-help", 0xe082},
    {"circle-pause", "circle-pause", 0xe07f},
    {"clipboard-check", "clipboard-check", 0xe219},
    {"clipboard-list", "clipboard-list", 0xe086},
    {"clipboard-paste", "clipboard-paste", 0xe3e8},
    {"clock-3", "clock-3", 0xe250},
    {"cloud-off", "cloud-off", 0xe08d},
    {"corner-down-right", "corner-down-right", 0xe0a2},
    {"credit-card", "credit-card", 0xe0aa},
    {"cup-soda", "cup-soda", 0xe2d1},
    {"door-closed", "door-closed", 0xe3d5},
    {"door-open", "door-open", 0xe3d6},
    {"external-link", "external-link", 0xe0b9},
    {"eye-off", "eye-off", 0xe0bb},
    {"file-bar-chart", "file-bar-chart", 0xe312},
    {"file-down", "file-down", 0xe318},
    {"file-spreadsheet", "file-spreadsheet", 0xe326},
    {"file-text", "file-text", 0xe0cc},
    {"flask-conical", "flask-conical", 0xe0d5},
    {"folder-tree", "folder-tree", 0xe33c},
    {"git-branch", "git-branch", 0xe0e2},
    {"git-merge", "git-merge", 0xe0e4},
    {"grid-3x3", "grid-3x3", 0xe0e9},
    {"grip-vertical", "grip-vertical", 0xe0eb},
    {"hand-coins", "hand-coins", 0xe5b8},
    {"help-circle", "help-circle", 0xe082},
    {"key-round", "key-round", 0xe4a3},
    {"layers-3", "layers-3", 0xe529},
    {"layout-dashboard", "layout-dashboard", 0xe1c1},
    {"layout-grid", "layout-grid", 0xe0ff},
    {"link-2", "link-2", 0xe103},
    {"list-checks", "list-checks", 0xe1d0},
    {"list-filter", "list-filter", 0xe460},
    {"list-x", "list-x", 0xe240},
    {"loader-2", "loader-2", 0xe10a},
    {"locate-fixed", "locate-fixed", 0xe1db},
    {"lock-open", "lock-open", 0xe10c},
    {"log-in", "log-in", 0xe10d},
    {"log-out", "log-out", 0xe10e},
    {"map-pin", "map-pin", 0xe111},
    {"map-pin-off", "map-pin-off", 0xe2a6},
    {"maximize-2", "maximize-2", 0xe113},
    {"message-circle", "message-circle", 0xe116},
    {"message-square", "message-square", 0xe117},
    {"message-square-plus", "message-square-plus", 0xe40c},
    {"minus-circle", "minus-circle", 0xe07e},
    {"moon-star", "moon-star", 0xe410},
    {"more-horizontal", "more-horizontal", 0xe0b6},
    {"octagon-x", "octagon-x", 0xe128},
    {"package-check", "package-check", 0xe266},
    {"package-minus", "package-minus", 0xe267},
    {"package-plus", "package-plus", 0xe268},
    {"panel-left", "panel-left", 0xe12a},
    {"party-popper", "party-popper", 0xe343},
    {"pause-circle", "pause-circle", 0xe07f},
    {"pencil-line", "pencil-line", 0xe4f0},
    {"pie-chart", "pie-chart", 0xe06b},
    {"plus-circle", "plus-circle", 0xe081},
    {"qr-code", "qr-code", 0xe1df},
    {"receipt-text", "receipt-text", 0xe5ac},
    {"redo-2", "redo-2", 0xe2a0},
    {"refresh-cw", "refresh-cw", 0xe145},
    {"rotate-ccw", "rotate-ccw", 0xe148},
    {"rotate-cw", "rotate-cw", 0xe149},
    {"scan-line", "scan-line", 0xe258},
    {"scroll-text", "scroll-text", 0xe45f},
    {"send-horizonal", "send-horizonal", 0xe4f2},
    {"settings-2", "settings-2", 0xe245},
    {"share-2", "share-2", 0xe156},
    {"shield-alert", "shield-alert", 0xe1fe},
    {"shield-check", "shield-check", 0xe1ff},
    {"shield-question", "shield-question", 0xe40e},
    {"shopping-bag", "shopping-bag", 0xe15b},
    {"shopping-basket", "shopping-basket", 0xe4ea},
    {"shopping-cart", "shopping-cart", 0xe15c},
    {"sliders-horizontal", "sliders-horizontal", 0xe29a},
    {"table-2", "table-2", 0xe2f9},
    {"tablet-smartphone", "tablet-smartphone", 0xe50a},
    {"thumbs-up", "thumbs-up", 0xe18a},
    {"ticket-percent", "ticket-percent", 0xe5b0},
    {"timer-off", "timer-off", 0xe249},
    {"trash-2", "trash-2", 0xe18e},
    {"trending-down", "trending-down", 0xe190},
    {"trending-up", "trending-up", 0xe191},
    {"triangle-alert", "triangle-alert", 0xe193},
    {"undo-2", "undo-2", 0xe2a1},
    {"user-minus", "user-minus", 0xe1a1},
    {"user-plus", "user-plus", 0xe1a2},
    {"user-round", "user-round", 0xe468},
    {"user-round-check", "user-round-check", 0xe469},
    {"user-round-plus", "user-round-plus", 0xe46c},
    {"user-x", "user-x", 0xe1a3},
    {"users-round", "users-round", 0xe46e},
    {"utensils-crossed", "utensils-crossed", 0xe2f7},
    {"x-circle", "x-circle", 0xe084},
};

// Partners swapped in right-to-left layouts for names the glyph table does not answer.
constexpr std::pair<const char*, const char*> kRtlSwaps[] = {
    {"chevron.right", "chevron.left"},
    {"chevron.forward", "chevron.backward"},
    {"arrow.right.circle", "arrow.left.circle"},
};

// Builds a lookup from any table whose rows have a `name`; `value` picks what is stored for a row.
// T has to be given by the caller because it cannot be deduced from the arguments. Insert replaces
// an earlier entry, so if a name stood twice in one table, its later row would win.
template <typename T>
QHash<QString, T> indexByName(const auto& table, auto value) {
  QHash<QString, T> index;
  for (const auto& row : table) index.insert(QString::fromLatin1(row.name), value(row));
  return index;
}

const QHash<QString, KavroGlyph>& glyphIndex() {
  static const auto index =
      indexByName<KavroGlyph>(kGlyphNames, [](const GlyphName& row) { return row.glyph; });
  return index;
}

// Stores pointers into kFontIcons rather than copies. They stay valid because the table has static
// storage, and they point at real rows because indexByName passes each row by reference; a
// by-value parameter in the lambda would leave them dangling.
const QHash<QString, const FontIcon*>& fontIndex() {
  static const auto index =
      indexByName<const FontIcon*>(kFontIcons, [](const FontIcon& row) { return &row; });
  return index;
}

// Looks in both columns, so each pair works in either direction: "chevron.left" gives
// "chevron.right" and the reverse. A name in no pair comes back unchanged, which lets resolveIcon
// use the result without a check.
QString rtlPartner(QStringView name) {
  for (const auto& [a, b] : kRtlSwaps) {
    if (name == QLatin1StringView(a)) return QString::fromLatin1(b);
    if (name == QLatin1StringView(b)) return QString::fromLatin1(a);
  }
  return name.toString();
}

// The outline icon font, read straight from the resource: icons are drawn as paths, so they take any
// fractional size and need no entry in the font database.
constexpr qreal kFontGrid = 24;

// Loads the font on first use and keeps it for the rest of the run. A failed load is kept too: an
// invalid font is returned from then on, the warning is logged once, and fontIconPath answers with
// empty paths.
const QRawFont& iconFont() {
  static const QRawFont font = [] {
    // Where it lies in the application: the font keeps its bytes, and only the glyphs drawn are read.
    const QByteArray bytes = shippedBytes(QStringLiteral(":/icons/lucide.ttf"));
    if (bytes.isEmpty()) {
      qCWarning(lcIcons) << "icon font missing from the resources";
      return QRawFont();
    }
    // The pixel size equals the grid, so outlines and metrics come back in grid units and
    // paintFontIcon needs only the ratio of the icon's side to kFontGrid.
    return QRawFont(bytes, kFontGrid);
  }();
  return font;
}

// The icon's outline on the 24-unit grid, its em box centred in the grid.
const QPainterPath& fontIconPath(char32_t codepoint) {
  // One cache for the whole process, filled as icons are first drawn and without a lock, so it
  // belongs to one thread. The returned reference points into the hash, where a later insert may
  // move entries: use it before asking for another codepoint.
  static QHash<char32_t, QPainterPath> cache;
  if (auto it = cache.constFind(codepoint); it != cache.cend()) return *it;
  QPainterPath path;
  const QRawFont& font = iconFont();
  if (font.isValid()) {
    const char32_t ucs4[] = {codepoint};
    const QString text = QString::fromUcs4(ucs4, 1);
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    // Glyph index 0 is the font's placeholder for characters it does not have. Leaving the path
    // empty then draws nothing instead of a placeholder box.
    if (!indexes.isEmpty() && indexes.front() != 0) {
      const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
      const qreal emHeight = font.ascent() + font.descent();
      path = font.pathForGlyph(indexes.front());
      // Glyph outlines sit on a baseline at y = 0, so they move down by the ascent, plus half of
      // what the box leaves free. With ascent 22 and descent 6 the box is 28 high: 22 + (24 - 28)
      // / 2 = 20, and it spans -2 to 26, centred on 12. Across, an advance of 20 gives a shift of
      // 2.
      path.translate((kFontGrid - advances.front().x()) / 2, font.ascent() + (kFontGrid - emHeight) / 2);
    }
  }
  // Empty paths are cached as well, so a codepoint the font lacks, or any codepoint when the font
  // failed to load, is looked up once and then simply fills nothing.
  return *cache.insert(codepoint, path);
}

}  // namespace

// The match is exact and case-sensitive, and an empty result is the normal answer for a name of
// the other table; resolveIcon then goes on to the font.
std::optional<KavroGlyph> glyphForIconName(QStringView name) {
  const auto& index = glyphIndex();
  if (auto it = index.constFind(name.toString()); it != index.cend()) return *it;
  return std::nullopt;
}

// Writes `fontName` only when the name is found; otherwise the caller's string keeps what it had.
// The aliases show the difference between the names: "bank" returns 0xe23a and sets "landmark".
std::optional<char32_t> fontIconForName(QStringView name, QString* fontName) {
  const auto& index = fontIndex();
  auto it = index.constFind(name.toString());
  if (it == index.cend()) return std::nullopt;
  if (fontName) *fontName = QString::fromLatin1((*it)->fontName);
  return (*it)->codepoint;
}

// Walks the table instead of the index because a QHash has no defined order. Aliases are listed
// separately, so "coffee" and "cat.coffee" both appear although they show the same icon.
QStringList fontIconNames() {
  QStringList names;
  for (const FontIcon& row : kFontIcons) names.append(QString::fromLatin1(row.name));
  return names;
}

QStringList glyphIconNames() {
  QStringList names;
  for (const GlyphName& row : kGlyphNames) names.append(QString::fromLatin1(row.name));
  return names;
}

// The swap comes after the glyph table because directional glyphs are mirrored when painted;
// swapping their names as well would turn them back. Right to left, "chevron.forward" therefore
// stays chevronForward, while "chevron.left" looks up "chevron.right" and gives 0xe06f.
// "arrow.left.circle" becomes "arrow.right.circle", which is searched only in the font from here
// on and gives 0xe07a, not the glyph of that name.
ResolvedIcon resolveIcon(QStringView name, bool rtl) {
  if (name.isEmpty()) return {};
  if (const auto glyph = glyphForIconName(name)) return {ResolvedIcon::Kind::glyph, *glyph, 0};
  const QString looked = rtl ? rtlPartner(name) : name.toString();
  // The glyph field is unused for a font icon but gets its default value, so that two results for
  // the same codepoint compare equal.
  if (const auto codepoint = fontIconForName(looked))
    return {ResolvedIcon::Kind::font, KavroGlyph::close, *codepoint};
  return {};
}

bool isRtlLayout(const QWidget* widget) {
  return widget && widget->layoutDirection() == Qt::RightToLeft;
}

// Resolves the name on every call, so nothing stored has to be refreshed when the host's direction
// changes. `host` must not be null, since its direction is read straight away. Unlike in
// KavroIcon, the caller gives the colour and there is no palette fallback here.
void paintIconFor(const QWidget* host, QPainter& painter, const QRectF& area, QStringView name,
                  const QColor& color) {
  const ResolvedIcon icon = resolveIcon(name, host->layoutDirection() == Qt::RightToLeft);
  if (icon.kind == ResolvedIcon::Kind::glyph) {
    paintGlyphFor(host, painter, area, icon.glyph, color, false);
  } else if (icon.kind == ResolvedIcon::Kind::font) {
    paintFontIcon(painter, area, icon.codepoint, color);
  }
}

// Scales the shared 24-unit outline to the area. For a 60 × 48 area at the origin the side is 48:
// the drawing starts at (30 - 24, 24 - 24) = (6, 0) and the scale is 2. The path is filled, not
// stroked, because a font outline already encloses its strokes.
void paintFontIcon(QPainter& painter, const QRectF& area, char32_t codepoint, const QColor& color) {
  const qreal side = std::min(area.width(), area.height());
  // An empty or negative area has no square to fit, and a scale of zero would leave the painter a
  // transform it cannot invert.
  if (side <= 0) return;
  const QPainterPath& path = fontIconPath(codepoint);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The move comes before the scale because the offset is in the area's units; the other way round
  // it would be multiplied by the scale.
  painter.translate(area.center() - QPointF(side / 2, side / 2));
  painter.scale(side / kFontGrid, side / kFontGrid);
  painter.fillPath(path, color);
  painter.restore();
}

// Resolving here gives the icon its fixed size before any layout sees it. The widget's direction
// at this point may come from the parent; a later change arrives in changeEvent.
KavroIcon::KavroIcon(const QString& name, qreal size, QWidget* parent)
    : QWidget(parent), name_(name), size_(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  resolve();
}

void KavroIcon::setName(const QString& name) {
  // QString treats null and empty as equal, so nullness is compared too. Without that, going from
  // an empty name to a null one would be skipped and name() would keep returning the old one.
  if (name == name_ && name.isNull() == name_.isNull()) return;
  name_ = name;
  resolve();
}

void KavroIcon::setIconSize(qreal size) {
  if (size == size_) return;
  size_ = size;
  resolve();
}

// A colour changes neither the resolved icon nor its size, so a repaint is enough. nullopt goes
// back to the default colour.
void KavroIcon::setColor(std::optional<QColor> color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// The order matters: sizeHint() reads resolved_, so that has to be set before the size is fixed. A
// name that stops resolving shrinks the widget to 0 × 0, and one that resolves again brings it
// back to the icon size.
void KavroIcon::resolve() {
  resolved_ = resolveIcon(name_, isRtlLayout(this));
  setFixedSize(sizeHint());
  updateGeometry();
  update();
}

QSize KavroIcon::sizeHint() const {
  if (resolved_.kind == ResolvedIcon::Kind::none) return QSize(0, 0);
  // Rounds up so a fractional icon is not cut off: 17.5 gives an 18 × 18 widget, in which
  // paintEvent still draws at 17.5.
  const int edge = int(std::ceil(size_));
  return QSize(edge, edge);
}

// A direction change can pick the other half of a pair, so the stored result has to be renewed:
// going right to left, "chevron.left" moves from 0xe06e to 0xe06f.
void KavroIcon::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) resolve();
  QWidget::changeEvent(event);
}

void KavroIcon::paintEvent(QPaintEvent*) {
  if (resolved_.kind == ResolvedIcon::Kind::none) return;
  QPainter painter(this);
  const QRectF area(0, 0, size_, size_);
  if (resolved_.kind == ResolvedIcon::Kind::glyph) {
    paintGlyphFor(this, painter, area, resolved_.glyph, color_, false);
  } else {
    // The font painter takes a plain colour, so the fallback to the palette is made here; the
    // glyph branch passes the optional on because paintGlyphFor does it itself.
    paintFontIcon(painter, area, resolved_.codepoint, color_.value_or(palette().color(QPalette::WindowText)));
  }
}

}  // namespace kavro
