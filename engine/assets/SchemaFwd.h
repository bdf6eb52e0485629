#pragma once
// What a header needs to declare a class's authored fields without the JSON library:
//
//   static void Describe(engine::Schema<Spring>& s);   // defined in Spring.cpp, which includes Schema.h
//
// and the two templates a header may specialise: the enum-name table of an authored enum, and the
// reader of a field type of its own (whose Read is then defined in a .cpp).

namespace engine {

template <class T>
class Schema;

// Enum names for authored fields: specialise with `static const std::vector<std::pair<const char*, E>>& entries()`.
template <class E>
struct EnumTraits;

// Reading one JSON value into a field of type U.
template <class U, class Enable = void>
struct FieldCodec;

class LoadContext;

}  // namespace engine
