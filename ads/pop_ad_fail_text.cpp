/*
 * Each enable finds the object's Text, logs its content and starts a sequence that deactivates the
 * object.
 */
#include "ads/pop_ad_fail_text.h"

#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

void PopAdFailText::describe(Describer<PopAdFailText>&) {}

void PopAdFailText::on_enable() {
    adPop = game_object().get_component<Text>();
    if (adPop)
        log::info(adPop->text);
    else
        log::error("PopAdFailText: no Text on '" + game_object().path() + "'");
    // Started even when no Text was found, so the object still hides itself.
    start_sequence(hide_later(), "hide ad fail text");
}

Sequence PopAdFailText::hide_later() {
    co_await wait_real(shown_for);
    game_object().set_active(false);
}

}  // namespace skyramp
