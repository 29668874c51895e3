/*
 * Reads the schema directory into a Schema, refuses one that breaks the rules, and derives the
 * canonical text, content hash and counts from it. loadSchema drives the reading: readLines cuts
 * each file into words, the two file parsers append declarations to the shared Schema, and the
 * checks then run over the whole. A type may be used before it is declared, so parsing keeps type
 * names as written and the later checks look them up. Identities must be resolved before sets of
 * words are checked, because a field names either one in the same third word. The first breach
 * found ends the load with an exception.
 */
#include "schema.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace codegen {
namespace fs = std::filesystem;

namespace {

// Being noreturn lets parseDirection end in a call to this without a return value, and lets a
// switch case end in one without a break.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Accepts digits only, so a sign is refused: -1 fails here, while 007 reads as 7. Digits beyond
// the range of int pass the test and make std::stoi throw std::out_of_range.
int toInt(const std::string& s, const std::string& where) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    fail(where, "expected a number, got '" + s + "'");
  return std::stoi(s);
}

// A letter followed by letters and digits. The underscore is refused, which keeps field names
// apart from the escaped names that cppName makes by appending one.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Works from the outside in, one layer per call. List<String>? is first an option, whose argument
// List<String> is parsed next, and that leaves String. The text holds no spaces, since lines were
// split at them.
Type parseType(const std::string& text, const std::string& where) {
  using K = Type::Kind;
  Type t;
  // The suffix must be tested before the generic forms: List<String>? does not end in '>', so the
  // list test alone would refuse it.
  if (!text.empty() && text.back() == '?') {
    t.kind = K::Optional;
    t.args.push_back(parseType(text.substr(0, text.size() - 1), where));
    return t;
  }
  auto generic = [&](const std::string& prefix, K kind) {
    if (text.rfind(prefix + "<", 0) != 0 || text.back() != '>') return false;
    t.kind = kind;
    // Keeps what stands between the brackets. List<String> has 12 characters, so 12 - 4 - 2 = 6
    // are taken from position 5, giving String.
    t.args.push_back(parseType(text.substr(prefix.size() + 1, text.size() - prefix.size() - 2), where));
    return true;
  };
  if (generic("List", K::List) || generic("stream", K::Stream)) return t;
  static const std::map<std::string, K> words = {
      {"bool", K::Bool},   {"i32", K::I32},       {"u16", K::U16},         {"u32", K::U32},
      {"i64", K::I64},     {"u64", K::U64},       {"f64", K::F64},         {"String", K::String},
      {"bytes", K::Bytes}, {"absent", K::Absent}, {"nothing", K::Nothing}, {"handle", K::Handle},
  };
  if (auto it = words.find(text); it != words.end()) {
    t.kind = it->second;
    return t;
  }
  // The capital marks a declared name, so a misspelt built-in such as i23 is refused at its line.
  // Whether a capitalised name is declared at all is only known once every file is read; checkUses
  // tests that.
  if (!isIdentifier(text) || !std::isupper(static_cast<unsigned char>(text[0])))
    fail(where, "unknown type '" + text + "'");
  t.kind = K::Named;
  t.name = text;
  return t;
}

Direction parseDirection(const std::string& w, const std::string& where) {
  if (w == "decoded") return Direction::Decoded;
  if (w == "encoded") return Direction::Encoded;
  if (w == "both") return Direction::Both;
  fail(where, "direction must be decoded, encoded or both, got '" + w + "'");
}

