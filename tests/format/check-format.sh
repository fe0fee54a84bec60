#!/usr/bin/env bash
# Fails when a C++ source file is not as .clang-format formats it, and shows the lines that differ.
# Debian 12's clang-format (14) is the one the house formats with; another version lays the same
# source out otherwise (Debian 13's, 19, does), so where there is no clang-format 14 the check is
# skipped (exit 77) and left to Debian 12.
# Usage: check-format.sh SOURCE_ROOT
set -euo pipefail
cd "${1:?source root}"

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = bookworm ]; then
        echo "clang-format is not installed: scripts/setup.sh installs it"
        exit 1
    fi
    echo "no clang-format 14 here: the house's format is checked on Debian 12"
    exit 77
fi
if ! "$formatter" --version | grep -q 'version 14\.'; then
    echo "$("$formatter" --version) is not the house's formatter (clang-format 14): the format is checked on Debian 12"
    exit 77
fi

failed=0
checked=0

while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    if ! differences=$("$formatter" --style=file "$file" | diff -u --label "$file" --label "$file, formatted" "$file" -); then
        echo "$differences"
        failed=1
    fi
done < <(find accessibility app hid platform resources text tests tools ui -name '*.cpp' -print0 -o -name '*.h' -print0)

if [ $failed -eq 0 ]; then
    echo "all $checked source files are as .clang-format has them"
else
    echo "to format a file: $formatter -i --style=file FILE"
fi

exit $failed
