#pragma once
// The daily reward panel: one coin gift per day on a cycle of seven, by the device's wall clock. A gift
// becomes claimable when the panel is shown at least one whole day (of elapsed real time) after the last
// one did; while none waits, a countdown runs to the next. A claim pays the gift at once and records the
// day in the same step; the count-up only animates the label. All delays are real time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/device/device.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class MenuControllers;

/// How the cycle advances; only System_3 makes gifts after the first claimable.
enum class DailyRewaredPattern { System_1 = 0, System_2 = 1, System_3 = 2 };

template <>
struct FieldCodec<DailyRewaredPattern> {
    /// "System_1", "System_2", "System_3" or their numbers 0 to 2.
    static ReadError read(const nlohmann::json& j, DailyRewaredPattern& v, ReadContext& ctx);
    static nlohmann::json write(DailyRewaredPattern v, WriteContext&);
};

// Kept as spelled: scene data names this type, its fields and its operations so.
class DailyRewared : public Component {
public:
    static constexpr int days = 7;
    static constexpr int count_up_steps = 20;
    static constexpr double count_up_step_seconds = 0.08;

    // Scene data.
    /// The seven day panels, day 1 first. Each carries a button; child 0 is its claimed mark, child 1 a
    /// highlight shown while the day can be claimed, children 2 and 4 markers of ButtonsSetting.
    std::vector<Ref<GameObject>> _dailyPanels;
    std::vector<int> Coins;  ///< each day's gift, day 1 first
    Ref<Text> rewardCoinsText;
    Ref<GameObject> dailyRewardParent;
    std::string _m_pref_LastCollectedGift{"LastCollectedGift"};
    Ref<Text> remainingTimetxt;
    Ref<Text> remaingTimeTextInPopup;
    int _iDayDurationInSeconds = 86400;
    Ref<Text> txt_rewaredquantity;  ///< the coin count-up
    Ref<MenuControllers> menuController;
    Ref<GameObject> _rewarededPanel;
    int rewaredNo = 1;  ///< day (1 to 7) of the gift claimable or last made claimable
    DailyRewaredPattern _DailyRewardPAttern = DailyRewaredPattern::System_3;

    static void describe(Describer<DailyRewared>& d);
    void on_enable() override { DailyGiftAvail(); }

    /// Opens the panel on the first run: shows the balance and the panel, stores "OpenOnce" = 1.
    void DailyReward();
    /// Makes a gift claimable when a whole day has passed since the last, else starts the countdown.
    void DailyGiftAvail();
    /// Claims the waiting gift: pays it, records the day, starts the countdown. Without a gift, nothing.
    void ClaimRewared();
    /// Pays `coinsToBeAdded` at once and animates the label.
    void CoinsAddAnimation_AK(int coinsToBeAdded);
    /// Closes the reward pop-up 0.5 s later.
    void Claim2XrewaredSucces();
    /// Time scale 1 now; hides the reward pop-up 0.45 s later.
    void CloseRewaredPopup();
    /// Shows day 1's first-gift marker only before the first gift.
    void ButtonsSetting();
    /// Advances the cycle by `_GiftNo` whole days and makes that gift claimable (System_3).
    void GetYourGift(int _GiftNo);
    /// Day `_rewaredNo` (clamped to 1..7) becomes the one claimable day; the countdown stops.
    void Rewared(int _rewaredNo);
    /// Restarts the countdown.
    void ShowRemainingTime();

    /// Seconds of real time since the last gift became claimable (never negative), as last computed.
    [[nodiscard]] double travel_time() const { return travelTime; }
    [[nodiscard]] bool gift_waiting() const { return gift_waiting_; }

private:
    [[nodiscard]] std::optional<WallTime> stored_time();
    [[nodiscard]] double elapsed_seconds();
    [[nodiscard]] int whole_days();
    [[nodiscard]] int gift(int day) const;
    [[nodiscard]] GameObject* panel(int day) const;
    void set_day(int day, bool clickable, bool claimed);
    void clear_days();
    void show_claimed_up_to_last();
    void stop_countdown();
    void pay(int coins);
    Sequence countdown();
    Sequence count_up(std::int32_t from, std::int32_t to);
    Sequence close_popup_later();
    Sequence hide_popup_later();
    void show_remaining(double seconds);

    SequenceId _showtimeCoroutin = 0;
    SequenceId count_up_ = 0;
    double travelTime = 0;
    bool gift_waiting_ = false;
    std::string unreadable_time_;  ///< the last unreadable "M_time", logged once
};

}  // namespace skyramp
