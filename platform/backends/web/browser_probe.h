#pragma once
// What the page's own scripts (the browser tests) may read of a running game: its input and its cars, as
// the game sees them, and how far the game has run (engine frames, physics steps), so that a test can wait on
// the game rather than on the clock. `Module.ccall('skyramp_probe', 'string')` returns one JSON object:
//   {"scene":"1","frame":812,"steps":270,"axes":{"Horizontal":0,"Vertical":1},"acceleration":[0,-1,0],
//    "cars":[{"accelerator":1,"brake":0,"steering":0.5}]}

namespace skyramp {

class Engine;

/// The engine the probe reads; null (the default) makes it answer {}.
void set_browser_probe(Engine* engine);

}  // namespace skyramp
