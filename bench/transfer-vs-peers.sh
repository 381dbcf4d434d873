#!/usr/bin/env bash
# Uploads and downloads a 1 GiB file to a local moto server with Cairnbox's client
# (bench_transfer), aws CLI v2 and rclone, each as it is configured out of the box, in one run.
# Prints the wall time, throughput and peak resident memory of each and Cairnbox's time ratios.
#   bench/transfer-vs-peers.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail
. "$(dirname "$0")/../tests/support/moto-python.sh"
build=${1:?usage: bench/transfer-vs-peers.sh BUILD_DIR [SIZE_MIB]}
size_mib=${2:-1024}
aws=/usr/bin/aws # Debian's v2; an older v1 may come first on PATH
gnu_time=/usr/bin/time
[[ -x $gnu_time ]] || { echo "GNU time is missing: scripts/install-deps.sh --test" >&2; exit 1; }

scratch=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m moto.server -H 127.0.0.1 -p "$port" >"$scratch/moto.log" 2>&1 &
moto=$!
trap 'kill $moto; rm -rf "$scratch"' EXIT
until curl -s -o /dev/null "http://127.0.0.1:$port/moto-api/"; do sleep 0.1; done
endpoint=http://127.0.0.1:$port

export AWS_ACCESS_KEY_ID=bench AWS_SECRET_ACCESS_KEY=bench AWS_DEFAULT_REGION=us-east-1
export AWS_EC2_METADATA_DISABLED=true
# rclone's remote "moto", configured in the environment so no config file is read or written.
export RCLONE_CONFIG_MOTO_TYPE=s3 RCLONE_CONFIG_MOTO_PROVIDER=Other
export RCLONE_CONFIG_MOTO_ENDPOINT=$endpoint RCLONE_CONFIG_MOTO_REGION=us-east-1
export RCLONE_CONFIG_MOTO_ACCESS_KEY_ID=bench RCLONE_CONFIG_MOTO_SECRET_ACCESS_KEY=bench
export RCLONE_CONFIG=/dev/null

"$aws" --endpoint-url "$endpoint" s3api create-bucket --bucket bench >/dev/null
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$scratch/source.bin"

# measure NAME COMMAND...: runs it under GNU time, keeps "seconds peak-KiB" in $scratch/NAME.
measure() {
    local name=$1
    shift
    "$gnu_time" -v -o "$scratch/$name.time" "$@" >/dev/null
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0
                                           for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                /Maximum resident set size/ { kb = $2 }
                END { print s, kb }' "$scratch/$name.time" >"$scratch/$name"
    if [[ $name == *-down ]]; then
        cmp -s "$scratch/source.bin" "$scratch/$name.bin" || { echo "$name: bytes differ" >&2; exit 1; }
    fi
}

measure cairnbox-up "$build/bench/bench_transfer" "$endpoint" bench cairnbox.bin upload "$scratch/source.bin"
measure cairnbox-down "$build/bench/bench_transfer" "$endpoint" bench cairnbox.bin download "$scratch/cairnbox-down.bin"
measure aws-up "$aws" --endpoint-url "$endpoint" s3 cp --quiet "$scratch/source.bin" s3://bench/aws.bin
measure aws-down "$aws" --endpoint-url "$endpoint" s3 cp --quiet s3://bench/aws.bin "$scratch/aws-down.bin"
measure rclone-up env -u AWS_CA_BUNDLE rclone copyto "$scratch/source.bin" moto:bench/rclone.bin
measure rclone-down env -u AWS_CA_BUNDLE rclone copyto moto:bench/rclone.bin "$scratch/rclone-down.bin"

echo "$size_mib MiB against moto on loopback"
printf '%-10s %-9s %9s %10s %13s\n' tool direction seconds MiB/s "peak RSS MiB"
for tool in cairnbox aws rclone; do
    for direction in up down; do
        read -r seconds kb <"$scratch/$tool-$direction"
        awk -v t="$tool" -v d="$direction" -v s="$seconds" -v kb="$kb" -v mib="$size_mib" \
            'BEGIN { printf "%-10s %-9s %9.2f %10.1f %13.1f\n", t, d, s, mib / s, kb / 1024 }'
    done
done
for direction in up down; do
    read -r ours _ <"$scratch/cairnbox-$direction"
    read -r theirs_aws _ <"$scratch/aws-$direction"
    read -r theirs_rclone _ <"$scratch/rclone-$direction"
    awk -v d="$direction" -v o="$ours" -v a="$theirs_aws" -v r="$theirs_rclone" \
        'BEGIN { printf "%-4s wall-time ratio Cairnbox / aws: %.2f, Cairnbox / rclone: %.2f\n", d, o / a, o / r }'
done
