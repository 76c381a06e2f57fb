#pragma once
// The name scene data gives a component type. It is the class name without its namespaces, read at compile
// time from the compiler's own text for a template argument, so registering a type never repeats its name.
// A class whose scene name differs (a name C++ reserves, or a stand-in for another type) writes it once
// beside its members:
//
//   static constexpr std::string_view scene_name = "exit";

#include <concepts>
#include <string_view>

namespace skyramp {

namespace detail {

/// "... [with T = a::B; ...]" under GCC, "... [T = a::B]" under clang.
template <class T>
constexpr std::string_view signature() {
    return __PRETTY_FUNCTION__;
}

constexpr std::string_view type_argument(std::string_view signature) {
    constexpr std::string_view marker = "T = ";
    const auto start = signature.find(marker) + marker.size();
    const auto end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
}

/// Drops namespaces and enclosing classes or functions; a template's own arguments stay whole.
constexpr std::string_view unqualified(std::string_view name) {
    const auto scope = name.rfind("::", name.find('<'));
    return scope == std::string_view::npos ? name : name.substr(scope + 2);
}

}  // namespace detail

template <class T>
constexpr std::string_view class_name() {
    return detail::unqualified(detail::type_argument(detail::signature<T>()));
}

template <class C>
constexpr std::string_view scene_name_of() {
    if constexpr (requires {
                      { C::scene_name } -> std::convertible_to<std::string_view>;
                  })
        return C::scene_name;
    else
        return class_name<C>();
}

}  // namespace skyramp
