#!/bin/sh
# Runs a configure probe built by emscripten: node's built-in fetch confuses the 3.1 loader.
exec node --no-experimental-fetch "$@"
