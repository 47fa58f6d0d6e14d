#!/usr/bin/env bash
# The main job: builds the programs, copies the bundled sample QWK packet
# into a scratch directory and converts it there, on screen: the front end
# is started with /c3, so it goes straight to Qwk2Kyr on MESSAGES.DAT.
exec bash "$(dirname "$0")/run-dov.sh" /c3 "$@"
