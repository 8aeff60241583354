#!/usr/bin/env bash
# The program's look in the real web view: every page in every theme as pictures, the
# dark theme's drop-downs read back from the screen, and the export page after an export
# of thousands of files timed.
source "$(dirname "$0")/lib.sh"
command -v WebKitWebDriver >/dev/null || fail "WebKitWebDriver is missing (Debian package webkit2gtk-driver)"
start_xvfb
export TESSALY_SCRATCH="$scratch" TESSALY_TEST_ARTIFACTS="$artifacts"
node "$(dirname "$0")/look_test.mjs"
