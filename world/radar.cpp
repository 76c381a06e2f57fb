/*
 * Keeps two blips per tracked object and swaps them between a visible and an invisible layer by
 * distance. build makes the pairs, and fixed_update picks which of each pair is seen and moves the
 * border one to the rim. The tracked, blip and border lists are matched by index, so whatever adds
 * or removes entries must keep them aligned.
 */
#include "world/radar.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {

// The sprite is a child with a layer of its own, so both have to change together.
void put_on_layer(GameObject& blip, int layer) {
    blip.layer = layer;
    if (GameObject* sprite = blip.find_child("radarSprite")) sprite->layer = layer;
}

// A reference can still be set while its object is waiting to be destroyed; such an object counts
// as gone.
[[nodiscard]] bool usable(const Ref<GameObject>& ref) {
    return ref && !ref->destroy_pending();
}

}  // namespace

void Radar::describe(Describer<Radar>& d) {
    d.field("trackedObjects", &Radar::trackedObjects, Need::optional)
        .field("radarTemplate", &Radar::radarTemplate, Need::required)
        .field("switchDistance", &Radar::switchDistance)
        .field("helpPivot", &Radar::helpPivot, Need::required)
        .operation("AddRadarObject", &Radar::AddRadarObject)
        .operation("RemoveRadarObject", &Radar::RemoveRadarObject);
}

void Radar::start() {
    build();
}

void Radar::fixed_update() {
    const Layers& layers = Layers::global();
    const int seen = layers.index("Radar"), unseen = layers.index("Invisible");
    const Vec3 centre = transform().position();
    const size_t count = std::min(radarObjects.size(), borderObjects.size());
    for (size_t i = 0; i < count; ++i) {
        if (!usable(radarObjects[i]) || !usable(borderObjects[i])) continue;
        GameObject& blip = *radarObjects[i];
        GameObject& border = *borderObjects[i];
        const bool beyond = glm::distance(blip.transform().position(), centre) > switchDistance;
        // The border blip is moved before its layer makes it visible, so it does not show at an
        // old spot.
        if (beyond) place_on_rim(blip, border, centre);
        // One of the pair is seen and the other hidden. The test above is strict: at exactly
        // switchDistance the object's own blip still shows.
        put_on_layer(border, beyond ? seen : unseen);
        put_on_layer(blip, beyond ? unseen : seen);
    }
}

void Radar::AddRadarObject(GameObject* Obj) {
    if (!Obj) return;
    if (std::find(trackedObjects.begin(), trackedObjects.end(), Ref<GameObject>(Obj)) != trackedObjects.end())
        return;
    trackedObjects.emplace_back(Obj);
    build();
}

void Radar::RemoveRadarObject(GameObject* Obj) {
    if (!game_object().shown() || !Obj) return;
    const auto at = std::find(trackedObjects.begin(), trackedObjects.end(), Ref<GameObject>(Obj));
    if (at == trackedObjects.end()) return;
    const auto i = at - trackedObjects.begin();
    for (auto* list : {&radarObjects, &borderObjects}) {
        // The blip lists are empty when build had no template or a spawn failed, while the object
        // stays tracked, so this slot may not exist.
        if (i >= std::ssize(*list)) continue;
        if (usable((*list)[i])) engine().destroy(*(*list)[i]);
        list->erase(list->begin() + i);
    }
    trackedObjects.erase(at);
}

// Starts from nothing each time, so it can be repeated: a call from AddRadarObject before start
// does not leave double blips.
void Radar::build() {
    destroy_blips();
    // Objects destroyed without being removed leave the radar here, keeping the three lists aligned.
    std::erase_if(trackedObjects, [](const Ref<GameObject>& tracked) { return !usable(tracked); });
    if (!radarTemplate) return;
    for (const Ref<GameObject>& tracked : trackedObjects) {
        GameObject* blip = spawn_blip(*tracked);
        GameObject* border = spawn_blip(*tracked);
        if (!blip || !border) {
            // Ends with both blip lists empty rather than with lists that no longer match
            // trackedObjects by index.
            destroy_blips();
            return;
        }
        radarObjects.emplace_back(blip);
        borderObjects.emplace_back(border);
    }
}

void Radar::destroy_blips() {
    for (auto* list : {&radarObjects, &borderObjects}) {
        for (const Ref<GameObject>& blip : *list)
            if (usable(blip)) engine().destroy(*blip);
        list->clear();
    }
}

GameObject* Radar::spawn_blip(GameObject& tracked) {
    GameObject* blip = engine().instantiate(*radarTemplate);
    if (!blip) return nullptr;
    blip->transform().set_position(tracked.transform().position());
    blip->transform().set_rotation(Quat(1, 0, 0, 0));
    // As a child of the tracked object the blip moves along with it, so fixed_update never has to
    // reposition the in-range blip.
    blip->set_parent(&tracked);
    // Nothing shows a blip before the first refresh puts it on its layer.
    put_on_layer(*blip, Layers::global().index("Invisible"));
    blip->set_active(true);
    return blip;
}

// Aims the pivot at the blip and goes switchDistance along that direction from the centre. With a
// range of 100 and a forward of (0.6, 0, 0.8), the border blip lands at centre + (60, 0, 80). The
// pivot must sit at the centre, because the aim is taken from its own position.
void Radar::place_on_rim(GameObject& blip, GameObject& border, Vec3 centre) {
    if (!helpPivot) return;
    Transform& pivot = helpPivot->transform();
    pivot.look_at(blip.transform().position());
    border.transform().set_position(centre + switchDistance * pivot.forward());
}

}  // namespace skyramp
