/*
 * Runs the gift cycle: works out how many days have passed, makes one day claimable, pays it and
 * counts down to the next. Enabling the panel enters at DailyGiftAvail(), which calls
 * GetYourGift() after a whole day and otherwise shows the waiting gift again or starts the
 * countdown; the countdown calls GetYourGift() itself when its time is up. The stored time and day
 * carry the cycle across runs, while gift_waiting_ lives in memory and is what lets ClaimRewared()
 * pay. Rewared() stops the countdown and a claim restarts it.
 */
#include "menu/daily_rewared.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "menu/menu_controllers.h"
#include "menu/scene_refs.h"
#include "menu/stored_values.h"
#include "platform/core/engine.h"
#include "platform/device/local_time.h"
#include "platform/store/log.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

// Used for counting whole days; the countdown takes its length from _iDayDurationInSeconds, which
// scene data can shorten.
constexpr double day_seconds = 86400;
constexpr double popup_close_seconds = 0.5;
constexpr double popup_hide_seconds = 0.45;
// The order must follow the enumerator values 0 to 2, since read() and write() convert by index.
constexpr std::array<const char*, 3> pattern_names{"System_1", "System_2", "System_3"};

/// "05", "-05", "123": at least two digits, the sign in front.
std::string two_digits(long long value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    if (digits.size() < 2) text += '0';
    return text += digits;
}

}  // namespace

// `v` is assigned only on success. A number must be a JSON integer, so 2 is accepted and 2.0 is
// refused.
ReadError FieldCodec<DailyRewaredPattern>::read(const nlohmann::json& j, DailyRewaredPattern& v,
                                                ReadContext& ctx) {
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < static_cast<int>(pattern_names.size())) {
        v = static_cast<DailyRewaredPattern>(j.get<int>());
        return {};
    }
    if (j.is_string())
        for (size_t i = 0; i < pattern_names.size(); ++i)
            if (j.get<std::string>() == pattern_names[i]) {
                v = static_cast<DailyRewaredPattern>(i);
                return {};
            }
    return ctx.fail("expected \"System_1\", \"System_2\" or \"System_3\"");
}

// Writes the name even if the value was read as a number: 2 comes back as "System_3".
nlohmann::json FieldCodec<DailyRewaredPattern>::write(DailyRewaredPattern v, WriteContext&) {
    return pattern_names[static_cast<size_t>(v)];
}

void DailyRewared::describe(Describer<DailyRewared>& d) {
    d.field("_dailyPanels", &DailyRewared::_dailyPanels)
        .field("Coins", &DailyRewared::Coins)
        .field("rewardCoinsText", &DailyRewared::rewardCoinsText)
        .field("dailyRewardParent", &DailyRewared::dailyRewardParent)
        .field("_m_pref_LastCollectedGift", &DailyRewared::_m_pref_LastCollectedGift)
        .field("remainingTimetxt", &DailyRewared::remainingTimetxt)
        .field("remaingTimeTextInPopup", &DailyRewared::remaingTimeTextInPopup)
        .field("_iDayDurationInSeconds", &DailyRewared::_iDayDurationInSeconds)
        .field("txt_rewaredquantity", &DailyRewared::txt_rewaredquantity)
        .field("menuController", &DailyRewared::menuController)
        .field("_rewarededPanel", &DailyRewared::_rewarededPanel)
        .field("rewaredNo", &DailyRewared::rewaredNo)
        .field("_DailyRewardPAttern", &DailyRewared::_DailyRewardPAttern)
        .operation("DailyReward", &DailyRewared::DailyReward)
        .operation("DailyGiftAvail", &DailyRewared::DailyGiftAvail)
        .operation("ClaimRewared", &DailyRewared::ClaimRewared)
        .operation("CoinsAddAnimation_AK", &DailyRewared::CoinsAddAnimation_AK)
        .operation("Claim2XrewaredSucces", &DailyRewared::Claim2XrewaredSucces)
        .operation("CloseRewaredPopup", &DailyRewared::CloseRewaredPopup)
        .operation("ButtonsSetting", &DailyRewared::ButtonsSetting)
        .operation("GetYourGift", &DailyRewared::GetYourGift)
        .operation("Rewared", &DailyRewared::Rewared)
        .operation("ShowRemainingTime", &DailyRewared::ShowRemainingTime);
}

