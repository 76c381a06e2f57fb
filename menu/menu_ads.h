#pragma once
// The ad requests of the menus, through the ad facade: the smart banner at the top and the medium rectangle
// at the top right are the only banners the menus ask for. Without a facade each request is skipped with
// an error line.

namespace skyramp::menu_ads {

void hide_banner();
void hide_big_banner();
void hide_all_banners();
/// A smart banner at the top.
void show_top_banner();
/// A medium rectangle (300x250) at the top right.
void show_big_banner();
void show_interstitial();
/// Takes down the banner on screen, or about to show, for a dialog no banner may cover...
void take_down_banner();
/// ...and puts it back once the dialog has gone.
void bring_back_banner();

}  // namespace skyramp::menu_ads
