#!/bin/bash
# A table stored through the profile store by one process and read back by others.
#   profilestore.sh ORDWEN_SCRIPT
set -u
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store=$work/profile.db
run() { # user, defs, script
    printf '%s\nload("%s/%s");\n' "$2" "$here" "$3" > "$work/stage.js"
    "$tool" --store "$store" --user "$1" "$work/stage.js" || { echo "profilestore: $3 as user $1 failed" >&2; exit 1; }
}
run 5 "" profilestore_write.js
run 5 "var EXPECT_ROWS = true;" profilestore_read.js
run 6 "var EXPECT_ROWS = false;" profilestore_read.js
[ "$(stat -c %a "$store")" = 600 ] || { echo "profilestore: the store file is not private" >&2; exit 1; }
