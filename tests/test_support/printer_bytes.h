#pragma once
// Printer bytes for tests, written from the two command tables independently of simcore's own:
// an assembler for golden scripts ("ESC a 1", "\"text\" LF"), and a decoder that turns a byte stream
// back into printed lines with their style. Text goes through the C library's IBM864 converter.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <iconv.h>

#include <algorithm>
#include <optional>

namespace kavro::test::printer {

enum class Dialect { epson, star };

inline QString fromCp864(const QByteArray& bytes) {
  QString out;
  for (char c : bytes) {
    if (uchar(c) < 0x80) {
      out.append(QLatin1Char(c));
      continue;
    }
    iconv_t cd = iconv_open("UTF-8", "IBM864");
    char in[1] = {c};
    char buf[8] = {};
    char* ip = in;
    char* op = buf;
    size_t il = 1, ol = sizeof buf;
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    out += ok ? QString::fromUtf8(buf, op - buf) : QStringLiteral("\uFFFD");
  }
  return out;
}

// The code page's 0x25 is the Arabic percent sign, which printers also print for "%".
inline QByteArray toCp864(const QString& text) {
  if (text.contains(QLatin1Char('%'))) {
    QByteArray out;
    for (const QString& piece : text.split(QLatin1Char('%'))) out += toCp864(piece) + '%';
    out.chop(1);
    return out;
  }
  const QByteArray utf8 = text.toUtf8();
  iconv_t cd = iconv_open("IBM864", "UTF-8");
  QByteArray out(utf8.size() + 1, '\0');
  char* ip = const_cast<char*>(utf8.constData());
  char* op = out.data();
  size_t il = size_t(utf8.size()), ol = size_t(out.size());
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
  iconv_close(cd);
  if (!ok) return QByteArray("<not in IBM864: ") + utf8 + '>';
  out.truncate(op - out.data());
  return out;
}

// A golden script: one command or text per token, `#` to the end of a line is a comment.
// ESC GS LF BEL are their control bytes, a decimal number is one byte, a single other character is
// itself, "..." is text in code page 864 (a doubled quote inside stands for one quote).
inline QByteArray assemble(const QString& script) {
  QByteArray out;
  for (QString line : script.split(QLatin1Char('\n'))) {
    qsizetype i = 0;
    while (i < line.size()) {
      const QChar c = line[i];
      if (c.isSpace()) {
        ++i;
        continue;
      }
      if (c == QLatin1Char('#') && (i + 1 == line.size() || line[i + 1].isSpace())) break;
      if (c == QLatin1Char('"')) {
        QString text;
        ++i;
        while (i < line.size()) {
          if (line[i] == QLatin1Char('"')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
              text += QLatin1Char('"');
              i += 2;
              continue;
            }
            break;
          }
          text += line[i++];
        }
        ++i;
        out += toCp864(text);
        continue;
      }
      qsizetype j = i;
      while (j < line.size() && !line[j].isSpace()) ++j;
      const QString token = line.mid(i, j - i);
      i = j;
      bool number = false;
      const int value = token.toInt(&number);
      if (token == QLatin1String("ESC"))
        out += '\x1B';
      else if (token == QLatin1String("GS"))
        out += '\x1D';
      else if (token == QLatin1String("LF"))
        out += '\n';
      else if (token == QLatin1String("BEL"))
        out += '\x07';
      else if (number && value >= 0 && value < 256)
        out += char(value);
      else if (token.size() == 1)
        out += token.toLatin1();
      else
        out += QByteArray("<bad token ") + token.toUtf8() + '>';
    }
  }
  return out;
}

struct Line {
  QString text;  // as printed, left to right
  bool centered = false;
  bool bold = false;
  bool large = false;
  int columns() const { return int(text.size()) * (large ? 2 : 1); }
};

struct Printout {
  QList<Line> lines;
  bool initialised = false;
  bool arabicCodePage = false;
  bool cut = false;
  bool drawerKick = false;
  QString error;  // the first byte the decoder does not know, else empty
};

// Decodes what a printer of `dialect` would do with the bytes.
inline Printout decode(const QByteArray& b, Dialect dialect) {
  Printout p;
  Line style;
  QByteArray text;
  auto at = [&](qsizetype i) { return i < b.size() ? uchar(b[i]) : 0xFFu; };
  for (qsizetype i = 0; i < b.size();) {
    const uchar c = at(i);
    auto fail = [&] {
      p.error = QStringLiteral("unknown command at %1: %2").arg(i).arg(b.mid(i, 4).toHex(' '));
    };
    if (c == '\n') {
      Line line = style;
      line.text = fromCp864(text);
      p.lines << line;
      text.clear();
      ++i;
    } else if (c >= 0x20) {
      text += char(c);
      ++i;
    } else if (dialect == Dialect::epson && c == 0x1B) {
      const uchar cmd = at(i + 1);
      if (cmd == '@') {
        p.initialised = true;
        style = {};
        i += 2;
      } else if (cmd == 't') {
        p.arabicCodePage = at(i + 2) == 37;
        i += 3;
      } else if (cmd == 'a') {
        style.centered = at(i + 2) == 1;
        i += 3;
      } else if (cmd == 'E') {
        style.bold = at(i + 2) & 1;
        i += 3;
      } else if (cmd == 'd') {
        i += 3;
      } else if (cmd == 'p') {
        p.drawerKick = true;
        i += 5;
      } else {
        fail();
        break;
      }
    } else if (dialect == Dialect::epson && c == 0x1D) {
      const uchar cmd = at(i + 1);
      if (cmd == '!') {
        style.large = at(i + 2) == 0x11;
        i += 3;
      } else if (cmd == 'V') {
        p.cut = true;
        i += (at(i + 2) == 65 || at(i + 2) == 66) ? 4 : 3;
      } else {
        fail();
        break;
      }
    } else if (dialect == Dialect::star && c == 0x1B) {
      const uchar cmd = at(i + 1);
      if (cmd == '@') {
        p.initialised = true;
        style = {};
        i += 2;
      } else if (cmd == 0x1D && at(i + 2) == 't') {
        p.arabicCodePage = at(i + 3) == 14;
        i += 4;
      } else if (cmd == 0x1D && at(i + 2) == 'a') {
        style.centered = at(i + 3) == 1;
        i += 4;
      } else if (cmd == 'E') {
        style.bold = true;
        i += 2;
      } else if (cmd == 'F') {
        style.bold = false;
        i += 2;
      } else if (cmd == 'i') {
        style.large = at(i + 2) == 1 && at(i + 3) == 1;
        i += 4;
      } else if (cmd == 'd') {
        p.cut = true;
        i += 3;
      } else {
        fail();
        break;
      }
    } else if (dialect == Dialect::star && c == 0x07) {
      p.drawerKick = true;
      ++i;
    } else {
      fail();
      break;
    }
  }
  if (!text.isEmpty() && p.error.isEmpty()) p.error = QStringLiteral("text after the last line feed");
  return p;
}

inline QStringList texts(const Printout& p) {
  QStringList out;
  for (const Line& l : p.lines) out << l.text;
  return out;
}

// A printed right-to-left line read back in logical order: letters to their plain forms (the code
// page's shapes are presentation forms), then the line reversed. Only for lines of Arabic words.
inline QString readRtl(const QString& printed) {
  QString logical = printed;
  std::reverse(logical.begin(), logical.end());  // a lam-alef ligature is one character
  return logical.normalized(QString::NormalizationForm_KC).trimmed();
}

}  // namespace kavro::test::printer