// One line of a schema file after splitting. Empty words mean an indented line that holds only a
// comment; the record parser may join it to the field above, and the operation parser skips it.
struct Line {
  std::string where;
  bool indented;
  std::vector<std::string> words;
  std::string comment;  // after '#', trimmed
};

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  // The carriage return is trimmed at the end, so files with CRLF line ends give the same comments
  // as files with LF.
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A member of a set of words as the core spells it: lower case, digits and underscores.
bool isWireWord(const std::string& s) {
  if (s.empty() || !std::islower(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

std::vector<Line> readLines(const fs::path& path) {
  std::ifstream in(path);
  if (!in) fail(path.string(), "cannot read");
  std::vector<Line> out;
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string comment;
    // The first '#' starts the comment wherever it stands, so no name or type can contain one.
    if (auto hash = raw.find('#'); hash != std::string::npos) {
      comment = trimmed(raw.substr(hash + 1));
      raw.erase(hash);
    }
    auto w = words(raw);
    // An indented line of comment alone may continue the comment of the field above it.
    const bool indented = raw[0] == ' ' || raw[0] == '\t';
    // Blank lines and unindented comments end here. When '#' is the first character, the erase has
    // left raw empty, and raw[0] is then the terminating null, which counts as not indented.
    if (w.empty() && (!indented || comment.empty())) continue;
    out.push_back({path.filename().string() + ":" + std::to_string(n), raw[0] == ' ' || raw[0] == '\t', std::move(w),
                   std::move(comment)});
  }
  return out;
}

std::vector<fs::path> schemaFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) fail(dir.string(), "not a directory");
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".schema") files.push_back(e.path());
  // Directory iteration has no specified order. Sorting fixes the order of declarations, which
  // canonicalText follows, so the content hash does not depend on the file system.
  std::sort(files.begin(), files.end());
  return files;
}

Field parseField(const std::vector<std::string>& w, const std::string& where) {
  if (w.size() != 2) fail(where, "a field is a name and a type");
  if (!isIdentifier(w[0])) fail(where, "bad field name '" + w[0] + "'");
  return {w[0], parseType(w[1], where), {}, {}};
}

// A record's field: a name, a type and, for a String, the set of words its text is one of or the
// identity it carries (which of the two is settled once every declaration is read).
Field parseRecordField(const Line& l) {
  const auto& w = l.words;
  if (w.size() != 2 && w.size() != 3)
    fail(l.where, "a field is a name, a type and, for a String, its set of words or its id");
  Field f = parseField({w[0], w[1]}, l.where);
  f.doc = l.comment;
  // The word is stored unjudged, since the id or set it names may be declared in a file not read
  // yet. resolveIds moves it into the type if it is an id, and checkWords tests what remains.
  if (w.size() == 3) f.words = w[2];
  return f;
}

// An operation's argument: a name, a type and, for a String, the identity it carries.
Field parseArgument(const Line& l) {
  const auto& w = l.words;
  if (w.size() != 2 && w.size() != 3) fail(l.where, "an argument is a name, a type and, for a String, its id");
  Field f = parseField({w[0], w[1]}, l.where);
  // For an argument this can only be an id. resolveIds clears it after use and refuses any other
  // name.
  if (w.size() == 3) f.words = w[2];
  return f;
}

