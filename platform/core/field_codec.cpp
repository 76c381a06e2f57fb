/*
 * Decodes colours and object references from JSON, and writes references back. A colour is read on
 * the spot, whereas a reference only has its form checked here and then goes to the ReadContext,
 * which resolves it later. Failures come back as a ReadError that starts with the JSON path.
 */
#include "platform/core/field_codec.h"

#include <charconv>

#include "platform/core/game_object.h"

namespace skyramp {

nlohmann::json WriteContext::ref(const GameObject* g) const {
    if (!g) return nullptr;
    return object_ref ? object_ref(g) : nlohmann::json(g->path());
}

namespace {

/// "#rrggbb" or "#rrggbbaa" as channels 0..255. Every car copy a level holds reads dozens, so no sscanf.
bool hex_colour(const std::string& s, unsigned (&channels)[4]) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Seven characters give three passes and nine give four; after three, the fourth channel keeps
    // the caller's value.
    for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
        const char* first = s.data() + 1 + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, channels[i], 16);
        // A pair such as "1g" parses as 1 but stops one character early, so the end is checked
        // too.
        if (error != std::errc() || end != first + 2) return false;
    }
    return true;
}

}  // namespace

ReadError FieldCodec<Color>::read(const nlohmann::json& j, Color& v, ReadContext& ctx) {
    if (j.is_string()) {
        unsigned c[4] = {0, 0, 0, 255};
        if (!hex_colour(j.get_ref<const std::string&>(), c)) return ctx.fail("expected a colour");
        v = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        return {};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return ctx.fail("expected a colour");
    // Alpha stays 1 when only three numbers come.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number() || !fits_float<float>(j[i])) return ctx.fail("expected a colour");
        c[i] = j[i].get<float>();
    }
    v = {c[0], c[1], c[2], c[3]};
    return {};
}

ReadError read_reference(const nlohmann::json& j, ReadContext& ctx, ReadContext::Assign assign) {
    const bool id_form = is_int32(j);
    const bool path_form = j.is_object() && j.contains("id") && is_int32(j["id"]) &&
                           (!j.contains("path") || j["path"].is_string()) && j.size() <= 2;
    // Null needs no lookup, so it is assigned at once instead of being deferred.
    if (j.is_null()) return assign(nullptr);
    if (!id_form && !path_form) return ctx.fail("expected an object id");
    ctx.defer_reference(j, std::move(assign));
    return {};
}

}  // namespace skyramp