// Empty both when no time is stored and when the text cannot be parsed, so callers treat the two
// alike. The countdown gets here every second, hence the remembered text that keeps the same error
// from being logged again and again.
std::optional<WallTime> DailyRewared::stored_time() {
    const SaveStore& store = engine().store();
    if (!store.has_key(progress::m_time.key)) return std::nullopt;
    const std::string text = progress::read(store, progress::m_time);
    const auto instant = local_time::parse(text, progress::date_time_format);
    if (!instant && text != unreadable_time_) {
        unreadable_time_ = text;
        log::error("DailyRewared: cannot read M_time \"" + text + "\"; counted as no gift made yet");
    }
    return instant;
}

// More than a read: it refreshes travelTime and, when the stored time lies in the future,
// overwrites it in the store.
double DailyRewared::elapsed_seconds() {
    const WallTime now = engine().device().clock.now();
    std::optional<WallTime> since = stored_time();
    if (since && *since > now) {
        // A clock set back: the last gift counts as made now, and the next one is a full day away.
        engine().store().set_text(progress::m_time.key, local_time::format(now, progress::date_time_format));
        since = now;
    }
    if (!since) since = local_time::parse(progress::m_time.fallback, progress::date_time_format);
    // The lower bound of 0 covers a fallback time later than the clock; a stored one has already
    // been pulled back to now.
    travelTime = std::max(0.0, std::chrono::duration<double>(now - since.value_or(WallTime{})).count());
    return travelTime;
}

// Rounds down, so 172,000 s is 1 day and a gift needs the full 86,400 s.
int DailyRewared::whole_days() {
    return static_cast<int>(std::floor(elapsed_seconds() / day_seconds));
}

// A day outside the Coins list is worth 0, so a list shorter than seven makes the claim pay
// nothing instead of reading past the end.
int DailyRewared::gift(int day) const {
    if (day < 1 || day > static_cast<int>(Coins.size())) return 0;
    return Coins[static_cast<size_t>(day - 1)];
}

GameObject* DailyRewared::panel(int day) const {
    if (day < 1 || day > static_cast<int>(_dailyPanels.size())) return nullptr;
    return _dailyPanels[static_cast<size_t>(day - 1)].get();
}

// Keeps button and highlight in step: child 1 shows exactly when the day is clickable, child 0
// when it is claimed.
void DailyRewared::set_day(int day, bool clickable, bool claimed) {
    GameObject* p = panel(day);
    set_clickable(p, clickable);
    set_child_shown(p, 0, claimed);
    set_child_shown(p, 1, clickable);
}

void DailyRewared::clear_days() {
    for (int day = 1; day <= static_cast<int>(_dailyPanels.size()); ++day) set_day(day, false, false);
}

// Only adds marks and removes none, which is why DailyGiftAvail() clears the days first.
void DailyRewared::show_claimed_up_to_last() {
    const int last = stored::read_clamped(engine().store(), {_m_pref_LastCollectedGift, 1}, 1, days);
    for (int day = 1; day <= last; ++day) set_child_shown(panel(day), 0, true);
    log::info("laST COLLECTED rEWARED IS : " + std::to_string(last));
}

void DailyRewared::DailyReward() {
    set_text(rewardCoinsText, std::to_string(progress::read(engine().store(), progress::coins)));
    set_shown(dailyRewardParent, true);
    engine().store().set_int(progress::open_once.key, 1);
}

