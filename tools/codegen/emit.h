// Emitters: each writes a set of C++ files from the schema.
#pragma once

#include "schema.h"

#include <map>
#include <string>

namespace codegen {

// Path relative to the output root -> contents.
using Files = std::map<std::string, std::string>;

// C++ spelling of schema names and types.
std::string cppName(const std::string& schemaName);  // reserved words get a trailing underscore
std::string cppType(const Type& t);
std::string capitalised(const std::string& s);
std::string joinedWords(const std::string& snake, bool capitalFirst);  // "pay_in" -> "payIn" or "PayIn"
bool carriesId(const Type& t);                          // a String that names an id, at any depth
bool isScalar(const Type& t, const Schema& s);          // passed and returned by value
std::string paramType(const Type& t, const Schema& s);  // by value or const reference

// Codec expressions over a WireReader r / WireWriter w (namespace kavro::codec).
std::string decodeExpr(const Type& t, const std::string& r);
std::string encodeStmt(const Type& t, const std::string& w, const std::string& v);

void emitRecords(const Schema& s, Files& out);  // api/<module>.h|.cpp, api/forward.h, schema_info.h
void emitCodec(const Schema& s, Files& out);    // codec/<module>_codec.h|.cpp (front-end side)
void emitBridge(const Schema& s, Files& out);   // kavro_bridge.h|.cpp, kavro_bridge_impl.h|.cpp, wrappers
void emitFake(const Schema& s, Files& out);     // fake_kavro_bridge.h|.cpp for state-holder tests
void emitSimcore(const Schema& s,
                 Files& out);  // simcore/ handlers per area, argument decoders, result encoders
void emitTestSupport(const Schema& s, Files& out);  // test_support/ wire shapes for round trips
void emitEdgeCalls(const Schema& s, Files& out);    // test_support/ edge arguments of operations without errors

}  // namespace codegen
