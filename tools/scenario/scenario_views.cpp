/*
 * Turns pieces of the running game into JSON, and instants to and from text. The JSON functions
 * only read what they are given and build a new value, so they can be called in any order.
 * parse_instant works through its text from left to right: date and time first, then
 * read_fraction, which moves a shared position past the digits, then read_offset on the rest. Text
 * that does not fit gives no instant instead of a guess.
 */
#include "tools/scenario/scenario_views.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/bindable_event.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/local_time.h"

namespace skyramp {

using nlohmann::json;

namespace {

/// Reads ".25" after the seconds; the rest of the text is left for the offset.
double read_fraction(const std::string& text, size_t& at) {
    // No point means no fraction, and the position stays put. A point with no digit after it gives
    // -1, which parse_instant refuses.
    if (at >= text.size() || text[at] != '.') return 0;
    const size_t start = at++;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // The digits after the point, read as "0.ddd" (stod takes no number starting with the point alone).
    std::string number(1, '0');
    number += text.substr(start, at - start);
    return at - start > 1 ? std::stod(number) : -1;
}

// Gives the seconds by which the written time is ahead of UTC: "+02:30" is 2 * 3600 + 30 * 60 =
// 9000, "-02:30" is -9000. Empty text is refused, so an instant must name its offset.
std::optional<long> read_offset(const std::string& rest) {
    if (rest == "Z") return 0;
    int hh = 0, mm = 0;
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') ||
        std::sscanf(rest.c_str() + 1, "%2d:%2d", &hh, &mm) != 2)
        return std::nullopt;
    return (rest[0] == '+' ? 1 : -1) * (hh * 3600L + mm * 60L);
}

json rect_json(const render::UiRect& r) {
    return {r.position.x, r.position.y, r.size.x, r.size.y};
}

json argument_json(const Argument& argument) {
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            // A null in the output stands either for no argument or for an object reference that
            // points at nothing.
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, Ref<GameObject>>)
                return v ? json(v->path()) : json(nullptr);
            else
                return v;
        },
        argument);
}

}  // namespace

std::optional<WallTime> parse_instant(const std::string& text) {
    std::tm tm{};
    int n = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &n) != 6)
        return std::nullopt;
    // %n stored how many characters were read, 19 for "2026-12-23T10:00:00", so the fraction or
    // the offset starts there. It does not count towards the six conversions checked above.
    size_t at = static_cast<size_t>(n);
    const double fraction = read_fraction(text, at);
    const auto offset = read_offset(text.substr(at));
    if (fraction < 0 || !offset) return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm normalises tm in place, so the fields as written are kept for the comparison below.
    const std::tm written = tm;
    const std::time_t seconds = timegm(&tm);
    // timegm rolls "99-99" over into a later date instead of refusing it.
    if (tm.tm_year != written.tm_year || tm.tm_mon != written.tm_mon || tm.tm_mday != written.tm_mday ||
        tm.tm_hour != written.tm_hour || tm.tm_min != written.tm_min || tm.tm_sec != written.tm_sec)
        return std::nullopt;
    // Subtracting the offset leads to UTC: 10:00 at "+02:30" is 10:00 less 9000 s, which is
    // 07:30Z.
    const auto whole = local_time::from_seconds(seconds - *offset);
    if (!whole) return std::nullopt;
    return *whole + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(fraction));
}

std::string format_instant(WallTime t) {
    const auto ms = std::chrono::round<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Floor, not truncation, keeps the milliseconds from 0 to 999 before 1970 too: -500 ms gives
    // second -1 and 500 ms, printed as 23:59:59.500. Rounding to milliseconds comes first, so
    // 59.9996 s carries into the next minute instead of printing 1000 ms.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(static_cast<double>(ms) / 1000.0));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    const long millis = static_cast<long>(ms - static_cast<long long>(seconds) * 1000);
    // Written over the terminator strftime left at n; for a whole second that terminator stays and
    // ends the text.
    if (millis != 0) std::snprintf(text + n, sizeof text - n, ".%03ld", millis);
    return std::string(text) + "Z";
}

json animator_json(Animator& animator) {
    json out = {
        {"controller", animator.controller}, {"layers", json::array()}, {"parameters", json::object()}};
    if (!animator.has_controller()) return out;
    std::string label, error;
    const auto doc =
        animator.engine().scenes().read_document("animations/" + animator.controller, label, error);
    // An unreadable controller document is not reported: the result keeps the controller's name
    // with empty layers and parameters.
    if (!doc) return out;
    int index = 0;
    // States are asked for by position, so the index has to follow the order of the layers in the
    // document.
    for (const json& layer : doc->value("layers", json::array()))
        out["layers"].push_back(
            {{"name", layer.value("name", "")}, {"state", animator.current_state(index++)}});
    for (const json& p : doc->value("parameters", json::array())) {
        // A parameter without a type counts as a trigger, and so is left out.
        const std::string name = p.value("name", ""), type = p.value("type", "trigger");
        if (type == "bool")
            out["parameters"][name] = animator.get_bool(name);
        else if (type == "int")
            out["parameters"][name] = animator.get_integer(name);
        else if (type == "float")
            out["parameters"][name] = animator.get_float(name);
    }
    return out;
}

json audio_sources_json(const GameObject& object) {
    json out = json::array();
    for (auto& c : object.components()) {
        const auto* s = dynamic_cast<const AudioSource*>(c.get());
        // Other components are skipped, so an object without sources gives an empty array, not
        // null.
        if (!s) continue;
        out.push_back({{"clip", s->clip},
                       {"playing", s->is_playing()},
                       {"paused", s->is_paused()},
                       {"muted", s->mute},
                       {"volume", s->volume},
                       {"pitch", s->pitch},
                       {"loop", s->loop},
                       {"group", s->outputGroup},
                       {"time", s->time()}});
    }
    return out;
}

json actions_json(const BindableEvent& event) {
    json out = json::array();
    for (const BoundAction& a : event.actions())
        out.push_back({{"target", a.target ? json(a.target->path()) : json(nullptr)},
                       {"component", a.component},
                       {"operation", a.operation},
                       {"argument", argument_json(a.argument)}});
    return out;
}

json ui_commands_json(const std::vector<render::UiCommand>& commands) {
    json out = json::array();
    for (const render::UiCommand& command : commands) {
        std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                // Command types without a branch here add nothing to the output.
                if constexpr (std::is_same_v<C, render::UiFilledRect>)
                    out.push_back({{"kind", "rect"}, {"rect", rect_json(c.rect)}});
                else if constexpr (std::is_same_v<C, render::UiRoundedRect>)
                    out.push_back({{"kind", "rounded_rect"}, {"rect", rect_json(c.rect)}});
                else if constexpr (std::is_same_v<C, render::UiImage>)
                    out.push_back({{"kind", "image"}, {"rect", rect_json(c.rect)}, {"sprite", c.sprite}});
                else if constexpr (std::is_same_v<C, render::UiText>)
                    out.push_back({{"kind", "text"}, {"rect", rect_json(c.rect)}, {"text", c.text}});
            },
            command);
    }
    return out;
}

}  // namespace skyramp