// Runs on each enabling of the panel. The day count is tested before gift_waiting_, so an
// unclaimed gift gives way to the next step of the cycle once a whole day has passed.
void DailyRewared::DailyGiftAvail() {
    const int elapsed_days = whole_days();
    if (elapsed_days >= 1) {
        GetYourGift(elapsed_days);
        return;
    }
    if (gift_waiting_) {
        // Shown again the same day with the gift unclaimed: it is still there.
        Rewared(rewaredNo);
        return;
    }
    ShowRemainingTime();
    clear_days();
    show_claimed_up_to_last();
}

void DailyRewared::GetYourGift(int _GiftNo) {
    SaveStore& store = engine().store();
    // Clamped to 0..7 so that a stray stored value cannot push the sums below off the cycle.
    const int day = stored::read_clamped(store, progress::m_day, 0, days);
    // Without a usable time this is the first gift: day 1, whatever the pattern or `_GiftNo`. The
    // test has to come before the time is written at the end.
    if (!stored_time()) {
        Rewared(1);
        store.set_int(progress::m_day.key, 1);
    } else {
        switch (_DailyRewardPAttern) {
            case DailyRewaredPattern::System_3:
                // Past the end, the last day is offered: stored day 5 and 4 days gone give 9, so
                // gift 7 shows and 1 is stored.
                if (day + _GiftNo > days) {
                    Rewared(days);
                    store.set_int(progress::m_day.key, 1);
                } else {
                    const int reached = std::clamp(day + _GiftNo, 1, days);
                    // Day 7 is stored as 0 so that the next single day gives 0 + 1 = 1. From day
                    // 3, one day gives 4, stored as 4.
                    store.set_int(progress::m_day.key, reached == days ? 0 : reached);
                    Rewared(reached);
                }
                break;
            case DailyRewaredPattern::System_2: {
                int reached = day + _GiftNo;
                // Wraps only above 7: 5 + 4 = 9 becomes 2, while 7 itself stays 7.
                if (reached >= days + 1) reached %= days;
                store.set_int(progress::m_day.key, reached);
                break;
            }
            case DailyRewaredPattern::System_1:
                // Moves one day however many have passed; 7 goes to 1.
                store.set_int(progress::m_day.key, day + 1 > days ? 1 : day + 1);
                break;
        }
    }
    // Done for all patterns: the next day is measured from this moment and not from the claim.
    store.set_text(progress::m_time.key,
                   local_time::format(engine().device().clock.now(), progress::date_time_format));
}

// Clears all the panels before marking one, so no more than a single day is clickable. Nothing is
// paid or stored here; that waits for ClaimRewared().
void DailyRewared::Rewared(int _rewaredNo) {
    rewaredNo = std::clamp(_rewaredNo, 1, days);
    clear_days();
    set_day(rewaredNo, true, false);
    stop_countdown();
    gift_waiting_ = true;
    log::info("Rewared No : " + std::to_string(rewaredNo));
}

void DailyRewared::ClaimRewared() {
    if (!gift_waiting_) {
        // Kept as spelled: tests and log readers match this text.
        log::info("ClaimRewared: no gift waiting");
        return;
    }
    log::info("Reward No: " + std::to_string(rewaredNo));
    // Dropped before paying, so a second press finds no gift and pays nothing.
    gift_waiting_ = false;
    engine().store().set_int(_m_pref_LastCollectedGift, rewaredNo);
    ShowRemainingTime();
    set_day(rewaredNo, false, true);
    const int amount = gift(rewaredNo);
    pay(amount);
    // Kept as spelled: tests and log readers match this text.
    log::info("<color=yellow> ========</color>" + std::to_string(amount));
}

void DailyRewared::CoinsAddAnimation_AK(int coinsToBeAdded) {
    if (coinsToBeAdded < 0) {
        log::error("CoinsAddAnimation_AK: refused to take " + std::to_string(-coinsToBeAdded) + " coins");
        return;
    }
    pay(coinsToBeAdded);
}

