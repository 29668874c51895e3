// The core interface as read from schema/: types, records, enumerations, unions and operations.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace codegen {

struct Type {
  enum class Kind {
    Bool,
    I32,
    U16,
    U32,
    I64,
    U64,
    F64,
    String,
    Bytes,
    Optional,
    List,     // args[0] is the element
    Named,    // a record, enumeration or union: name
    Absent,   // an option that is always sent absent; its value type belongs to the core
    Stream,   // args[0] is the item; only as an argument of a stream operation
    Nothing,  // no value
    Handle,   // the core handle (result of the static operation)
  };
  Kind kind = Kind::Nothing;
  std::string name;
  std::vector<Type> args;
  // A String that carries an identity (an `id` declaration): a type of its own on this side, a String
  // on the wire. Neither the wire nor the content hash sees it.
  std::string id;

  std::string text() const;  // the schema's own spelling
  const Type& elem() const { return args.front(); }
};

enum class Direction { Decoded, Encoded, Both };

struct Field {
  std::string name;
  Type type;
  std::string doc;    // the comment on the field's line: what it carries, copied into the generated header
  std::string words;  // a String field's closed set of texts (a `words` declaration), if it names one
};

struct Record {
  std::string name;
  std::string module;
  Direction direction = Direction::Decoded;
  std::vector<Field> fields;
};

struct EnumValue {
  int index = 0;
  std::string name;
  bool reserved = false;  // a value of the core's that this side never sends nor accepts
};

struct Enum {
  std::string name;
  std::string module;
  Direction direction = Direction::Decoded;
  std::vector<EnumValue> values;
};

struct Variant {
  int tag = 0;
  std::string name;
  std::vector<Field> fields;
};

struct Union {
  std::string name;
  std::string module;
  Direction direction = Direction::Decoded;
  std::vector<Variant> variants;
};

// A closed set of texts the core sends in String fields (a status, a kind). The wire keeps the texts;
// this side gets an enumeration and its conversions, so code compares members, not literals.
struct WordMember {
  std::string wire;  // as the core sends it: "pay_in"
  std::string doc;
};

struct Words {
  std::string name;
  std::string module;
  std::string doc;
  std::vector<WordMember> members;
};

// An identity the core sends and takes as text (a table's, a ticket's). This side gets a class of its
// own per identity, so one cannot be passed for another.
struct Id {
  std::string name;
  std::string doc;
};

enum class Mode { Sync, Async, Stream };

struct Operation {
  std::string name;
  std::string area;
  int id = 0;
  Mode mode = Mode::Sync;
  bool fallible = false;  // declares KavroError
  bool isStatic = false;  // sends no handle (creates the instance)
  bool detached = false;  // the wrapper makes its stream argument itself and returns its stream
  // A synchronous operation is a read (answered beside a running write, from what was last
  // committed, and refused should it write) or a write (waits its turn); the schema says which.
  enum class Access { Unsaid, Read, Write };
  Access access = Access::Unsaid;
  // Its answer depends on its one text argument and the instance's language alone, so this side keeps
  // each answer until the language changes (a read from String to String).
  bool perLanguage = false;
  // Changes the instance's language: what this side kept per language is dropped (a write).
  bool setsLanguage = false;
  std::vector<Field> args;
  Type result;
  std::string resultId;  // the identity a String result (or its option or list) carries, if any
};

enum class DeclKind { Record, Enum, Union, Words, Id };

struct Schema {
  std::vector<Record> records;
  std::vector<Enum> enums;
  std::vector<Union> unions;
  std::vector<Words> words;
  std::vector<Id> ids;
  std::vector<Operation> operations;
  std::vector<std::string> modules;  // record modules, in file order
  std::vector<std::string> areas;    // operation areas, in file order

  std::map<std::string, DeclKind> kinds;
  std::map<std::string, std::string> moduleOf;

  const Record* record(const std::string& name) const;
  const Enum* enumeration(const std::string& name) const;
  const Union* unionType(const std::string& name) const;
  const Words* wordSet(const std::string& name) const;
  bool isId(const std::string& name) const;
};

// The type as the wire sees it: every identity a plain String again.
Type withoutIds(Type t);

// Reads every "*.schema" file under dir/records and dir/operations. Throws std::runtime_error with
// file:line on a syntax error and on any inconsistency (unknown type, duplicate number, a record sent
// to the core that is declared decoded only, ...).
Schema loadSchema(const std::string& dir);

// A canonical text of everything that reaches the wire (comments and spacing excluded).
std::string canonicalText(const Schema& schema);

// FNV-1a 32-bit over the canonical text: the content hash both sides compare at start-up.
std::uint32_t contentHash(const Schema& schema);

struct Census {
  int records = 0, enums = 0, unions = 0, operations = 0;
  int sync = 0, async = 0, stream = 0;
  int fallible = 0, infallible = 0;
};
Census census(const Schema& schema);

}  // namespace codegen
