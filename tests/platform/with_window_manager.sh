#!/bin/sh
# Runs a test on a private X display whose windows openbox manages.
exec xvfb-run -a sh -c 'openbox >/dev/null 2>&1 & manager=$!; "$@"; code=$?; kill $manager; exit $code' sh "$@"
