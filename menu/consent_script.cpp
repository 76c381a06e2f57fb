/*
 * Offers the ad-consent dialog with the game stopped and stores what the player chose. start()
 * leads to ShowConsent(), which reads the stored flag and sets both the time scale and the dialog
 * from it. Yes(), No() and Decline() all go through answer(), which writes the store, hides the
 * dialog and lets time run again. Two stored values play separate parts: one says whether the
 * question is settled, the other holds the answer.
 */
#include "menu/consent_script.h"

#include <string>

#include "menu/links.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "progress/player_progress.h"

namespace skyramp {

// 0 means the question is still open. A settled answer or a visit to the privacy policy writes 1,
// after which ShowConsent() no longer pauses the game.
bool ConsentScript::showConsent(const SaveStore& store) {
    return progress::read(store, progress::show_consent) == 0;
}

bool ConsentScript::getuserconsent(const SaveStore& store) {
    return progress::read(store, progress::set_consent) != 0;
}

void ConsentScript::describe(Describer<ConsentScript>& d) {
    d.field("PrivacyPolicy", &ConsentScript::PrivacyPolicy)
        .field("dialog", &ConsentScript::dialog)
        .operation("ShowConsent", &ConsentScript::ShowConsent)
        .operation("ShowConsentDialog", &ConsentScript::ShowConsentDialog)
        .operation("Yes", &ConsentScript::Yes)
        .operation("No", &ConsentScript::No)
        .operation("Decline", &ConsentScript::Decline)
        .operation("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy);
}

void ConsentScript::start() {
    invoke([this] { ShowConsent(); }, 0);
}

void ConsentScript::ShowConsent() {
    const SaveStore& store = engine().store();
    const bool offer = showConsent(store);
    // Written in both cases: with nothing to offer, this sets the scale to 1 whatever it was
    // before.
    engine().time().set_time_scale(offer ? 0 : 1);
    set_shown(dialog, offer);
    if (!offer)
        log::info(progress::read(store, progress::set_consent) == 1 ? "Consent Given as True"
                                                                    : "Consent Given as False");
    // Kept as spelled: tests and log readers match this text.
    log::info("Initailizing start called...");
}

void ConsentScript::ShowConsentDialog() {
    set_shown(dialog, true);
}

// `line` must end in a space, because the stored number is appended to it. That number is read
// back from the store, so the log shows what was saved and not the argument.
void ConsentScript::answer(bool answered, bool consent, const char* line) {
    SaveStore& store = engine().store();
    // The flag is only ever raised here; an unanswered close leaves it as it was, so a 1 written
    // by openPrivacyPolicy() stays.
    if (answered) store.set_int(progress::show_consent.key, 1);
    store.set_int(progress::set_consent.key, consent ? 1 : 0);
    set_shown(dialog, false);
    engine().time().set_time_scale(1);
    log::info(line + std::to_string(progress::read(store, progress::set_consent)));
}

void ConsentScript::Yes() {
    answer(true, true, "Consent: Yes pressed Consent Given ");
}

void ConsentScript::No() {
    answer(true, false, "Consent: No pressed Consent Given ");
}

void ConsentScript::Decline() {
    answer(false, false, "Consent: Decline pressed Consent Given ");
}

// Leaves the consent value and the time scale alone, so the game stays paused until one of the
// answers is pressed.
void ConsentScript::openPrivacyPolicy() {
    engine().store().set_int(progress::show_consent.key, 1);
    links::open_web_address(engine(), PrivacyPolicy, "openPrivacyPolicy");
}

}  // namespace skyramp
