#!/usr/bin/env bash
# Fails, naming each file and line, where code reaches past its layer:
# Qt below ui/ (text, base, locale, layout, x11), Qt headers in the
# program-facing ui/*.h, and Qt or the ui/qt/ internals in the program's code.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
report() {
    local what=$1
    shift
    if grep -nE "$@"; then
        echo "^ $what" >&2
        status=1
    fi
}
report "Qt below ui/" -r '#include <Q' platform/text platform/base platform/locale \
    platform/layout platform/x11
report "Qt headers in a program-facing ui/ header" '#include <Q' platform/ui/*.h
report "program code including Qt or the platform's Qt internals" -r \
    -e '#include <Q' -e '#include "ui/qt/' app conversion enlarged main_window tray_icon
exit $status
