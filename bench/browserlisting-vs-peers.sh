#!/usr/bin/env bash
# Lists the root of a bucket of COUNT objects on moto with the browser model (pages requested one
# ahead while the GUI thread publishes the last), aws CLI v2 (s3api list-objects-v2, pages of
# 1000) and rclone (lsf, the same delimited listing), in one run on the same moto, and prints each
# one's median wall time of three and the ratios.
#   bench/browserlisting-vs-peers.sh BUILD_DIR [COUNT]   (100000 objects)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/browserlisting-vs-peers.sh BUILD_DIR [COUNT]}
export BENCH=$build/bench/bench_browsermodel COUNT=${2:-100000}
exec "$root/tests/support/with-services.sh" bash -c '
set -euo pipefail
aws=/usr/bin/aws # Debian'"'"'s v2; an older v1 may come first on PATH
endpoint=$CAIRNBOX_TEST_MOTO_URL
export AWS_ACCESS_KEY_ID=bench AWS_SECRET_ACCESS_KEY=bench AWS_DEFAULT_REGION=us-east-1
export AWS_EC2_METADATA_DISABLED=true
export RCLONE_CONFIG_MOTO_TYPE=s3 RCLONE_CONFIG_MOTO_PROVIDER=Other
export RCLONE_CONFIG_MOTO_ENDPOINT=$endpoint RCLONE_CONFIG_MOTO_REGION=us-east-1
export RCLONE_CONFIG_MOTO_ACCESS_KEY_ID=bench RCLONE_CONFIG_MOTO_SECRET_ACCESS_KEY=bench
export RCLONE_CONFIG=/dev/null
bucket=listing-$RANDOM
"$BENCH" seed "$bucket" "$COUNT"

median_ms() {
    local times=()
    for _ in 1 2 3; do
        local start=$(date +%s%N)
        "$@" >/dev/null
        times+=($((($(date +%s%N) - start) / 1000000)))
    done
    printf "%s\n" "${times[@]}" | sort -n | sed -n 2p
}
ours=$("$BENCH" list "$bucket" 3 | tee /dev/stderr | sed -n "s/^median: \([0-9]*\).*/\1/p")
theirs=$(median_ms "$aws" --endpoint-url "$endpoint" s3api list-objects-v2 --bucket "$bucket" --delimiter / --query "length(Contents)")
rclone=$(median_ms env -u AWS_CA_BUNDLE rclone lsf "moto:$bucket")
echo "browser model: $ours ms per listing of $COUNT objects (median of 3)"
echo "aws CLI v2:    $theirs ms"
echo "rclone:        $rclone ms"
python3 -c "print(f\"ratio model / aws: {$ours / $theirs:.2f}, model / rclone: {$ours / $rclone:.2f} (goal at most 1)\")"
'
