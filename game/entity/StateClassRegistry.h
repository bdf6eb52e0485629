#pragma once
// State classes by name: the class identity handed around in state events (StateType), and the
// per-entity registry of factories that builds authored state lists.
//
// A state class is listed once in game/GameClasses.cpp:
//   RegisterStateClass<WalkPlayerState>("WalkPlayerState");
// and is then authored as "KESTRELBAY.StrideKit.WalkPlayerState". (STRIDEKIT_REGISTER_STATE registers a
// class from a static initialiser, for states that live in one test only.)

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace KESTRELBAY::StrideKit {

template <class T>
class EntityState;

inline constexpr std::string_view k_stateNamespace = "KESTRELBAY.StrideKit";

// One per state class, alive for the whole program, so a pointer to it is the class identity.
struct StateClassInfo {
    std::type_index type = typeid(void);
    std::type_index entity = typeid(void);  // the T of EntityState<T>; void when not known
    std::string qualifiedName;              // "KESTRELBAY.StrideKit.WalkPlayerState"
    std::string_view name;                  // "WalkPlayerState", a view into qualifiedName
    bool registered = false;                // can be built from its authored name
};

// The class identity of a state: compares by class, passes by value, yields the short class name.
class StateType {
public:
    constexpr StateType() = default;
    explicit constexpr StateType(const StateClassInfo* info) : m_info(info) {}

    template <class S>
    static StateType Of();

    // Short class name ("WalkPlayerState"); empty for no class.
    std::string_view name() const { return m_info ? m_info->name : std::string_view(); }
    std::string_view qualifiedName() const { return m_info ? std::string_view(m_info->qualifiedName) : std::string_view(); }
    const StateClassInfo* info() const { return m_info; }
    explicit operator bool() const { return m_info != nullptr; }
    friend bool operator==(StateType a, StateType b) = default;

private:
    const StateClassInfo* m_info = nullptr;
};

// The identities of all state classes, registered or met at run time.
class StateClasses {
public:
    // Finds or makes the identity of a class; a class never registered is named after its C++ name.
    static const StateClassInfo& Resolve(std::type_index type, std::type_index entity);
    // Registration: gives the class its authored name. Null (and an error in the log) when the name
    // already belongs to another class.
    static const StateClassInfo* Define(std::type_index type, std::type_index entity, std::string_view className);
    static const StateClassInfo* Find(std::string_view qualifiedName);
    // Registered classes of one entity type, in name order: what authoring tools offer for a state list.
    static void Registered(std::type_index entity, std::vector<const StateClassInfo*>& out);
};

namespace detail {
template <class S, class = void>
struct StateEntityOf {
    using type = void;
};
template <class S>
struct StateEntityOf<S, std::void_t<typename S::EntityType>> {
    using type = typename S::EntityType;
};
}  // namespace detail

template <class S>
StateType StateType::Of() {
    // Cached per class: the comparisons of Change<S>() and IsCurrentOfType<S>() cost no lookup.
    static const StateClassInfo& info =
        StateClasses::Resolve(typeid(S), typeid(typename detail::StateEntityOf<S>::type));
    return StateType(&info);
}

// Factories of the concrete state classes of one entity type, by qualified name.
template <class T>
class EntityStateRegistry {
public:
    using Factory = std::unique_ptr<EntityState<T>> (*)();

    static EntityStateRegistry& Get() {
        static EntityStateRegistry registry;
        return registry;
    }

    template <class S>
    bool Register(std::string_view className) {
        static_assert(std::is_base_of_v<EntityState<T>, S>, "a state class derives from EntityState<T>");
        static_assert(!std::is_abstract_v<S> && std::is_default_constructible_v<S>,
                      "a registered state class is concrete and has a parameterless constructor");
        const StateClassInfo* info = StateClasses::Define(typeid(S), typeid(T), className);
        if (!info) return false;
        StateType::Of<S>();  // binds the cached identity of S to the registered one
        m_factories.emplace(info->qualifiedName, [] { return std::unique_ptr<EntityState<T>>(new S()); });
        return true;
    }

    // A new instance of the named class; null when no such class is registered for T.
    std::unique_ptr<EntityState<T>> Create(std::string_view qualifiedName) const {
        auto it = m_factories.find(qualifiedName);
        return it == m_factories.end() ? nullptr : it->second();
    }
    bool Contains(std::string_view qualifiedName) const { return m_factories.find(qualifiedName) != m_factories.end(); }

private:
    EntityStateRegistry() = default;
    std::map<std::string, Factory, std::less<>> m_factories;
};

// Registers S under "KESTRELBAY.StrideKit.<class name>"; a qualified C++ spelling ("ns::S") counts by its last part.
template <class S>
bool RegisterStateClass(std::string_view spelledName) {
    const size_t colon = spelledName.rfind(':');
    if (colon != std::string_view::npos) spelledName.remove_prefix(colon + 1);
    return EntityStateRegistry<typename S::EntityType>::Get().template Register<S>(spelledName);
}

}  // namespace KESTRELBAY::StrideKit

#define STRIDEKIT_STATE_CONCAT_INNER(a, b) a##b
#define STRIDEKIT_STATE_CONCAT(a, b) STRIDEKIT_STATE_CONCAT_INNER(a, b)
#define STRIDEKIT_REGISTER_STATE(Type)                                               \
    static const bool STRIDEKIT_STATE_CONCAT(stridekit_state_registered_, __LINE__) = \
        ::KESTRELBAY::StrideKit::RegisterStateClass<Type>(#Type);
