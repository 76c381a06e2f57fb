#pragma once
// The ad facade calls of the level screens, each skipped when no facade exists (a scene run on its own).

namespace skyramp::level_ads {

/// Both banner kinds down.
void hide_all_banners();
/// The banner down (the facade's state becomes Nothing).
void hide_banner();
/// The large banner down.
void hide_big_banner();
/// A smart banner at the top, 0.01 s of real time from now.
void show_top_banner();
/// A medium rectangle (300x250) at the top right, 0.01 s of real time from now.
void show_big_banner();
/// An interstitial, house or network as the facade decides.
void show_interstitial();

}  // namespace skyramp::level_ads
