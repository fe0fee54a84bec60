#!/usr/bin/env bash
# Fails when a source file includes a project header from a layer it must not use. The layers,
# from the top: tools → app → ui → text, hid, accessibility → platform; platform knows nothing
# above it, and nothing but the tests includes from tests/. Usage: check-layering.sh SOURCE_ROOT
set -euo pipefail
cd "${1:?source root}"

# Each folder, and the folders whose headers its files may include besides its own.
declare -A may_use=(
    [platform]=""
    [accessibility]="platform"
    [text]="platform"
    [hid]="platform"
    [ui]="text"
    [app]="ui hid text accessibility platform"
    [tools]="app ui hid text accessibility platform"
)

failed=0

for layer in "${!may_use[@]}"; do
    allowed=" $layer ${may_use[$layer]} "

    while IFS=: read -r file line text; do
        used=$(sed -E 's/.*#include +"([^/"]+)\/.*/\1/' <<< "$text")

        if [[ "$allowed" != *" $used "* ]]; then
            echo "$file:$line: $layer/ may not include $used/: $text"
            failed=1
        fi
    done < <(grep -rnE --include="*.cpp" --include="*.h" "#include +\"[^\"/]+/" "$layer" || true)
done

if [ $failed -eq 0 ]; then
    echo "every include keeps to the layers: ${!may_use[*]}"
fi

exit $failed
