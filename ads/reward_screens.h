#pragma once
// What the ad flows change on screens of other game folders, as interfaces those screens implement. The
// ads find them by type among the shown components, so they need neither the screens' headers nor their
// libraries, and a renamed field is a compile error rather than a silent miss.

#include <vector>

namespace skyramp {

class GameObject;
class Text;

/// The level's end screens: a rewarded video swaps the claim panel for the collect panel and writes the
/// reward into the coin labels.
class LevelRewardScreens {
public:
    virtual ~LevelRewardScreens() = default;
    [[nodiscard]] virtual GameObject* claim_panel() const = 0;
    [[nodiscard]] virtual GameObject* collect_panel() const = 0;
    [[nodiscard]] virtual Text* reward_amount() const = 0;
    [[nodiscard]] virtual Text* claimed_coins() const = 0;
    [[nodiscard]] virtual Text* claimed_coins_5x() const = 0;
};

/// The coin-balance labels of the menu, which a paid reward updates at once.
class CoinBalanceLabels {
public:
    virtual ~CoinBalanceLabels() = default;
    [[nodiscard]] virtual std::vector<Text*> coin_labels() const = 0;
};

}  // namespace skyramp
