#!/bin/sh
# The plug-in must export SessionInterface and no other symbol.
set -eu
symbols="$(nm -D --defined-only "$1" | awk '{print $NF}')"
if [ "$symbols" != "SessionInterface" ]; then
    echo "exported symbols:"; echo "$symbols"
    exit 1
fi
