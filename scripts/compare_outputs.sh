#!/usr/bin/env bash
# The writers' byte compare, second half: every file of FOLDER1 (made by writer_outputs.sh) must
# agree with its namesake in FOLDER2 but for the lines that hold a date, a title or a file name
# (and a binary STL's 80-byte header). Usage: compare_outputs.sh FOLDER1 FOLDER2
set -uo pipefail
a=$1 b=$2 bad=0
varying='^%%CreationDate\|^%%Title\|^# .*[0-9][0-9]:[0-9][0-9]\|mtllib\|^solid\|created\|Date\|meta date'
for f in $(cd "$a" && ls); do
    cmp -s "$a/$f" "$b/$f" && continue
    case $f in
        stl_*) d=$(cmp <(tail -c +81 "$a/$f") <(tail -c +81 "$b/$f") 2>&1) ;;
        *) d=$(diff <(grep -av "$varying" "$a/$f") <(grep -av "$varying" "$b/$f") | head -5) ;;
    esac
    if [[ -n "$d" ]]; then
        echo "DIFF $f: $d" | head -3
        bad=1
    fi
done
[[ $bad == 0 ]] && echo "all $(ls "$a" | wc -l) files agree"
exit $bad
