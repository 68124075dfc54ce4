#!/bin/sh
# tutor-web's systemd unit as systemd itself reads it: `systemd-analyze verify` finds nothing
# wrong (with the unit's program the one of this build), and its sandbox leaves little
# exposed. Debian's systemd package gives systemd-analyze; no systemd need be running.
#   unit_test.sh UNIT BIN_DIR
set -eu
unit=$1
bin=$2
command -v systemd-analyze >/dev/null ||
    { echo "systemd-analyze is missing: ./build.sh test installs Debian's systemd package"; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
sed "s|/opt/number-systems/|$bin/|g" "$unit" > "$folder/tutor-web.service"
for setting in DynamicUser=yes ProtectSystem=strict NoNewPrivileges=yes Restart=on-failure \
    'ExecReload=/bin/kill -HUP $MAINPID'; do
    grep -qxF "$setting" "$folder/tutor-web.service" || { echo "the unit lacks $setting"; exit 1; }
done
systemd-analyze verify "$folder/tutor-web.service"
# Exposure 0 (nothing) to 10 (everything), in tenths here: an unsandboxed service is 9.6.
systemd-analyze security --offline=true --threshold=20 "$folder/tutor-web.service" > "$folder/security.txt" ||
    { cat "$folder/security.txt"; exit 1; }
tail -n 1 "$folder/security.txt"
