/*
 * Converts JSON values into typed C++ members and wraps methods so that authored events can call
 * them. Schema::Field stores a reader for a member; when run, it passes the member to the
 * FieldCodec that the member's type selects at compile time, and the codecs of vectors, arrays and
 * records call those of their parts. A bad value is reported through the LoadContext. References
 * to scene objects and event calls are completed later by fix-ups holding raw pointers, so the
 * fields and the context must not move or die before the fix-ups have run.
 */
#pragma once
// How authored JSON values become field values. Included by Schema.h.

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Component;

// "a string", "an array", ...: for messages about a value of the wrong kind.
std::string JsonTypeName(const nlohmann::json& v);

namespace detail {
// False unless EnumTraits<E>::entries() compiles. An enum without such a list can still be read,
// but only from a number.
template <class E, class = void>
struct HasEnumTraits : std::false_type {};
template <class E>
struct HasEnumTraits<E, std::void_t<decltype(EnumTraits<E>::entries())>> : std::true_type {};

// An array of minCount..maxCount numbers, each within float range. False otherwise, with `why` telling
// a number out of range from an array of the wrong shape.
bool ReadFloats(const nlohmann::json& v, float* out, size_t minCount, size_t maxCount, size_t& count,
                std::string* why = nullptr);
// A JSON number as an integer of [min, max]: whole numbers written as 3.0 count, others do not.
// False, with `why`, when it is not a number, not whole or out of range.
bool ReadInteger(const nlohmann::json& v, long double min, long double max, long double& out, std::string& why);
// A JSON number within the finite range of a float (or a double, when `single` is false).
bool ReadReal(const nlohmann::json& v, bool single, double& out, std::string& why);
// Not a template: the argument types of an Event play no part in reading its calls, so all events
// share this one function.
void ReadBindings(std::vector<EventBinding>& out, const nlohmann::json& v, LoadContext& ctx);

// Field list of a plain record type, built at the first call and shared from then on.
template <class R>
const ClassInfo& RecordInfo() {
    static const ClassInfo info = [] {
        ClassInfo i;
        i.kind = ClassKind::Record;
        i.type = typeid(R);
        // This is the compiler's own spelling of the type and differs between compilers, so never
        // match it against an authored name.
        std::string n = typeid(R).name();
        i.name = n;
        DescribeInto<R>(i);
        return i;
    }();
    return info;
}
}  // namespace detail

// Takes only JSON true and false; 0, 1 and "true" are errors.
template <>
struct FieldCodec<bool> {
    static void Read(bool& out, const nlohmann::json& v, LoadContext& ctx) {
        if (v.is_boolean()) out = v.get<bool>();
        else ctx.Error("expected true or false, found " + JsonTypeName(v));
    }
};

// The limits are those of the member's own type: an 8-bit unsigned member takes 0 to 255, and 256
// is an error instead of wrapping to 0. The member changes only on success.
template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Read(I& out, const nlohmann::json& v, LoadContext& ctx) {
        long double x = 0;
        std::string why;
        if (detail::ReadInteger(v, static_cast<long double>(std::numeric_limits<I>::min()),
                                static_cast<long double>(std::numeric_limits<I>::max()), x, why))
            out = static_cast<I>(x);
        else ctx.Error(why);
    }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(F& out, const nlohmann::json& v, LoadContext& ctx) {
        double d = 0;
        std::string why;
        // The size test asks for float range when F is a float, so 1e39 is refused there but
        // accepted for a double.
        if (detail::ReadReal(v, sizeof(F) < sizeof(double), d, why)) out = static_cast<F>(d);
        else ctx.Error(why);
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& out, const nlohmann::json& v, LoadContext& ctx) {
        if (v.is_string()) out = v.get<std::string>();
        else ctx.Error("expected a string, found " + JsonTypeName(v));
    }
};

