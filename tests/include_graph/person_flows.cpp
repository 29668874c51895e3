/*
 * Finds, in C++ source text, the functions that await a question to a person and then await
 * something else, and lists their awaits in order as `ask: ` or `act: ` steps. The text is first
 * blanked of comments and literals without moving a character, then cut into brace blocks, so an
 * offset means the same place in every later step. An await belongs to the innermost function body
 * around it and is labelled by the call it waits on. All of this works by patterns over the text,
 * not by a parser, and a call counts as a question by its name alone.
 */
#include "include_graph/person_flows.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace kavro::test {

// Overwrites comments and the insides of literals with spaces, keeping the length and the
// newlines, so a brace or a `co_await` written in a string is not taken for code. The scan reads
// `text` and writes to `out`, so what is already blanked cannot change how the rest is read.
QString codeOnly(const QString& text) {
  QString out = text;
  const qsizetype n = text.size();
  auto blank = [&out](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
      if (out[i] != u'\n') out[i] = u' ';
  };
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (c == u'/' && next == u'/') {
      const qsizetype end = text.indexOf(u'\n', i);
      const qsizetype stop = end < 0 ? n : end;
      blank(i, stop);
      i = stop;
    } else if (c == u'/' && next == u'*') {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      const qsizetype stop = end < 0 ? n : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == u'R' && next == u'"' && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == u'_'))) {
      const qsizetype open = text.indexOf(u'(', i + 2);
      if (open < 0) break;
      // The delimiter is part of the ending: `R"x(...)x"` ends at `)x"`, so a plain quote inside
      // does not close it.
      const QString close = u')' + text.mid(i + 2, open - i - 2) + u'"';
      const qsizetype end = text.indexOf(close, open);
      const qsizetype stop = end < 0 ? n : end + close.size();
      blank(i + 2, stop - 1);
      i = stop;
    } else if (c == u'"' || (c == u'\'' && !(i > 0 && text[i - 1].isLetterOrNumber()))) {
      // A backslash takes the next character with it, so an escaped quote does not end the
      // literal; that step can pass the end of the text, hence the `qMin` below. A newline ends a
      // literal left open.
      qsizetype j = i + 1;
      while (j < n && text[j] != c && text[j] != u'\n') j += text[j] == u'\\' ? 2 : 1;
      blank(i + 1, qMin(j, n));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

namespace {

// A pair of braces by their offsets in the blanked code. One that is never closed keeps `close` at
// 0, so no await is found inside it.
struct Block {
  qsizetype open = 0;
  qsizetype close = 0;
  bool function = false;
  QString name;  // a named function's; empty for a lambda
};

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The last index at or before `i` that holds no whitespace, or -1 when there is none, which
// `blockAt` tests before it indexes.
qsizetype skipSpaceBack(const QString& code, qsizetype i) {
  while (i >= 0 && code[i].isSpace()) --i;
  return i;
}

// The `(` that `close` (a `)`) ends, or -1.
qsizetype openingParen(const QString& code, qsizetype close) {
  int depth = 0;
  for (qsizetype i = close; i >= 0; --i) {
    if (code[i] == u')') ++depth;
    if (code[i] == u'(' && --depth == 0) return i;
  }
  return -1;
}

// The word (with its `::` qualifiers) that ends at `end`, inclusive.
QString wordBefore(const QString& code, qsizetype end) {
  qsizetype i = end;
  while (i >= 0 && (isIdentifierChar(code[i]) || code[i] == u':' || code[i] == u'~')) --i;
  return code.mid(i + 1, end - i);
}

// Whether the `{` at `open` starts a function's or a lambda's body, and the function's name.
Block blockAt(const QString& code, qsizetype open) {
  // What may stand between the parameters' `)` and the `{`: qualifiers and a trailing return type
  // such as `-> Task<>`. Any other text there means the `)` did not end a parameter list.
  static const QRegularExpression tail(QStringLiteral(
      R"(^\s*(?:(?:mutable|const|noexcept|override|final)\s*)*(?:->\s*[\w:<>,\s*&]+)?\s*$)"));
  Block block{.open = open};
  const qsizetype end = skipSpaceBack(code, open - 1);
  if (end < 0) return block;
  if (code[end] == u']') {
    block.function = true;  // a lambda without parameters
    return block;
  }
  // The parameters' `)`, unless a statement ended after it.
  const qsizetype paren = code.lastIndexOf(u')', end);
  if (paren < 0 || code.lastIndexOf(u';', end) > paren) return block;
  if (!tail.match(code.mid(paren + 1, end - paren)).hasMatch()) return block;
  const qsizetype from = openingParen(code, paren);
  if (from < 0) return block;
  const qsizetype before = skipSpaceBack(code, from - 1);
  if (before >= 0 && code[before] == u']') {
    block.function = true;  // a lambda
    return block;
  }
  const QString name = before >= 0 ? wordBefore(code, before) : QString();
  static const QStringList control{QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                   QStringLiteral("switch"), QStringLiteral("catch")};
  // `if (x) {` has the shape of a function, so the word before the `(` decides. Taken for a
  // function, the branch would draw its awaits away from the body it belongs to.
  if (name.isEmpty() || control.contains(name)) return block;
  block.function = true;
  block.name = name;
  return block;
}

// The blocks come in the order of their `{`, so an enclosing block stands before those it holds;
// `personFlowsIn` relies on this. The stack keeps indexes, because pointers would not survive the
// vector's growth.
std::vector<Block> blocksOf(const QString& code) {
  std::vector<Block> blocks;
  std::vector<size_t> open;
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (code[i] == u'{') {
      open.push_back(blocks.size());
      blocks.push_back(blockAt(code, i));
    } else if (code[i] == u'}' && !open.empty()) {
      blocks[open.back()].close = i;
      open.pop_back();
    }
  }
  return blocks;
}

// The expression that starts at `from` and ends before a `;`, `,`, `&&`, `||` or a bracket it
// did not open.
QString expressionAt(const QString& code, qsizetype from) {
  int depth = 0;
  qsizetype i = from;
  for (; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'(' || c == u'[' || c == u'{') {
      ++depth;
    } else if (c == u')' || c == u']' || c == u'}') {
      // At depth 0 the bracket belongs to the surrounding code: in `run(co_await load(a, b))` the
      // last `)` ends the expression `load(a, b)`, whose comma lies at depth 1 and ends nothing.
      if (depth-- == 0) break;
    } else if (depth == 0 && (c == u';' || c == u',')) {
      break;
    } else if (depth == 0 && (code.mid(i, 2) == QStringLiteral("&&") || code.mid(i, 2) == QStringLiteral("||"))) {
      break;
    }
  }
  return code.mid(from, i - from).trimmed();
}

