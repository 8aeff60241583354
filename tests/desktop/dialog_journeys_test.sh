#!/usr/bin/env bash
# The dialog journeys through WebKitWebDriver, each followed by quiet (see the .mjs file).
source "$(dirname "$0")/lib.sh"
command -v WebKitWebDriver >/dev/null || fail "WebKitWebDriver is missing (Debian package webkit2gtk-driver)"
start_xvfb
export TESSALY_SCRATCH="$scratch" TESSALY_TEST_ARTIFACTS="$artifacts"
node "$(dirname "$0")/dialog_journeys_test.mjs"