// Unindented lines open a declaration and set the state; indented lines add to the declaration
// opened last, which is the back of its vector. The file's stem becomes the module of everything
// declared in it. Names share one space across all kinds and files, so a record and an enumeration
// cannot have the same name.
void parseRecordFile(Schema& s, const fs::path& path) {
  const std::string module = path.stem().string();
  s.modules.push_back(module);
  enum { None, InRecord, InEnum, InUnion, InWords } state = None;
  Field* lastField = nullptr;
  for (const auto& l : readLines(path)) {
    const auto& w = l.words;
    if (w.empty()) {
      // Continues only a field that already has a comment on its own line. lastField stays set
      // here, so several comment lines in a row are all joined, each after a space.
      if (state == InRecord && lastField && !lastField->doc.empty()) lastField->doc += " " + l.comment;
      continue;
    }
    // Any line with words ends the previous field's comment. Clearing the pointer here also means
    // it is never used after a later push_back has moved the fields.
    lastField = nullptr;
    if (!l.indented && w[0] == "id") {
      if (w.size() != 2 || !isIdentifier(w[1]) || !std::isupper(static_cast<unsigned char>(w[1][0])))
        fail(l.where, "expected 'id Name'");
      if (s.kinds.count(w[1])) fail(l.where, w[1] + " is declared twice");
      s.moduleOf[w[1]] = module;
      s.kinds[w[1]] = DeclKind::Id;
      s.ids.push_back({w[1], l.comment});
      // An id has no body, so an indented line with words after it is refused as being outside a
      // declaration.
      state = None;
      continue;
    }
    if (!l.indented && w[0] == "words") {
      if (w.size() != 2 || !isIdentifier(w[1])) fail(l.where, "expected 'words Name'");
      if (s.kinds.count(w[1])) fail(l.where, w[1] + " is declared twice");
      s.moduleOf[w[1]] = module;
      s.kinds[w[1]] = DeclKind::Words;
      // The member list starts empty and the following indented lines fill it; checkWords refuses
      // a set that is still empty at the end.
      s.words.push_back({w[1], module, l.comment, {}});
      state = InWords;
      continue;
    }
    if (!l.indented) {
      if (w.size() != 3) fail(l.where, "expected 'record|enum|union Name direction', 'words Name' or 'id Name'");
      if (!isIdentifier(w[1])) fail(l.where, "bad name '" + w[1] + "'");
      const Direction dir = parseDirection(w[2], l.where);
      if (s.kinds.count(w[1])) fail(l.where, w[1] + " is declared twice");
      s.moduleOf[w[1]] = module;
      if (w[0] == "record") {
        s.records.push_back({w[1], module, dir, {}});
        s.kinds[w[1]] = DeclKind::Record;
        state = InRecord;
      } else if (w[0] == "enum") {
        s.enums.push_back({w[1], module, dir, {}});
        s.kinds[w[1]] = DeclKind::Enum;
        state = InEnum;
      } else if (w[0] == "union") {
        s.unions.push_back({w[1], module, dir, {}});
        s.kinds[w[1]] = DeclKind::Union;
        state = InUnion;
      } else {
        fail(l.where, "expected record, enum or union");
      }
      continue;
    }
    switch (state) {
      case None:
        fail(l.where, "indented line outside a declaration");
      case InRecord:
        s.records.back().fields.push_back(parseRecordField(l));
        lastField = &s.records.back().fields.back();
        break;
      case InWords: {
        Words& set = s.words.back();
        if (w.size() != 1 || !isWireWord(w[0]))
          fail(l.where, "a member of " + set.name + " is one word of lower-case letters, digits and '_'");
        for (const auto& m : set.members)
          if (m.wire == w[0]) fail(l.where, "member '" + w[0] + "' of " + set.name + " is listed twice");
        set.members.push_back({w[0], l.comment});
        break;
      }
      case InEnum: {
        if (w.size() != 2 && !(w.size() == 3 && w[2] == "reserved"))
          fail(l.where, "an enumeration value is 'index name [reserved]'");
        auto& values = s.enums.back().values;
        const int index = toInt(w[0], l.where);
        // The written index must equal the number of values so far, so the third value must say 2.
        // Position and index then agree, and a retired value keeps its line, marked reserved,
        // instead of being removed.
        if (index != static_cast<int>(values.size()))
          fail(l.where, "indices must run 0, 1, 2, ... without gaps");
        values.push_back({index, w[1], w.size() == 3});
        break;
      }
      case InUnion: {
        if (w.size() < 2) fail(l.where, "a variant is 'tag name field:Type ...'");
        Variant v{toInt(w[0], l.where), w[1], {}};
        if (v.tag != static_cast<int>(s.unions.back().variants.size()))
          fail(l.where, "tags must run 0, 1, 2, ... without gaps");
        // Everything after the tag and name is a field. The split is at the first colon, so
        // count:i32 gives the name count and the type i32; a variant with no fields is allowed.
        for (size_t i = 2; i < w.size(); ++i) {
          const auto colon = w[i].find(':');
          if (colon == std::string::npos) fail(l.where, "variant field must be name:Type");
          v.fields.push_back(parseField({w[i].substr(0, colon), w[i].substr(colon + 1)}, l.where));
        }
        s.unions.back().variants.push_back(std::move(v));
        break;
      }
    }
  }
}

