#!/usr/bin/env bash
# The .deb as a user gets it: unpacked into a scratch root (dpkg -x), the program started
# through its link in usr/bin from a folder without data/, its window drawn, and a run in
# it that finds the installed reference table beside the program.
#   install_test.sh PACKAGE.deb BUILD_DIR     BUILD_DIR gives the X probe of the desktop tests
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
export TESSALY_BIN=$deb TESSALY_PROBE=$build/main/tessaly-x-probe
export TESSALY_ARTIFACTS=${TESSALY_ARTIFACTS:-$build/package/test-artifacts}
source "$here/../../tests/desktop/lib.sh"
[ -x "$TESSALY_PROBE" ] || fail "$TESSALY_PROBE is missing: build the target tessaly-x-probe"

root=$scratch/root
dpkg -x "$deb" "$root"
link=$root/usr/bin/tessaly
[ -L "$link" ] || fail "usr/bin/tessaly is not a link"
case $(readlink "$link") in /*) fail "usr/bin/tessaly points at an absolute path: $(readlink "$link")" ;; esac
[ "$(realpath "$link")" = "$root/usr/lib/tessaly/tessaly" ] || fail "usr/bin/tessaly leads to $(realpath "$link")"
table=$root/usr/lib/tessaly/data/api-interface-database-sample.csv
[ -s "$table" ] || fail "no reference table in usr/lib/tessaly/data"
TESSALY_BIN=$link
# The command-line program, in packages that carry it: its link, and the package's version.
if [ -e "$root/usr/lib/tessaly/tessaly-cli" ]; then
  [ "$(realpath "$root/usr/bin/tessaly-cli")" = "$root/usr/lib/tessaly/tessaly-cli" ] ||
    fail "usr/bin/tessaly-cli does not lead to usr/lib/tessaly/tessaly-cli"
  version=$(dpkg-deb -f "$deb" Version)
  cli_version=$("$root/usr/bin/tessaly-cli" --version) || fail "tessaly-cli --version failed"
  upstream=${version%-*}
  grep -qE -- "(^|[^0-9.])${upstream//./\\.}([^0-9.]|$)" <<<"$cli_version" ||
    fail "tessaly-cli --version says \"$cli_version\", the package is $version"
  echo "tessaly-cli --version: $cli_version"
fi

# Started as a user would, from a folder that has no data/ of its own.
start_xvfb
start_program
[ ! -e "$PWD/data" ] || fail "the start folder $PWD has a data/ folder"
shown=$(wait_drawn "$x" "$y" "$w" "$h" "$artifacts/first-page.png") ||
  fail "the installed program's first page never drew ($shown); see $artifacts/first-page.png"
"$TESSALY_PROBE" close "$window"
for ((i = 0; i < 100; i++)); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "closing the window did not end the installed program"
echo "window: $shown"

# A number of the installed table's first block, run in the program's own page.
mkdir "$scratch/elsewhere"
export TESSALY_SCRATCH=$scratch TESSALY_TEST_ARTIFACTS=$artifacts TESSALY_TABLE=$table
node "$here/install_test.mjs"
