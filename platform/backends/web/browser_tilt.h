#pragma once
// The phone's tilt from the browser's device motion events (device orientation where a browser gives no
// gravity with its motion) into the device acceleration the controls read, turned to the screen as it is
// held. Browsers that ask for permission do so on the page's first tap; without the events the acceleration
// stays at rest and the on-screen controls steer.

namespace skyramp {

class Input;

/// Follows the device's tilt into `input` from now on; `input` must outlive the page.
void follow_device_tilt(Input& input);

}  // namespace skyramp