template <>
struct FieldCodec<Vector2> {
    static void Read(Vector2& out, const nlohmann::json& v, LoadContext& ctx) {
        float f[2]; size_t n;
        std::string why;
        // The count n is not needed, since the minimum and maximum are both 2. An empty `why`
        // means the shape was wrong, and then the message shows the expected form.
        if (detail::ReadFloats(v, f, 2, 2, n, &why)) out = Vector2{f[0], f[1]};
        else ctx.Error(why.empty() ? "expected [x, y]" : why);
    }
};
template <>
struct FieldCodec<Vector3> {
    static void Read(Vector3& out, const nlohmann::json& v, LoadContext& ctx) {
        float f[3]; size_t n;
        std::string why;
        if (detail::ReadFloats(v, f, 3, 3, n, &why)) out = Vector3{f[0], f[1], f[2]};
        else ctx.Error(why.empty() ? "expected [x, y, z]" : why);
    }
};
// Authored as Euler angles in degrees [x, y, z], or as [x, y, z, w].
template <>
struct FieldCodec<Quaternion> {
    static void Read(Quaternion& out, const nlohmann::json& v, LoadContext& ctx) {
        float f[4]; size_t n;
        std::string why;
        if (!detail::ReadFloats(v, f, 3, 4, n, &why)) {
            ctx.Error(why.empty() ? "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]" : why);
            return;
        }
        // The count decides the meaning: [0, 90, 0] gives n = 3 and is taken as angles, [0, 0, 0,
        // 1] gives n = 4 and is taken as a quaternion. The latter is normalised because
        // hand-written parts rarely have length exactly 1.
        out = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion::Normalize(Quaternion{f[0], f[1], f[2], f[3]});
    }
};
// [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(Color& out, const nlohmann::json& v, LoadContext& ctx);
};

// Tries a name first, then a number. Names must match exactly, including case. For an enum without
// a list, a string ends in the error below, and a number is checked only against the range of int.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& out, const nlohmann::json& v, LoadContext& ctx) {
        if constexpr (detail::HasEnumTraits<E>::value) {
            if (v.is_string()) {
                for (auto& [name, value] : EnumTraits<E>::entries())
                    if (v.get<std::string>() == name) { out = value; return; }
                std::string names;
                for (auto& [name, value] : EnumTraits<E>::entries()) names += (names.empty() ? "" : ", ") + std::string(name);
                ctx.Error("unknown value \"" + v.get<std::string>() + "\" (one of: " + names + ")");
                return;
            }
        }
        if (!v.is_number()) { ctx.Error("expected an enum name or number, found " + JsonTypeName(v)); return; }
        long double x = 0;
        std::string why;
        if (!detail::ReadInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x, why)) {
            ctx.Error(why);
            return;
        }
        const E value = static_cast<E>(static_cast<int>(x));
        if constexpr (detail::HasEnumTraits<E>::value) {
            // A number names a value of the list too; any other would reach a switch no case handles.
            bool known = false;
            // Built alongside the search so that the message can list the choices, as in "0 Off, 1
            // On" for entries with those names.
            std::string numbers;
            for (auto& [name, entry] : EnumTraits<E>::entries()) {
                known = known || entry == value;
                numbers += (numbers.empty() ? "" : ", ") + std::to_string(static_cast<long long>(entry)) + " " + name;
            }
            if (!known) {
                ctx.Error("unknown value " + std::to_string(static_cast<long long>(x)) + " (one of: " + numbers + ")");
                return;
            }
        }
        out = value;
    }
};

// The array in the file replaces the old contents; it does not add to them. An element with an
// error keeps its default value while the rest are still read. A std::vector<bool> does not
// compile here, because its elements are not real bool objects.
template <class U>
struct FieldCodec<std::vector<U>> {
    static void Read(std::vector<U>& out, const nlohmann::json& v, LoadContext& ctx) {
        if (!v.is_array()) { ctx.Error("expected an array, found " + JsonTypeName(v)); return; }
        out.clear();
        out.resize(v.size());  // sized first: reference fix-ups point into the elements
        for (size_t i = 0; i < v.size(); ++i) {
            LoadContext::Key k(ctx, i);
            FieldCodec<U>::Read(out[i], v[i], ctx);
        }
    }
};

