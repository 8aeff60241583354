#!/usr/bin/env bash
# The program driven through WebKitWebDriver: a run and an export against the real backend.
source "$(dirname "$0")/lib.sh"
command -v WebKitWebDriver >/dev/null || fail "WebKitWebDriver is missing (Debian package webkit2gtk-driver)"
start_xvfb
export TESSALY_SCRATCH="$scratch" TESSALY_TEST_ARTIFACTS="$artifacts"
node "$(dirname "$0")/webdriver_test.mjs"
