#!/usr/bin/env bash
# The paths that the README's table and the manual page give the user are those the package
# installs: above all the program's folder, where the user is told to put the update file and
# the only place the program looks. Reads the documents from the source tree and checks each
# named file or folder in the unpacked package.
set -euo pipefail

root=$1
readme=$2
manual=$3

failed=0
check()
{
    local what=$1 path=$2
    if [ -e "$root$path" ]; then
        echo "ok: $path ($what)"
    else
        echo "missing from the package: $path, named by $what"
        failed=1
    fi
}

# The table's first column; a set in braces names several folders.
while read -r path; do
    for p in $(eval echo "$path"); do check README "$p"; done
done < <(sed -n 's/^| `\(\/usr\/[^`]*\)` |.*/\1/p' "$readme")

# The manual page's file names: ".I /path" or ".IR /path rest"; the update file's name has a
# variable part, so that its folder is what can be checked.
while read -r macro path rest; do
    case $rest in NNN*) path=$(dirname "$path") ;; esac
    check "the manual page" "${path%[.,]}"
done < <(grep -E '^\.IR? /usr/' "$manual")

# The folder named for the update file is the folder of the program's real file, which the
# command on the PATH leads to.
update_folder=$(sed -n 's/^\.IR \(\/usr\/[^ ]*\)\/kpxtlk4__v NNN .bin$/\1/p' "$manual")
program=$(readlink -f "$root/usr/bin/kpx-tlk4-updater")
if [ "$(dirname "$program")" = "$root$update_folder" ]; then
    echo "ok: the command leads to the update file's folder $update_folder"
else
    echo "the command leads to ${program#"$root"}, the manual page puts the update file in $update_folder"
    failed=1
fi

exit $failed