// The length must match exactly. Elements are read in place, so one that fails keeps the value it
// had.
template <class U, size_t N>
struct FieldCodec<std::array<U, N>> {
    static void Read(std::array<U, N>& out, const nlohmann::json& v, LoadContext& ctx) {
        if (!v.is_array() || v.size() != N) { ctx.Error("expected an array of " + std::to_string(N)); return; }
        for (size_t i = 0; i < N; ++i) {
            LoadContext::Key k(ctx, i);
            FieldCodec<U>::Read(out[i], v[i], ctx);
        }
    }
};

// References: "#id" or "#id/Child/Path" for scene objects and their components, a path relative to the
// asset root for assets, null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx) {
        // Cleared first, so a reference that fails to resolve ends up empty instead of keeping an
        // earlier target.
        out.Reset();
        if (v.is_null()) return;
        if (!v.is_string()) { ctx.Error("expected a reference string or null, found " + JsonTypeName(v)); return; }
        const std::string text = v.get<std::string>();
        if constexpr (std::is_base_of_v<Asset, T>) {
            if (!ctx.assets()) { ctx.Error("assets cannot be referenced here"); return; }
            // Tells three failures apart. A bad path or absent file fills `missing` and is
            // reported at this reference; a broken file has just added its own errors; a failure
            // remembered from an earlier Load gives neither, so a message is added here to keep
            // this reference from failing silently.
            size_t before = ctx.errorCount();
            std::string missing;
            Asset* a = ctx.assets()->Load(text, ctx.errors(), &missing);
            if (!a) {
                if (!missing.empty()) ctx.Error(missing);
                else if (ctx.errorCount() == before) ctx.Error("asset \"" + text + "\" cannot be loaded");
                return;
            }
            // Cast here and not through the template Load<T>, whose null would not tell a wrong
            // kind from a failed load.
            T* t = dynamic_cast<T*>(a);
            if (!t) { ctx.Error("asset \"" + text + "\" is not of the expected kind"); return; }
            out.Reset(t);
        } else {
            const ObjectScope* scope = ctx.scope();
            if (!scope) { ctx.Error("object references are not allowed here"); return; }
            // Taken now, because by the time the fix-up runs the context no longer stands at this
            // field.
            std::string at = ctx.path();
            Ref<T>* target = &out;
            LoadContext* c = &ctx;
            ctx.AddFixup([target, text, scope, at, c] {
                SceneObject* o = c->ResolveObject(text, scope, at);
                if (!o) return;
                if constexpr (std::is_same_v<T, SceneObject>) {
                    target->Reset(o);
                } else {
                    // The text names a scene object, and the component is found by type. Several
                    // components of that type on one object cannot be told apart in the reference.
                    T* t = o->GetComponent<T>();
                    if (!t) c->ErrorAt(at, "\"" + text + "\" has no component of the referenced kind");
                    else target->Reset(t);
                }
            });
        }
    }
};

template <class... A>
struct FieldCodec<Event<A...>> {
    static void Read(Event<A...>& out, const nlohmann::json& v, LoadContext& ctx) {
        detail::ReadBindings(out.bindings, v, ctx);
    }
};

// Plain records (a struct with a static Describe) are JSON objects of their fields.
template <class R>
struct FieldCodec<R, std::enable_if_t<detail::HasDescribe<R>::value && !std::is_base_of_v<Object, R>>> {
    static void Read(R& out, const nlohmann::json& v, LoadContext& ctx) {
        if (!v.is_object()) { ctx.Error("expected an object, found " + JsonTypeName(v)); return; }
        // Passes &out as a plain R*, which is what the reader made by Field casts the void pointer
        // back to for a record.
        ReadFields(detail::RecordInfo<R>(), &out, v, ctx);
    }
};

