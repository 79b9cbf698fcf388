#!/bin/sh
# Runs a command on a private session bus with an unlocked gnome-keyring in an
# empty home, so a developer's own keyring is never touched.
set -e
command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/run"
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TL_KEYRING=1 dbus-run-session -- sh -c \
  'printf %s test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' sh "$@"
