#pragma once
// What the overlay galleries share: the two devices, a window in one look with a root navigator on
// the fake clock, and a list page to show behind the overlays.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>

#include "design_system/looks.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/direction.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"
#include "toolkit/text_painter.h"

namespace kavro::test {

struct Device {
  const char* name;
  QSize size;
};
inline constexpr Device kPhone{"phone", {390, 844}};
inline constexpr Device kTablet{"tablet", {1180, 820}};

// simcore's texts in one language (its data as the test binaries hold it).
inline QJsonObject textsOf(const QString& locale) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

inline QString pick(bool ar, const char* en, const QString& arabic) {
  return ar ? arabic : QString::fromUtf8(en);
}

// A list page behind the overlays: a heading and a few order rows.
class Backdrop : public QWidget {
 public:
  explicit Backdrop(bool ar) : ar_(ar) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    p.fillRect(rect(), c.canvas);
    TextOptions options;
    options.direction = layoutDirection();
    options.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    p.setPen(c.text);
    TextPainter::paint(p, mirrorRect(this, QRectF(20, 24, width() - 40, 40)),
                       pick(ar_, "Open orders", QStringLiteral("الطلبات المفتوحة")), KavroType::h1(),
                       options);
    for (int i = 0; i < 9; ++i) {
      const QRectF row(20, 84 + i * 76, width() - 40, 64);
      p.setPen(Qt::NoPen);
      p.setBrush(c.surface);
      p.drawRoundedRect(row, 14, 14);
      p.setPen(c.text);
      TextPainter::paint(p, mirrorRect(this, row.adjusted(16, 0, -120, 0)),
                         pick(ar_, "Table ", QStringLiteral("طاولة ")) + QString::number(i + 3),
                         KavroType::title(), options);
      p.setPen(c.textSecondary);
      TextOptions end = options;
      end.alignment = Qt::AlignTrailing | Qt::AlignVCenter;
      TextPainter::paint(p, mirrorRect(this, row.adjusted(16, 0, -16, 0)),
                         QString::number(12 + i * 7) + QStringLiteral(".50"), KavroType::money(), end);
    }
  }

 private:
  bool ar_;
};

// A window in one look: its own theme, direction and size, with a root navigator.
class Scene {
 public:
  Scene(const Look& look, QSize size) {
    theme_.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme_.attach(&window);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.resize(size);
    root = new Navigator(&window);
    root->setGeometry(window.rect());
  }
  ~Scene() {
    delete root;
    clock.flush();
  }
  void settle() { clock.advance(Millis{1500}); }

  ScopedFakeClock clock;
  QWidget window;
  Navigator* root;

 private:
  KavroThemeManager theme_;
};

}  // namespace kavro::test
