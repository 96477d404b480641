#!/usr/bin/env bash
# The installer under Wine, in a Wine prefix of its own: a silent install puts aquarium.scr and its program
# folder (with the build's catalogs, byte for byte) under Program Files and writes the saver's Path, its
# settings version, the current screen saver and the uninstall entry; a silent uninstall removes the files,
# the folder and every one of those keys.
#
#   InstallerTest.sh <aquarium-setup.exe> <prefix folder> <the build's catalog folder>
set -euo pipefail
setup=$1
catalogs=$3
export WINEPREFIX=$2
export WINEDEBUG=-all
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wine wineboot -i >/dev/null 2>&1
wineserver -w

passes=0
failures=0
check() { # description, command...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
value() { # key, name: the value's data as reg query prints it, empty when missing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
missing() { ! wine reg query "$1" >/dev/null 2>&1; } # key
folder="$WINEPREFIX/drive_c/Program Files/Aquarium"
settings='HKCU\Software\Orv\Screensavers\Fish'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Aquarium'

wine "$setup" /S
wineserver -w
check "aquarium.scr is installed" test -f "$folder/aquarium.scr"
check "the content is installed" test -d "$folder/data" -a -f "$folder/config.cfg" -a -f "$folder/def.cfg"
languages=0
for built in "$catalogs"/*/LC_MESSAGES/aquarium.mo; do
  language=${built#"$catalogs"/}
  language=${language%%/*}
  check "the $language catalog is installed as built" cmp -s "$built" "$folder/locale/$language/LC_MESSAGES/aquarium.mo"
  languages=$((languages + 1))
done
check "the build has catalogs to install" test "$languages" -gt 0
check "the uninstaller is installed" test -f "$folder/uninstall.exe"
check "Path names the program folder" test "$(value "$settings" Path)" = 'C:\Program Files\Aquarium'
check "the settings are of version 1" test "$(value "$settings" Wersja)" = 0x1
check "it is the current screen saver" \
  test "$(value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" = 'C:\Program Files\Aquarium\aquarium.scr'
check "the uninstall entry is there" test -n "$(value "$uninstall" UninstallString)"

wine "$folder/uninstall.exe" /S
wineserver -w
check "the program folder is gone" test ! -e "$folder"
check "the settings key is gone" missing "$settings"
check "the current screen saver is unset" test -z "$(value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)"
check "the uninstall entry is gone" missing "$uninstall"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
