#!/usr/bin/env bash
# The screens of Debian 12 and Debian 13 side by side: the language screen, the confirmation,
# the verification, the completion and error 0x0E21, in English, Russian, Japanese, Korean and
# Simplified Chinese, each pair in one PNG (Debian 12 on the left), with the largest glyph shift
# between the two renders. Fails when a glyph moved further than the tolerance, or a render is
# missing.
#
#   compare-screens.sh DEBIAN12_RENDERS DEBIAN13_RENDERS OUT_DIR
set -euo pipefail

debian12=$1
debian13=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

# JUCE 8 places glyphs by HarfBuzz's shaping, JUCE 7 by the advances and the kern table: Noto Sans
# CJK kerns Latin pairs ("Ve") only in its GPOS table, which JUCE 7 does not read, so the Latin
# after a kerned pair in a Chinese, Japanese or Korean line stands up to 5 px further left; and
# JUCE 8 draws the tab before an error identifier as a space, where JUCE 7 gave it the width of
# the face's missing-glyph box (3 px more in DejaVu Sans). Every other glyph moves by a pixel at
# most: the rows and columns the two releases round an outline to.
tolerance_px=5

mkdir -p "$out"
failed=0
largest=0
for lang in en ru ja ko zh-Hans; do
    for status in 0 1 6 8 e21; do
        name=$lang-$status.png
        if [ ! -f "$debian12/$name" ] || [ ! -f "$debian13/$name" ]; then
            echo "screens: $name: a render is missing"
            failed=1
            continue
        fi
        convert "$debian12/$name" "$debian13/$name" -background '#ff00ff' -splice 4x0 +append "$out/$name"
        shift_line=$("$here/glyph-shift.py" "$debian12/$name" "$debian13/$name")
        echo "screens: $name: $shift_line"
        shift_px=$(sed -n 's/^largest glyph shift \([0-9.]*\) px.*/\1/p' <<< "$shift_line")
        if [ -z "$shift_px" ] || awk -v s="$shift_px" -v t="$tolerance_px" 'BEGIN { exit !(s > t) }'; then
            failed=1
        fi
        largest=$(awk -v s="${shift_px:-0}" -v l="$largest" 'BEGIN { print (s > l ? s : l) }')
    done
done

echo "screens: side by side (Debian 12 left, Debian 13 right) in $out; the largest glyph shift is $largest px (tolerance $tolerance_px px)"
exit $failed
