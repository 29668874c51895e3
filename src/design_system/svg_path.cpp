/*
 * Turns path notation into a QPainterPath and caches the result by its text. svgPathTokens()
 * splits the text into command letters and numbers; Parser then runs the tokens in order, tracking
 * the current point, the subpath's start and the last cubic control point, on which later commands
 * build. arcTo() converts arcs to cubic curves. An unsupported command, or one short of numbers,
 * throws SvgPathError and nothing is cached.
 */
#include "design_system/svg_path.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace kavro {

namespace {

bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Appends the elliptical arc from `from` to `to` as cubic curves (the endpoint-to-centre conversion of
// the path notation's arc, split into quarter turns at most).
void arcTo(QPainterPath& path, QPointF from, double rx, double ry, double rotationDegrees, bool largeArc,
           bool sweep, QPointF to) {
  if (from == to) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    path.lineTo(to);
    return;
  }
  const double phi = rotationDegrees * std::numbers::pi / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
  // Half the chord, turned into the ellipse's own axes; the centre is solved there and then turned
  // back.
  const double x1 = cosPhi * dx + sinPhi * dy;
  const double y1 = -sinPhi * dx + cosPhi * dy;
  // Radii too small to reach the end point grow until they just do.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Radii of 5 for a chord of 20 give lambda 4, so both double to 10.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Once the radii have grown, num is 0 but for rounding, which may push it below; the clamp keeps
  // the root real.
  double coef = std::sqrt(std::max(0.0, num / den));
  // Two centres fit the same ends and radii, and the flags choose one. From (10, 0) to (0, 10)
  // with radii 10, largeArc off and sweep on, coef stays 1 and the centre comes out at (0, 0).
  if (largeArc == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry;
  const double cy1 = -coef * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;

  const auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // The angle comes back within ±π, and sweep then fixes its sign. For the quarter circle above
  // delta is π/2; with sweep off and largeArc on it becomes -3π/2, the long way round in three
  // segments.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  const int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  // Handle length as a share of the derivative: about 0.552 for a quarter turn. It is negative
  // when step is, so the handles follow the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const auto point = [&](double t) {
    const double px = rx * std::cos(t), py = ry * std::sin(t);
    return QPointF(cosPhi * px - sinPhi * py + cx, sinPhi * px + cosPhi * py + cy);
  };
  const auto derivative = [&](double t) {
    const double px = -rx * std::sin(t), py = ry * std::cos(t);
    return QPointF(cosPhi * px - sinPhi * py, sinPhi * px + cosPhi * py);
  };
  double t = theta1;
  for (int i = 0; i < segments; ++i) {
    const double next = t + step;
    // The last piece ends on the given point itself, so rounding leaves no gap before the next
    // command.
    const QPointF end = i == segments - 1 ? to : point(next);
    path.cubicTo(point(t) + k * derivative(t), end - k * derivative(next), end);
    t = next;
  }
}

class Parser {
 public:
  explicit Parser(const QString& data) : data_(data), tokens_(svgPathTokens(data)) {}

  QPainterPath parse() {
    QString last;  // the last command as executed; empty before the first
    while (cursor_ < tokens_.size()) {
      QString command;
      const SvgPathToken& token = tokens_[cursor_];
      if (token.isCommand) {
        ++cursor_;
        command = QString(QChar(token.command));
        if (command == u"Z" || command == u"z") {
          path_.closeSubpath();
          // Relative commands after a close count from the subpath's start: after "M10 10 h5 z",
          // "l1 0" ends at (11, 10).
          current_ = start_;
          control_.reset();
          last = command;
          continue;
        }
      } else {
        // Numbers without a letter repeat the last command, except that a move goes on as lines:
        // "M0 0 10 0" draws to (10, 0). Before the first command, or after a close, execute()
        // rejects them.
        command = last == u"M" ? QStringLiteral("L") : last == u"m" ? QStringLiteral("l") : last;
      }
      execute(command);
      last = command;
    }
    return path_;
  }

 private:
  double next(const QString& command) {
    if (cursor_ >= tokens_.size() || tokens_[cursor_].isCommand)
      throw SvgPathError(
          QStringLiteral("path command %1 lacks numbers in \"%2\"").arg(command, data_).toStdString());
    return tokens_[cursor_++].number;
  }

