#!/usr/bin/env bash
# Uploads a folder of many small files to moto and downloads it again with the browser model
# (bench_browsermodel, through the transfer queue), curl (one process, as many transfers at once
# as the queue's limit), aws CLI v2 (s3 cp --recursive) and rclone (copy), in one run on the same
# moto, and prints each one's wall time; for Cairnbox and curl also the client's CPU time and
# the ratios. The upload call of the browser model (folder walk and queueing, on the GUI thread)
# is also timed for WALK_FILES files.
#   bench/folder-vs-peers.sh BUILD_DIR [FILES [WALK_FILES]]   (10000 and 10000 files of 1 KiB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/folder-vs-peers.sh BUILD_DIR [FILES]}
files=${2:-10000}
walk_files=${3:-10000}
export BENCH=$build/bench/bench_browsermodel FILES=$files WALK_FILES=$walk_files
exec "$root/tests/support/with-services.sh" bash -c '
set -euo pipefail
aws=/usr/bin/aws # Debian'"'"'s v2; an older v1 may come first on PATH
endpoint=$CAIRNBOX_TEST_MOTO_URL
scratch=$(mktemp -d)
trap "rm -rf $scratch" EXIT
export AWS_ACCESS_KEY_ID=bench AWS_SECRET_ACCESS_KEY=bench AWS_DEFAULT_REGION=us-east-1
export AWS_EC2_METADATA_DISABLED=true
export RCLONE_CONFIG_MOTO_TYPE=s3 RCLONE_CONFIG_MOTO_PROVIDER=Other
export RCLONE_CONFIG_MOTO_ENDPOINT=$endpoint RCLONE_CONFIG_MOTO_REGION=us-east-1
export RCLONE_CONFIG_MOTO_ACCESS_KEY_ID=bench RCLONE_CONFIG_MOTO_SECRET_ACCESS_KEY=bench
export RCLONE_CONFIG=/dev/null

make_files() {
python3 - "$1" "$2" <<PY
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "dir-%03d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file-%05d.txt" % i), "wb") as f:
        f.write(os.urandom(1024))
PY
}
make_files "$scratch/files" "$FILES"
make_files "$scratch/walk" "$WALK_FILES"
suffix=$RANDOM
for tool in aws rclone; do
    "$aws" --endpoint-url "$endpoint" s3api create-bucket --bucket "folder-$tool-$suffix" >/dev/null
done
"$aws" --endpoint-url "$endpoint" s3api create-bucket --bucket "folder-curl-$suffix" >/dev/null

seconds() { local start=$(date +%s.%N); "$@" >/dev/null; echo "$(date +%s.%N) - $start" | bc; }

# The transfer queue'"'"'s limit: curl runs as many transfers at once.
limit=4
# curl_config up|down FOLDER BUCKET: one url and file pair per file of the local folder FOLDER.
curl_config() {
    (cd "$2" && find . -type f | sort) | while read -r file; do
        file=${file#./}
        echo "url = \"$endpoint/$3/files/$file\""
        if [[ $1 == up ]]; then
            echo "upload-file = \"$2/$file\""
        else
            echo "output = \"$4/$file\""
        fi
    done
}
# curl_timed DIRECTION CONFIG: wall and CPU seconds of one curl process running the whole config.
curl_timed() {
    /usr/bin/time -f "%e %U %S" -o "$scratch/curl-$1.time" curl --silent --no-progress-meter --show-error --fail \
        --parallel --parallel-max "$limit" --create-dirs --aws-sigv4 "aws:amz:us-east-1:s3" \
        --user bench:bench --config "$2"
    read -r wall user sys <"$scratch/curl-$1.time"
    echo "curl ($limit at once) $1: $wall s wall, $(echo "($user + $sys) * 1000" | bc) ms CPU"
    echo "$wall $(echo "($user + $sys) * 1000" | bc)" >"$scratch/curl-$1"
}
# ratio DIRECTION CAIRNBOX_LINE: Cairnbox against curl, wall time and CPU.
ratio() {
    read -r wall cpu <"$scratch/curl-$1"
    ours_ms=$(sed -n "s/.*: \([0-9.]*\) ms, [0-9]* failed.*/\1/p" <<<"$2")
    ours_cpu=$(sed -n "s/.*process CPU \([0-9.]*\) ms.*/\1/p" <<<"$2")
    echo "$1 Cairnbox / curl: wall $(echo "scale=3; $ours_ms / 1000 / $wall" | bc), CPU $(echo "scale=3; $ours_cpu / $cpu" | bc)"
}

echo "== the upload call for $WALK_FILES files =="
"$BENCH" enqueue "$scratch/walk" "folder-walk-$suffix"
echo "== $FILES files of 1 KiB, moto on loopback =="
echo "-- Cairnbox upload"
up=$("$BENCH" upload "$scratch/files" "folder-cairnbox-$suffix" | tee /dev/stderr | tail -1)
curl_config up "$scratch/files" "folder-curl-$suffix" >"$scratch/curl-up.cfg"
curl_timed up "$scratch/curl-up.cfg"
ratio up "$up"
echo "aws s3 cp --recursive upload: $(seconds "$aws" --endpoint-url "$endpoint" s3 cp --quiet --recursive "$scratch/files" "s3://folder-aws-$suffix/files") s"
echo "rclone copy upload: $(seconds env -u AWS_CA_BUNDLE rclone copy "$scratch/files" "moto:folder-rclone-$suffix/files") s"

echo "-- Cairnbox download"
mkdir -p "$scratch/down-cairnbox" "$scratch/down-aws" "$scratch/down-rclone"
down=$("$BENCH" download "folder-cairnbox-$suffix" files/ "$scratch/down-cairnbox" "$FILES" | tee /dev/stderr | tail -1)
curl_config down "$scratch/files" "folder-curl-$suffix" "$scratch/down-curl/files" >"$scratch/curl-down.cfg"
curl_timed down "$scratch/curl-down.cfg"
ratio down "$down"
echo "aws s3 cp --recursive download: $(seconds "$aws" --endpoint-url "$endpoint" s3 cp --quiet --recursive "s3://folder-aws-$suffix/files" "$scratch/down-aws/files") s"
echo "rclone copy download: $(seconds env -u AWS_CA_BUNDLE rclone copy "moto:folder-rclone-$suffix/files" "$scratch/down-rclone/files") s"
diff -r "$scratch/files" "$scratch/down-cairnbox/files" >/dev/null && echo "Cairnbox download matches the source"
'