// An operation is one unindented 'op' line, then indented arguments, then one '->' line that
// closes it. The file's stem is the area the operation belongs to.
void parseOperationFile(Schema& s, const fs::path& path) {
  const std::string area = path.stem().string();
  s.areas.push_back(area);
  bool open = false, hasResult = false;
  for (const auto& l : readLines(path)) {
    const auto& w = l.words;
    if (w.empty()) continue;
    if (!l.indented) {
      // A missing result shows only when the next operation begins, so the message carries that
      // later line. The last operation of a file is tested after the loop.
      if (open && !hasResult) fail(l.where, "the previous operation has no '-> result' line");
      if (w.size() < 5 || w[0] != "op")
        fail(l.where, "expected 'op name id sync|async|stream KavroError|none [static] [detached] [read|write] [per-language|sets-language]'");
      Operation op;
      op.name = w[1];
      op.area = area;
      op.id = toInt(w[2], l.where);
      if (w[3] == "sync")
        op.mode = Mode::Sync;
      else if (w[3] == "async")
        op.mode = Mode::Async;
      else if (w[3] == "stream")
        op.mode = Mode::Stream;
      else
        fail(l.where, "mode must be sync, async or stream");
      if (w[4] == "KavroError")
        op.fallible = true;
      else if (w[4] != "none")
        fail(l.where, "errors must be KavroError or none");
      // Flags may stand in any order. The access can be given once: a second read or write no
      // longer finds it unsaid and is refused as an unknown flag.
      for (size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "static")
          op.isStatic = true;
        else if (w[i] == "detached")
          op.detached = true;
        else if (w[i] == "per-language")
          op.perLanguage = true;
        else if (w[i] == "sets-language")
          op.setsLanguage = true;
        else if ((w[i] == "read" || w[i] == "write") && op.access == Operation::Access::Unsaid)
          op.access = w[i] == "read" ? Operation::Access::Read : Operation::Access::Write;
        else
          fail(l.where, "unknown flag '" + w[i] + "'");
      }
      s.operations.push_back(std::move(op));
      open = true;
      hasResult = false;
      continue;
    }
    if (!open) fail(l.where, "indented line outside an operation");
    if (hasResult) fail(l.where, "nothing may follow the result");
    if (w[0] == "->") {
      if (w.size() != 2 && w.size() != 3) fail(l.where, "expected '-> Type [Id]'");
      s.operations.back().result = parseType(w[1], l.where);
      // Held apart from the type until resolveIds, because the id may not be known yet.
      if (w.size() == 3) s.operations.back().resultId = w[2];
      hasResult = true;
    } else {
      s.operations.back().args.push_back(parseArgument(l));
    }
  }
  if (open && !hasResult) fail(path.string(), "the last operation has no '-> result' line");
}

