#pragma once
// How each field type reads from and writes to scene data (JSON). One FieldCodec per type.

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/bindable_event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace skyramp {

class GameObject;
class Component;
using ReadError = std::optional<std::string>;

/// Reading state: the JSON path of the value being read, and the deferral of object references, which
/// resolve once every object of the file exists.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    using Assign = std::function<ReadError(GameObject*)>;
    /// Resolves `ref` (an object id, {"id":N,"path":"child/name"} or null) later and passes the object on.
    virtual void defer_reference(const nlohmann::json& ref, Assign assign) = 0;
    /// An error text naming the current path.
    [[nodiscard]] ReadError fail(const std::string& message) const { return path + ": " + message; }
    std::string path;
};

/// Writing state: how an object reference is written (an id within a copied tree, or a path in dumps).
struct WriteContext {
    std::function<nlohmann::json(const GameObject*)> object_ref;
    [[nodiscard]] nlohmann::json ref(const GameObject* g) const;
};

/// The name a component type is registered under, for messages.
std::string registered_name(const std::type_info& type);

/// Whether a JSON value is an integer an int holds: larger ones would wrap (an id of 2^32 + 1 is not 1).
inline bool is_int32(const nlohmann::json& j) {
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!j.is_number_integer()) return false;
    const auto v = j.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

/// Whether a JSON number stays finite as an F (1e39 would become an infinite float).
template <class F>
bool fits_float(const nlohmann::json& j) {
    if (!j.is_number_float()) return j.is_number();
    const double d = j.get<double>();
    return std::isfinite(d) && std::abs(d) <= static_cast<double>(std::numeric_limits<F>::max());
}

template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static ReadError read(const nlohmann::json& j, bool& v, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.fail("expected true or false");
        v = j.get<bool>();
        return {};
    }
    static nlohmann::json write(bool v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<int> {
    static ReadError read(const nlohmann::json& j, int& v, ReadContext& ctx) {
        if (!j.is_number_integer()) return ctx.fail("expected an integer");
        if (!is_int32(j)) return ctx.fail("expected an integer of 32 bits");
        v = j.get<int>();
        return {};
    }
    static nlohmann::json write(int v, WriteContext&) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static ReadError read(const nlohmann::json& j, F& v, ReadContext& ctx) {
        if (!j.is_number()) return ctx.fail("expected a number");
        if (!fits_float<F>(j)) return ctx.fail("expected a finite number");
        v = j.get<F>();
        return {};
    }
    static nlohmann::json write(F v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static ReadError read(const nlohmann::json& j, std::string& v, ReadContext& ctx) {
        if (!j.is_string()) return ctx.fail("expected a text");
        v = j.get<std::string>();
        return {};
    }
    static nlohmann::json write(const std::string& v, WriteContext&) { return v; }
};

template <int N, class V>
struct VectorCodec {
    static ReadError read(const nlohmann::json& j, V& v, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            return ctx.fail("expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) return ctx.fail("expected an array of " + std::to_string(N) + " numbers");
            if (!fits_float<float>(j[i]))
                return ctx.fail("expected an array of " + std::to_string(N) + " finite numbers");
            v[i] = j[i].get<float>();
        }
        return {};
    }
    static nlohmann::json write(const V& v, WriteContext&) {
        auto out = nlohmann::json::array();
        for (int i = 0; i < N; ++i) out.push_back(v[i]);
        return out;
    }
};
template <>
struct FieldCodec<Vec2> : VectorCodec<2, Vec2> {};
template <>
struct FieldCodec<Vec3> : VectorCodec<3, Vec3> {};
template <>
struct FieldCodec<Vec4> : VectorCodec<4, Vec4> {};

template <>
struct FieldCodec<Color> {
    /// [r, g, b], [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
    static ReadError read(const nlohmann::json& j, Color& v, ReadContext& ctx);
    static nlohmann::json write(const Color& v, WriteContext&) { return {v.r, v.g, v.b, v.a}; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static ReadError read(const nlohmann::json& j, std::vector<T>& v, ReadContext& ctx) {
        if (!j.is_array()) return ctx.fail("expected an array");
        v.assign(j.size(), T{});
        const size_t base = ctx.path.size();
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.path += '/';  // in two steps: the joined temporary trips a false -Wrestrict in GCC 12
            ctx.path += std::to_string(i);
            auto error = FieldCodec<T>::read(j[i], v[i], ctx);
            ctx.path.resize(base);
            if (error) return error;
        }
        return {};
    }
    static nlohmann::json write(const std::vector<T>& v, WriteContext& ctx) {
        auto out = nlohmann::json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::write(e, ctx));
        return out;
    }
};

/// Shared by object and component references: checks the form now, resolves later.
ReadError read_reference(const nlohmann::json& j, ReadContext& ctx, ReadContext::Assign assign);
/// Resolves a component reference on an object; null object stays null.
template <class T>
ReadError assign_component(GameObject* g, Ref<T>& v, const std::string& path);

template <class T>
struct FieldCodec<Ref<T>> {
    static ReadError read(const nlohmann::json& j, Ref<T>& v, ReadContext& ctx) {
        return read_reference(j, ctx, [&v, path = ctx.path](GameObject* g) -> ReadError {
            if constexpr (std::is_same_v<T, GameObject>) {
                v = g;
                return {};
            } else {
                return assign_component<T>(g, v, path);
            }
        });
    }
    static nlohmann::json write(const Ref<T>& v, WriteContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_base_of_v<BindableEvent, E>>> {
    static ReadError read(const nlohmann::json& j, E& v, ReadContext& ctx);
    static nlohmann::json write(const E& v, WriteContext& ctx);
};

ReadError read_event(const nlohmann::json& j, BindableEvent& v, ReadContext& ctx);
nlohmann::json write_event(const BindableEvent& v, WriteContext& ctx);

template <class E>
ReadError FieldCodec<E, std::enable_if_t<std::is_base_of_v<BindableEvent, E>>>::read(const nlohmann::json& j,
                                                                                     E& v, ReadContext& ctx) {
    return read_event(j, v, ctx);
}
template <class E>
nlohmann::json FieldCodec<E, std::enable_if_t<std::is_base_of_v<BindableEvent, E>>>::write(
    const E& v, WriteContext& ctx) {
    return write_event(v, ctx);
}

}  // namespace skyramp

#include "platform/core/game_object.h"

namespace skyramp {

template <class T>
ReadError assign_component(GameObject* g, Ref<T>& v, const std::string& path) {
    if (!g) {
        v = nullptr;
        return {};
    }
    T* c = g->get_component<T>();
    if (!c) return path + ": expected an object with a " + registered_name(typeid(T)) + " component";
    v = c;
    return {};
}

template <class T>
nlohmann::json FieldCodec<Ref<T>>::write(const Ref<T>& v, WriteContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>)
        return ctx.ref(v.get());
    else
        return ctx.ref(v ? &v->game_object() : nullptr);
}

}  // namespace skyramp
