#!/usr/bin/env bash
# The number data updated from the settings page in the real window (see the .mjs file).
source "$(dirname "$0")/lib.sh"
command -v WebKitWebDriver >/dev/null || fail "WebKitWebDriver is missing (Debian package webkit2gtk-driver)"
start_xvfb
export TESSALY_SCRATCH="$scratch" TESSALY_TEST_ARTIFACTS="$artifacts"
node "$(dirname "$0")/update_journey_test.mjs"