// What each direction of the wire needs: every type the front-end sends must have an encoder,
// every type it receives a decoder. A declared direction that does not cover a use is a schema error.
void checkUses(const Schema& s) {
  // Names reached from what is sent and from what is received. They are filled separately, since
  // one type may travel both ways and then needs both an encoder and a decoder.
  std::set<std::string> encoded, decoded;
  std::function<void(const Type&, std::set<std::string>&, const std::string&)> use =
      [&](const Type& t, std::set<std::string>& into, const std::string& where) {
        using K = Type::Kind;
        if (t.kind == K::Named) {
          if (!s.kinds.count(t.name)) fail(where, "unknown type " + t.name);
          // A name already in the set has had its fields followed. Stopping here lets a record
          // that refers to itself, directly or through others, end the recursion.
          if (!into.insert(t.name).second) return;
          if (auto* r = s.record(t.name))
            for (const auto& f : r->fields) use(f.type, into, t.name + "." + f.name);
          if (auto* u = s.unionType(t.name))
            for (const auto& v : u->variants)
              for (const auto& f : v.fields) use(f.type, into, t.name + "." + v.name + "." + f.name);
        }
        for (const auto& a : t.args) use(a, into, where);
      };
  for (const auto& op : s.operations) {
    for (const auto& a : op.args) {
      // A stream runs against its argument list: its items come from the core, so the element type
      // is decoded although it stands among the arguments.
      if (a.type.kind == Type::Kind::Stream)
        use(a.type.elem(), decoded, op.name + "." + a.name);
      else
        use(a.type, encoded, op.name + "." + a.name);
    }
    use(op.result, decoded, op.name + " result");
    // Errors arrive from the core as well, so one fallible operation is enough to require that
    // KavroError be declared and decodable.
    if (op.fallible) use(Type{Type::Kind::Named, "KavroError", {}, {}}, decoded, op.name + " error");
  }
  // A record declared both ways goes back with every nested value.
  for (const auto& r : s.records)
    if (r.direction != Direction::Decoded) use(Type{Type::Kind::Named, r.name, {}, {}}, encoded, r.name);
  for (const auto& r : s.records)
    if (r.direction != Direction::Encoded) use(Type{Type::Kind::Named, r.name, {}, {}}, decoded, r.name);

  // Compares the declared direction with the uses found. A type both sent and received passes only
  // as 'both', since either single direction fails one of the two tests.
  auto check = [&](const std::string& name, Direction d) {
    if (encoded.count(name) && d == Direction::Decoded)
      fail(name, "is sent to the core but declared decoded");
    if (decoded.count(name) && d == Direction::Encoded)
      fail(name, "is received from the core but declared encoded");
    // Each record was entered above under its own declared direction, so this can only stop an
    // enumeration or a union that nothing reaches.
    if (!encoded.count(name) && !decoded.count(name)) fail(name, "is used nowhere");
  };
  for (const auto& r : s.records) check(r.name, r.direction);
  for (const auto& e : s.enums) check(e.name, e.direction);
  for (const auto& u : s.unions) check(u.name, u.direction);
}

void checkPlacement(const Schema& s) {
  using K = Type::Kind;
  // Looks at what stands inside the type, not at the type itself, so each caller judges the
  // outermost kind. A plain absent argument passes here, but List<absent> does not.
  auto nested = [&](const Type& t, const std::string& where) {
    std::function<void(const Type&)> inner = [&](const Type& x) {
      if (x.kind == K::Absent || x.kind == K::Stream || x.kind == K::Nothing || x.kind == K::Handle)
        fail(where, x.text() + " cannot stand inside another type");
      for (const auto& a : x.args) inner(a);
    };
    for (const auto& a : t.args) inner(a);
  };
  // The rule for fields and ordinary arguments. Absent is let through at the top level; unions
  // refuse it separately below.
  auto value = [&](const Type& t, const std::string& where) {
    if (t.kind == K::Stream || t.kind == K::Nothing || t.kind == K::Handle)
      fail(where, t.text() + " is not a field or argument type");
    nested(t, where);
  };
  for (const auto& r : s.records)
    for (const auto& f : r.fields) value(f.type, r.name + "." + f.name);
  for (const auto& u : s.unions)
    for (const auto& v : u.variants)
      for (const auto& f : v.fields) {
        value(f.type, u.name + "." + v.name);
        if (f.type.kind == K::Absent) fail(u.name, "a variant cannot hold an always-absent field");
      }
  // Numbers and names are unique over the whole schema, not per area, so two areas cannot both
  // declare an operation of the same name.
  std::set<int> ids;
  std::set<std::string> names;
  for (const auto& op : s.operations) {
    const std::string where = op.area + "." + op.name;
    if (op.id < 1 || op.id > 319) fail(where, "operation numbers run from 1 to 319");
    if (!ids.insert(op.id).second) fail(where, "number " + std::to_string(op.id) + " is used twice");
    if (!names.insert(op.name).second) fail(where, "declared twice");
    bool hasStream = false;
    for (const auto& a : op.args) {
      if (a.type.kind == K::Stream) {
        hasStream = true;
        nested(a.type.elem(), where);
        continue;
      }
      value(a.type, where + "." + a.name);
    }
    // Works both ways: a stream operation must have a stream argument, and a sync or async one
    // must have none.
    if (hasStream != (op.mode == Mode::Stream))
      fail(where, "stream arguments belong to stream operations only");
    if (op.mode == Mode::Stream && op.result.kind != K::Nothing)
      fail(where, "a stream operation has no value");
    if (op.detached && (op.mode != Mode::Stream || op.args.size() != 1))
      fail(where, "a detached operation has exactly one stream argument");
    // Together with the next test this ties the two: an operation is static exactly when it
    // returns the handle.
    if (op.result.kind == K::Handle && !op.isStatic)
      fail(where, "only the static operation returns the handle");
    if (op.isStatic && op.result.kind != K::Handle) fail(where, "the static operation returns the handle");
    if (op.result.kind == K::Absent || op.result.kind == K::Stream) fail(where, "bad result type");
    nested(op.result, where);
  }
}