// The balance is stored before the animation starts, so stopping the count-up loses no coins.
void DailyRewared::pay(int coins) {
    SaveStore& store = engine().store();
    const std::int32_t before = progress::read(store, progress::coins);
    const std::int32_t after = progress::add_coins(store, coins);
    MenuControllers* menu =
        menuController ? menuController.get() : engine().find_component<MenuControllers>();
    if (menu) menu->UpdateCoins();
    // Two count-ups running at once would both write to the same label.
    stop_sequence(count_up_);
    count_up_ = start_sequence(count_up(before, after), "CoinsAddAnimationE");
}

// Runs 20 steps of 0.08 s, about 1.6 s. From 100 to 350 the step is 250 / 20 = 12, so the label
// shows 112, 124 and so on to 328, then 350. A gain below 20 gives step 0, and the label changes
// only at the end.
Sequence DailyRewared::count_up(std::int32_t from, std::int32_t to) {
    // In 64 bits: the steps between two balances near the limit must not overflow.
    const std::int64_t step = (std::int64_t{to} - from) / count_up_steps;
    for (int i = 1; i <= count_up_steps; ++i) {
        // The last step lands on the balance paid, whatever the remainder.
        set_text(txt_rewaredquantity, std::to_string(i == count_up_steps ? to : from + step * i));
        co_await wait_real(count_up_step_seconds);
    }
}

void DailyRewared::Claim2XrewaredSucces() {
    start_sequence(close_popup_later(), "Claim2XrewaredSucces");
}

Sequence DailyRewared::close_popup_later() {
    co_await wait_real(popup_close_seconds);
    CloseRewaredPopup();
}

// After Claim2XrewaredSucces() the pop-up is hidden 0.5 + 0.45 = 0.95 s later in all. The time
// scale is restored at the start of the second wait.
void DailyRewared::CloseRewaredPopup() {
    engine().time().set_time_scale(1);
    start_sequence(hide_popup_later(), "CloseRewaredPopup");
}

Sequence DailyRewared::hide_popup_later() {
    co_await wait_real(popup_hide_seconds);
    set_shown(_rewarededPanel, false);
}

void DailyRewared::ButtonsSetting() {
    for (const Ref<GameObject>& p : _dailyPanels) {
        set_child_shown(p.get(), 2, false);
        set_child_shown(p.get(), 4, false);
    }
    // Has to follow the loop, which hides this marker along with the rest.
    if (!stored_time()) set_child_shown(panel(1), 2, true);
}

// Stops the running countdown first, so that at most one writes the labels.
void DailyRewared::ShowRemainingTime() {
    stop_countdown();
    _showtimeCoroutin = start_sequence(countdown(), "ShowRemainingTime");
}

void DailyRewared::stop_countdown() {
    stop_sequence(_showtimeCoroutin);
    _showtimeCoroutin = 0;
}

// Waits before it writes, so the labels first change a second after the start. Each pass reads the
// clock anew instead of counting ticks, so late wake-ups do not add up.
Sequence DailyRewared::countdown() {
    for (;;) {
        co_await wait_real(1);
        const double elapsed = elapsed_seconds();
        const double remaining = _iDayDurationInSeconds - elapsed;
        // A short test day must not offer day 0: at least one day moves on.
        if (remaining <= 0) GetYourGift(std::max(1, static_cast<int>(std::floor(elapsed / day_seconds))));
        show_remaining(remaining);
    }
}

// Fractions of a second are cut off: 3725.5 s gives "01:02:05". Hours wrap at 24, so exactly
// 86,400 s reads "00:00:00".
void DailyRewared::show_remaining(double seconds) {
    const auto ms = static_cast<long long>(seconds * 1000);
    const std::string text = two_digits(ms / 3'600'000 % 24) + ":" + two_digits(ms / 60'000 % 60) + ":" +
                             two_digits(ms / 1000 % 60);
    set_text(remainingTimetxt, text);
    set_text(remaingTimeTextInPopup, text);
}

}  // namespace skyramp