// The calls an expression makes at its own level (not inside an argument), by their last name.
QStringList callsIn(const QString& expression) {
  static const QRegularExpression named(QStringLiteral(R"(([A-Za-z_]\w*)\s*(?:<[^;(){}]*>)?\s*\($)"));
  QStringList names;
  int depth = 0;
  for (qsizetype i = 0; i < expression.size(); ++i) {
    const QChar c = expression[i];
    if (c == u'(' || c == u'[' || c == u'{') {
      // The pattern is anchored at this bracket and so takes the word right before it:
      // `a.b(c(d)).e()` gives `b` and `e`, with `c` passed over at depth 1.
      if (depth++ == 0 && c == u'(')
        if (const auto m = named.match(expression.left(i + 1)); m.hasMatch()) names << m.captured(1);
    } else if (c == u')' || c == u']' || c == u'}') {
      --depth;
    }
  }
  return names;
}

bool asksAPerson(const QString& call) {
  // The verb must stand alone or be followed by a capital or an underscore: `pick` and `pickTable`
  // ask, `picked` does not.
  static const QRegularExpression ask(
      QStringLiteral(R"(^(?:show|confirm|ask|push|pick|prompt|open|present)(?:[A-Z_]\w*)?$)"));
  return ask.match(call).hasMatch();
}

// A sheet or an asker a provider hands out, called as read: `ref.read(tablePickerProvider)(...)`.
std::optional<QString> providedAsker(const QString& expression) {
  static const QRegularExpression provided(
      QStringLiteral(R"(\bread\s*\(\s*(\w*(?:Picker|Ask|Asker|Sheet|Prompt)Provider)\s*\)\s*\()"));
  if (const auto m = provided.match(expression); m.hasMatch()) return m.captured(1);
  return std::nullopt;
}

// The argument a lambda called where it is written (`[](Task<> t) -> Task<> {...}(make())`) passes
// for its parameter `name`, or none.
std::optional<QString> argumentFor(const QString& code, const Block& lambda, const QString& name) {
  const qsizetype paren = code.lastIndexOf(u')', lambda.open);
  const qsizetype from = paren < 0 ? -1 : openingParen(code, paren);
  if (from < 0) return std::nullopt;
  QStringList params;
  for (qsizetype i = from + 1; i < paren;) {
    const QString param = expressionAt(code, i);
    params << param;
    // The parameter came back trimmed, so it is looked up again to step over its leading spaces
    // and the comma after it.
    i += qMax<qsizetype>(1, code.indexOf(param, i) - i + param.size() + 1);
  }
  // A parameter's name ends its text, so `t` is found in `Task<> t`; its position then selects the
  // argument.
  const auto at = std::find_if(params.begin(), params.end(), [&](const QString& p) {
    return QRegularExpression(QStringLiteral(R"(\b%1$)").arg(name)).match(p).hasMatch();
  });
  qsizetype call = lambda.close + 1;
  while (call < code.size() && code[call].isSpace()) ++call;
  // Without a `(` after the lambda's `}` it is not called where it is written, and there is no
  // argument to read.
  if (at == params.end() || call >= code.size() || code[call] != u'(') return std::nullopt;
  qsizetype i = call + 1;
  for (qsizetype k = 0;; ++k) {
    const QString argument = expressionAt(code, i);
    if (k == at - params.begin()) return argument;
    i = code.indexOf(argument, i) + argument.size();
    if (i >= code.size() || code[i] != u',') return std::nullopt;
    ++i;
  }
}