template <class T>
template <class U, class C>
Schema<T>& Schema<T>::Field(std::string name, U C::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* self, const nlohmann::json& value, LoadContext& ctx) {
        T* t;
        // A void pointer may only be cast back to the type it came from, so for classes derived
        // from Object the caller must pass an Object*, as LoadJsonAsset does. The dynamic_cast
        // then finds T, and an object of another class is left untouched.
        if constexpr (std::is_base_of_v<Object, T>) t = dynamic_cast<T*>(static_cast<Object*>(self));
        else t = static_cast<T*>(self);
        if (t) FieldCodec<U>::Read(t->*member, value, ctx);
    };
    m_info.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class U, class C>
Schema<T>& Schema<T>::Field(std::string name, U C::*member, bool (*check)(const U&, std::string&)) {
    FieldInfo f;
    f.name = name;
    f.read = [member, check](void* self, const nlohmann::json& value, LoadContext& ctx) {
        T* t;
        if constexpr (std::is_base_of_v<Object, T>) t = dynamic_cast<T*>(static_cast<Object*>(self));
        else t = static_cast<T*>(self);
        if (!t) return;
        // Starts from the current value, so parts that the codec does not set keep what they had.
        // The member itself is written only after reading and checking both succeed.
        U read = t->*member;
        const size_t before = ctx.errorCount();
        FieldCodec<U>::Read(read, value, ctx);
        // The codec has already reported the problem, so checking the value would only add a
        // second message.
        if (ctx.errorCount() != before) return;
        std::string why;
        if (!check(read, why)) ctx.Error(why);
        else t->*member = std::move(read);
    };
    m_info.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class C, class A>
Schema<T>& Schema<T>::Operation(std::string name, void (C::*fn)(A)) {
    using D = std::decay_t<A>;
    ArgKind kind;
    // bool has to come first, because std::is_integral_v is true for it too and it would otherwise
    // be taken as Int.
    if constexpr (std::is_same_v<D, bool>) kind = ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) kind = ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) kind = ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) kind = ArgKind::String;
    else kind = ArgKind::Object;
    // If the value holds another type than the method needs, get_if gives null and the call is
    // dropped without an error.
    AddOp(std::move(name), kind, [fn](Object& o, const BindingValue& arg) {
        T* t = dynamic_cast<T*>(&o);
        if (!t) return;
        if constexpr (std::is_same_v<D, bool>) { if (auto* b = std::get_if<bool>(&arg)) (t->*fn)(*b); }
        else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) { if (auto* i = std::get_if<int>(&arg)) (t->*fn)(static_cast<D>(*i)); }
        else if constexpr (std::is_floating_point_v<D>) {
            // Constants arrive here as float already, since ReadBindings converts them. The int
            // branch serves an int passed at run time by a dynamic binding.
            if (auto* f = std::get_if<float>(&arg)) (t->*fn)(static_cast<D>(*f));
            else if (auto* i = std::get_if<int>(&arg)) (t->*fn)(static_cast<D>(*i));
        }
        else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
            // A string_view parameter looks into the string held by the binding value, so a method
            // that keeps the text must copy it.
            if (auto* s = std::get_if<std::string>(&arg)) (t->*fn)(*s);
        }
        else if constexpr (std::is_pointer_v<D>) {
            // The method is called with null when there is no target or it is of another class, so
            // operations taking a pointer must accept null.
            if (auto* h = std::get_if<LifeHandle>(&arg)) (t->*fn)(dynamic_cast<D>(h->target()));
        }
        else if constexpr (std::is_lvalue_reference_v<A>) {
            // A reference cannot be null, so here the call is skipped in those cases.
            if (auto* h = std::get_if<LifeHandle>(&arg))
                if (auto* p = dynamic_cast<std::remove_reference_t<A>*>(h->target())) (t->*fn)(*p);
        }
    });
    return *this;
}

}  // namespace engine