// The String a type holds at its heart (itself, or the element of its option or list), if any.
Type* heartString(Type& t) {
  // Looks one layer deep and returns a pointer into t, so the caller can write the identity in
  // place. String, String? and List<String> have a heart; List<String?> does not, because its
  // element is an option.
  if (t.kind == Type::Kind::String) return &t;
  if ((t.kind == Type::Kind::Optional || t.kind == Type::Kind::List) && t.elem().kind == Type::Kind::String)
    return &t.args.front();
  return nullptr;
}

// A third word that names an identity gives the String it stands beside that identity; a field's
// third word naming anything else is left for the sets of words. An argument or a result names an
// identity only. An identity is no type of its own.
void resolveIds(Schema& s) {
  auto give = [&](Type& t, const std::string& id, const std::string& where) {
    Type* text = heartString(t);
    if (!text) fail(where, "only a String (or an option or list of one) carries an id");
    // The id goes on the inner String, not on the option or list around it. With TicketId, String?
    // is then spelled std::optional<TicketId> by cppType.
    text->id = id;
  };
  std::function<void(const Type&, const std::string&)> notAType = [&](const Type& t, const std::string& where) {
    if (t.kind == Type::Kind::Named && s.isId(t.name))
      fail(where, t.name + " is an id: a field holding one is a String that names it");
    for (const auto& a : t.args) notAType(a, where);
  };
  for (auto& r : s.records)
    for (auto& f : r.fields) {
      notAType(f.type, r.name + "." + f.name);
      if (!f.words.empty() && s.isId(f.words)) {
        give(f.type, f.words, r.name + "." + f.name);
        // Clearing marks the word as settled. Left in place, it would be looked up by checkWords
        // as a set of words and refused.
        f.words.clear();
      }
    }
  for (const auto& u : s.unions)
    for (const auto& v : u.variants)
      for (const auto& f : v.fields) notAType(f.type, u.name + "." + v.name);
  for (auto& op : s.operations) {
    for (auto& a : op.args) {
      const std::string where = op.name + "." + a.name;
      notAType(a.type, where);
      if (a.words.empty()) continue;
      // Arguments have no sets of words, so a name that is not an id is an error here instead of
      // being left for checkWords.
      if (!s.isId(a.words)) fail(where, "unknown id " + a.words);
      give(a.type, a.words, where);
      a.words.clear();
    }
    notAType(op.result, op.name + " result");
    if (!op.resultId.empty()) {
      if (!s.isId(op.resultId)) fail(op.name + " result", "unknown id " + op.resultId);
      give(op.result, op.resultId, op.name + " result");
    }
  }
}