  void execute(const QString& command) {
    const bool relative = command.size() == 1 && command.at(0).isLower();
    // Taken before current_ moves, so all points of a relative curve count from the curve's start.
    const QPointF base = relative ? current_ : QPointF();
    const auto point = [&] {
      const double x = next(command);
      const double y = next(command);
      return base + QPointF(x, y);
    };
    const char16_t upper = command.size() == 1 ? command.at(0).toUpper().unicode() : 0;
    switch (upper) {
      case u'M':
        current_ = start_ = point();
        path_.moveTo(current_);
        control_.reset();
        break;
      case u'L':
        current_ = point();
        path_.lineTo(current_);
        control_.reset();
        break;
      case u'H':
        current_.setX(base.x() + next(command));
        path_.lineTo(current_);
        control_.reset();
        break;
      case u'V':
        current_.setY(base.y() + next(command));
        path_.lineTo(current_);
        control_.reset();
        break;
      case u'C':
      case u'S': {
        // S reflects the last control point about the current point (or starts from it when none).
        const QPointF c1 = upper == u'C' ? point() : control_ ? 2 * current_ - *control_ : current_;
        const QPointF c2 = point();
        const QPointF end = point();
        path_.cubicTo(c1, c2, end);
        // Kept for a following S: with the end at (10, 0) and c2 at (8, 3), its first control
        // point is (12, -3). The commands other than C and S reset it.
        control_ = c2;
        current_ = end;
        break;
      }
      case u'Q': {
        const QPointF c = point();
        const QPointF end = point();
        path_.quadTo(c, end);
        control_.reset();
        current_ = end;
        break;
      }
      case u'A': {
        const double rx = next(command);
        const double ry = next(command);
        const double rotation = next(command);
        const bool largeArc = next(command) != 0;
        const bool sweep = next(command) != 0;
        const QPointF end = point();
        arcTo(path_, current_, rx, ry, rotation, largeArc, sweep, end);
        control_.reset();
        current_ = end;
        break;
      }
      default:
        throw SvgPathError(
            QStringLiteral("unsupported path command %1 in \"%2\"").arg(command, data_).toStdString());
    }
  }

  // Refers to the caller's string, which must outlive the parser; error messages quote it.
  const QString& data_;
  const std::vector<SvgPathToken> tokens_;
  size_t cursor_ = 0;
  QPainterPath path_;
  QPointF current_;
  QPointF start_;
  std::optional<QPointF> control_;
};

}  // namespace

std::vector<SvgPathToken> svgPathTokens(QStringView data) {
  std::vector<SvgPathToken> tokens;
  const qsizetype n = data.size();
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = data[i].unicode();
    if (isAsciiLetter(c)) {
      tokens.push_back({true, c, 0});
      ++i;
      continue;
    }
    // -?(digits .? digits* | . digits)
    const qsizetype begin = i;
    // A number ends where its pattern stops, so no separator is needed: "10-5" gives 10 and -5,
    // and "1.5.5" gives 1.5 and 0.5.
    qsizetype j = i;
    if (data[j] == u'-') ++j;
    qsizetype end = -1;
    if (j < n && isAsciiDigit(data[j].unicode())) {
      while (j < n && isAsciiDigit(data[j].unicode())) ++j;
      if (j < n && data[j] == u'.') {
        ++j;
        while (j < n && isAsciiDigit(data[j].unicode())) ++j;
      }
      end = j;
    } else if (j + 1 < n && data[j] == u'.' && isAsciiDigit(data[j + 1].unicode())) {
      j += 1;
      while (j < n && isAsciiDigit(data[j].unicode())) ++j;
      end = j;
    }
    if (end < 0) {
      ++i;  // a separator
      continue;
    }
    QString text = data.mid(begin, end - begin).toString();
    if (text.endsWith(u'.')) text.chop(1);  // "5." reads as 5
    tokens.push_back({false, 0, text.toDouble()});
    i = end;
  }
  return tokens;
}

QPainterPath parseSvgPath(const QString& data) {
  static QHash<QString, QPainterPath> cache;
  if (auto it = cache.constFind(data); it != cache.cend()) return *it;
  // A parse that throws leaves before the insert, so a malformed string is parsed again and throws
  // on each call.
  QPainterPath path = Parser(data).parse();
  cache.insert(data, path);
  return path;
}

}  // namespace kavro
