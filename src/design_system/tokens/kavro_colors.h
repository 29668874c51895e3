#pragma once

#include <QColor>
#include <QStringView>

#include <array>

class QWidget;

namespace kavro {

// The palette of one theme: 30 colour roles, all opaque. Views take their colours from here (or from a
// tone below), never from literals; the one exception is colour text that arrives with core data
// (`hexColor`).
struct KavroColors {
  QColor canvas;
  QColor surface;
  QColor surfaceSunken;
  QColor surfaceRaised;
  QColor line;
  QColor hairline;
  QColor text;
  QColor textSecondary;
  QColor textMuted;
  QColor onInk;
  QColor ink;
  QColor inkMid;
  QColor inkSoft;
  QColor slate;
  QColor slateSoft;
  QColor success;
  QColor successSoft;
  QColor danger;
  QColor dangerSoft;
  QColor warning;
  QColor warningSoft;
  QColor chrome;
  QColor chromeRaised;
  QColor chromeActive;
  QColor onChrome;
  QColor onChromeMuted;
  QColor accent;
  QColor onAccent;
  QColor info;
  QColor infoSoft;

  bool operator==(const KavroColors&) const = default;

  static const KavroColors& light();
  static const KavroColors& dark();

  // The palette of the theme that paints `widget`: the theme manager attached to its nearest
  // ancestor, else the application's.
  static const KavroColors& of(const QWidget* widget);

  // Every role channel by channel at `t` between this palette and `other`; this palette itself when
  // there is no other.
  KavroColors lerp(const KavroColors* other, double t) const;

  // The roles in declaration order, for code that treats them alike (interpolation, tests).
  struct Role {
    const char* name;
    QColor KavroColors::*member;
  };
  static const std::array<Role, 30>& roles();
};

// `color` with its opacity multiplied by `opacity` (clamped to 0..1).
QColor withOpacity(QColor color, qreal opacity);

// One colour channel by channel at `t` between `a` and `b`.
QColor lerpColor(const QColor& a, const QColor& b, double t);

// A status as a pair of palette roles: foreground and tinted fill.
struct ToneColors {
  QColor foreground;
  QColor fill;
};

// Tones of notice banners, status chips and toasts.
enum class ChipTone { info, accent, success, warning, danger, neutral };
// Tones of tags, status pills, list rows, summary lines and stat cards.
enum class KavroTone { neutral, accent, success, warning, danger };

ToneColors toneColors(ChipTone tone, const KavroColors& colors);
ToneColors toneColors(KavroTone tone, const KavroColors& colors);

// A colour sent as text ("0F7A8A" or "#0F7A8A"), read as the catalogue reads it (catalog::parseColor):
// always opaque, only the low 24 bits count, so an eight-digit value loses its alpha. Text that does
// not parse (blanks included) gives opaque black.
QColor hexColor(QStringView text);

}  // namespace kavro