// A field that names a set of words holds text, and the set exists; a set has members and is no type.
void checkWords(const Schema& s) {
  std::function<void(const Type&, const std::string&)> notAType = [&](const Type& t, const std::string& where) {
    // The count comes before at() because undeclared names are still possible at this point. They
    // are left for checkUses, which reports them with the place of use.
    if (t.kind == Type::Kind::Named && s.kinds.count(t.name) && s.kinds.at(t.name) == DeclKind::Words)
      fail(where, t.name + " is a set of words: a field holding one is a String that names it");
    for (const auto& a : t.args) notAType(a, where);
  };
  for (const auto& r : s.records)
    for (const auto& f : r.fields) notAType(f.type, r.name + "." + f.name);
  for (const auto& u : s.unions)
    for (const auto& v : u.variants)
      for (const auto& f : v.fields) notAType(f.type, u.name + "." + v.name);
  for (const auto& op : s.operations) {
    for (const auto& a : op.args) notAType(a.type, op.name + "." + a.name);
    notAType(op.result, op.name + " result");
  }
  for (const auto& r : s.records)
    for (const auto& f : r.fields) {
      if (f.words.empty()) continue;
      const std::string where = r.name + "." + f.name;
      // One option is looked through, so String and String? may name a set, while List<String> may
      // not.
      const Type& t = f.type.kind == Type::Kind::Optional ? f.type.elem() : f.type;
      if (t.kind != Type::Kind::String) fail(where, "only a String field names a set of words");
      if (!s.wordSet(f.words)) fail(where, "unknown set of words " + f.words);
    }
  for (const auto& set : s.words)
    if (set.members.empty()) fail(set.name, "a set of words has members");
}

// Whether each synchronous operation reads or writes; checked last, so that a schema wrong in any
// other way is refused for that first.
void checkAccess(const Schema& s) {
  // The mode decides whether an access must be given: sync needs one, async and stream must have
  // none. The language flags build on this: per-language implies read and sets-language implies
  // write, so both can only stand on synchronous operations.
  for (const auto& op : s.operations) {
    const std::string where = op.area + "." + op.name;
    if (op.mode == Mode::Sync && op.access == Operation::Access::Unsaid)
      fail(where, "a synchronous operation is either read or write");
    if (op.mode != Mode::Sync && op.access != Operation::Access::Unsaid)
      fail(where, "only a synchronous operation is read or write");
    if (op.perLanguage && (op.access != Operation::Access::Read || op.args.size() != 1 ||
                           op.args[0].type.kind != Type::Kind::String || op.result.kind != Type::Kind::String))
      fail(where, "a per-language operation reads one String and answers a String");
    if (op.setsLanguage && op.access != Operation::Access::Write)
      fail(where, "an operation that sets the language is a write");
  }
}

}  // namespace

// Writes the type back in the spelling parseType reads, so an option of a list of strings gives
// List<String>? again. The identity is not part of the text: a String that carries TicketId still
// reads String.
std::string Type::text() const {
  switch (kind) {
    case Kind::Bool:
      return "bool";
    case Kind::I32:
      return "i32";
    case Kind::U16:
      return "u16";
    case Kind::U32:
      return "u32";
    case Kind::I64:
      return "i64";
    case Kind::U64:
      return "u64";
    case Kind::F64:
      return "f64";
    case Kind::String:
      return "String";
    case Kind::Bytes:
      return "bytes";
    case Kind::Optional:
      return elem().text() + "?";
    case Kind::List:
      return "List<" + elem().text() + ">";
    case Kind::Named:
      return name;
    case Kind::Absent:
      return "absent";
    case Kind::Stream:
      return "stream<" + elem().text() + ">";
    case Kind::Nothing:
      return "nothing";
    case Kind::Handle:
      return "handle";
  }
  return {};
}

// A linear search that answers null when no record has the name, which checkUses relies on to tell
// records from unions. The pointer goes into the schema's own vector, so it lasts only while that
// vector is unchanged.
const Record* Schema::record(const std::string& name) const {
  for (const auto& r : records)
    if (r.name == name) return &r;
  return nullptr;
}
const Enum* Schema::enumeration(const std::string& name) const {
  for (const auto& e : enums)
    if (e.name == name) return &e;
  return nullptr;
}
const Union* Schema::unionType(const std::string& name) const {
  for (const auto& u : unions)
    if (u.name == name) return &u;
  return nullptr;
}

// Safe to ask about an undeclared name, which is simply not an id; resolveIds calls it before type
// names have been checked.
bool Schema::isId(const std::string& name) const {
  const auto it = kinds.find(name);
  return it != kinds.end() && it->second == DeclKind::Id;
}

