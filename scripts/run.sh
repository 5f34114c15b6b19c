#!/usr/bin/env bash
# Starts the reader when it has been built; otherwise checks the book with orvendal-tool.
set -euo pipefail
if [ -x build/dev/platform/app/orvendal ]; then
    exec build/dev/platform/app/orvendal "$@"
fi
exec build/dev/tools/orvendal-tool verify