// What an await waits on, by the call that makes it: the expression itself, or for a task held in a
// variable (`co_await std::move(task)`), the nearest assignment of that variable before it, or the
// argument its lambda was called with.
QString awaitedCall(const QString& code, qsizetype afterAwait, const Block& inner, const Block& outer, bool& asks) {
  static const QRegularExpression held(QStringLiteral(R"(^(?:std::move\s*\(\s*(\w+)\s*\)|\*?\s*(\w+))$)"));
  QString expression = expressionAt(code, afterAwait);
  if (const auto m = held.match(expression); m.hasMatch()) {
    const QString variable = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    // The lookahead passes over a comparison such as `task == other`. The search starts at the
    // outermost function's `{`, so a variable assigned outside the lambda is found too, and the
    // last match wins: `auto task = confirm(x); co_await std::move(task);` gives `confirm`.
    const QRegularExpression assigned(QStringLiteral(R"(\b%1\s*=(?!=))").arg(variable));
    qsizetype found = -1;
    for (auto it = assigned.globalMatch(code.mid(outer.open, afterAwait - outer.open)); it.hasNext();)
      found = outer.open + it.next().capturedEnd();
    if (found >= 0)
      expression = expressionAt(code, found);
    else if (const std::optional<QString> argument = argumentFor(code, inner, variable))
      expression = *argument;
  }
  const QStringList calls = callsIn(expression);
  // Tested before the plain calls, which yield only `read` for such an expression, and that asks
  // nobody.
  if (const std::optional<QString> asker = providedAsker(expression)) {
    asks = true;
    return *asker;
  }
  asks = std::any_of(calls.begin(), calls.end(), asksAPerson);
  if (calls.isEmpty()) return expression;
  // A question anywhere in a chain names the await, so `ask(x).then(y)` is `ask`; with none, the
  // last call does, as `load` in `orders().load()`.
  if (asks) return *std::find_if(calls.begin(), calls.end(), asksAPerson);
  return calls.last();
}

}  // namespace

QList<PersonFlow> personFlowsIn(const QString& text) {
  const QString code = codeOnly(text);
  const std::vector<Block> blocks = blocksOf(code);
  // Each function body's awaits in order, keyed by its `{`.
  std::map<qsizetype, QStringList> stepsOf;
  std::map<qsizetype, QString> nameOf;
  static const QRegularExpression await(QStringLiteral(R"(\bco_await\b)"));
  for (auto it = await.globalMatch(code); it.hasNext();) {
    const auto m = it.next();
    const Block* inner = nullptr;
    const Block* outer = nullptr;
    for (const Block& b : blocks) {
      // The first function block around the await is the outermost and the last the innermost.
      // Control blocks are skipped, so an await under an `if` counts for its function.
      if (!b.function || b.open > m.capturedStart() || b.close < m.capturedStart()) continue;
      if (!outer) outer = &b;
      inner = &b;
    }
    if (!inner) continue;
    bool asks = false;
    const QString call = awaitedCall(code, m.capturedEnd(), *inner, *outer, asks);
    // The steps are kept by the innermost body, so a lambda's awaits do not mix with those of the
    // function around it, though they carry that function's name.
    stepsOf[inner->open] << (asks ? QStringLiteral("ask: ") : QStringLiteral("act: ")) + call;
    nameOf[inner->open] = outer->name.isEmpty() ? QStringLiteral("(lambda)") : outer->name;
  }
  QList<PersonFlow> flows;
  for (const auto& [open, steps] : stepsOf) {
    const auto firstAsk = std::find_if(steps.begin(), steps.end(),
                                       [](const QString& s) { return s.startsWith(QStringLiteral("ask: ")); });
    // Something must follow the first question: `act, ask` is dropped, while `act, ask, act` is
    // kept with all three steps. Without a question the range is empty and `acts` is false.
    const bool acts = std::any_of(firstAsk, steps.end(), [](const QString& s) { return s.startsWith(QStringLiteral("act: ")); });
    if (firstAsk == steps.end() || !acts) continue;
    const QString& name = nameOf[open];
    // Bodies that share a name, such as overloads or several lambdas in one function, become one
    // flow, their steps joined in the order of the text.
    const auto same = std::find_if(flows.begin(), flows.end(), [&](const PersonFlow& f) { return f.function == name; });
    if (same != flows.end())
      same->steps << steps;
    else
      flows.append(PersonFlow{name, steps});
  }
  return flows;
}

}  // namespace kavro::test
