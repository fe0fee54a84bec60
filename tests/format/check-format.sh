#!/usr/bin/env bash
# Fails when a C++ source file is not as .clang-format formats it, and shows the lines that differ.
# Debian 12's clang-format (14) is the one the house formats with; another version may disagree.
# Usage: check-format.sh SOURCE_ROOT
set -euo pipefail
cd "${1:?source root}"

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "clang-format is not installed: scripts/setup.sh installs it"
    exit 1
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
