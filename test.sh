#!/usr/bin/env bash
# Builds the project with the sanitizers and runs every test.
# On a fresh machine it first installs the Debian packages it needs (scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

cmake --preset debug
cmake --build --preset debug
ctest --preset debug "$@"