// Takes its argument by value and strips that copy at every depth, so the caller's type keeps its
// identities unless it was moved in.
Type withoutIds(Type t) {
  t.id.clear();
  for (auto& a : t.args) a = withoutIds(std::move(a));
  return t;
}

const Words* Schema::wordSet(const std::string& name) const {
  for (const auto& w : words)
    if (w.name == name) return &w;
  return nullptr;
}

Schema loadSchema(const std::string& dir) {
  Schema s;
  for (const auto& f : schemaFiles(fs::path(dir) / "records")) parseRecordFile(s, f);
  for (const auto& f : schemaFiles(fs::path(dir) / "operations")) parseOperationFile(s, f);
  // The order of the checks matters. Resolving ids empties the third words that name one, so
  // checkWords can treat the rest as sets. Both also refuse ids and sets used as types, and must
  // do so before checkUses, which accepts any declared name.
  checkPlacement(s);
  resolveIds(s);
  checkWords(s);
  checkUses(s);
  checkAccess(s);
  return s;
}

// The text that is hashed, in the order the files were read. Comments, modules, areas, identities,
// sets of words, access and the language flags are left out, so editing those keeps the hash.
// Names, types, directions, indices, tags and operation numbers are in it, and so is the order of
// declarations.
std::string canonicalText(const Schema& s) {
  auto dir = [](Direction d) {
    return d == Direction::Both ? "both" : d == Direction::Encoded ? "encoded" : "decoded";
  };
  std::ostringstream out;
  for (const auto& r : s.records) {
    out << "record " << r.name << ' ' << dir(r.direction) << '\n';
    for (const auto& f : r.fields) out << ' ' << f.name << ' ' << f.type.text() << '\n';
  }
  for (const auto& e : s.enums) {
    out << "enum " << e.name << ' ' << dir(e.direction) << '\n';
    for (const auto& v : e.values)
      out << ' ' << v.index << ' ' << v.name << (v.reserved ? " reserved" : "") << '\n';
  }
  for (const auto& u : s.unions) {
    out << "union " << u.name << ' ' << dir(u.direction) << '\n';
    for (const auto& v : u.variants) {
      out << ' ' << v.tag << ' ' << v.name;
      for (const auto& f : v.fields) out << ' ' << f.name << ':' << f.type.text();
      out << '\n';
    }
  }
  for (const auto& op : s.operations) {
    out << "op " << op.name << ' ' << op.id << ' '
        << (op.mode == Mode::Sync    ? "sync"
            : op.mode == Mode::Async ? "async"
                                     : "stream")
        << ' ' << (op.fallible ? "KavroError" : "none") << (op.isStatic ? " static" : "")
        << (op.detached ? " detached" : "") << '\n';
    for (const auto& a : op.args) out << ' ' << a.name << ' ' << a.type.text() << '\n';
    out << " -> " << op.result.text() << '\n';
  }
  return out.str();
}

// The 32-bit FNV-1a hash: each byte is mixed in by exclusive or before the multiplication, which
// wraps modulo 2^32. Taking the characters as unsigned keeps the result the same where plain char
// is signed. Changing either constant or the order of the two steps changes every hash.
std::uint32_t contentHash(const Schema& schema) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : canonicalText(schema)) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

Census census(const Schema& s) {
  Census c;
  c.records = static_cast<int>(s.records.size());
  c.enums = static_cast<int>(s.enums.size());
  c.unions = static_cast<int>(s.unions.size());
  c.operations = static_cast<int>(s.operations.size());
  // Each operation adds one to a mode count and one to an error count, so sync, async and stream
  // together give the operations, as do fallible and infallible.
  for (const auto& op : s.operations) {
    (op.mode == Mode::Sync ? c.sync : op.mode == Mode::Async ? c.async : c.stream)++;
    (op.fallible ? c.fallible : c.infallible)++;
  }
  return c;
}

}  // namespace codegen
