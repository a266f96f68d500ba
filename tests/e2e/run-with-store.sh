#!/usr/bin/env bash
# Runs ordwen-script with a profile store in a fresh temporary folder, removed afterwards.
# usage: run-with-store.sh ORDWEN-SCRIPT [options...] SCRIPT.js
set -u
host=$1; shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$host" --store "$dir/profile.db" "$@"
