#!/usr/bin/env bash
# Uploads a folder of many small files to moto and downloads it again with the browser model
# (bench_browsermodel, through the transfer queue), aws CLI v2 (s3 cp --recursive) and rclone
# (copy), in one run on the same moto, and prints each one's wall time. The upload call of the
# browser model (folder walk and queueing, on the GUI thread) is also timed for WALK_FILES files.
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

seconds() { local start=$(date +%s.%N); "$@" >/dev/null; echo "$(date +%s.%N) - $start" | bc; }

echo "== the upload call for $WALK_FILES files =="
"$BENCH" enqueue "$scratch/walk" "folder-walk-$suffix"
echo "== $FILES files of 1 KiB, moto on loopback =="
echo "-- Cairnbox upload"
"$BENCH" upload "$scratch/files" "folder-cairnbox-$suffix"
echo "aws s3 cp --recursive upload: $(seconds "$aws" --endpoint-url "$endpoint" s3 cp --quiet --recursive "$scratch/files" "s3://folder-aws-$suffix/files") s"
echo "rclone copy upload: $(seconds env -u AWS_CA_BUNDLE rclone copy "$scratch/files" "moto:folder-rclone-$suffix/files") s"

echo "-- Cairnbox download"
mkdir -p "$scratch/down-cairnbox" "$scratch/down-aws" "$scratch/down-rclone"
"$BENCH" download "folder-cairnbox-$suffix" files/ "$scratch/down-cairnbox"
echo "aws s3 cp --recursive download: $(seconds "$aws" --endpoint-url "$endpoint" s3 cp --quiet --recursive "s3://folder-aws-$suffix/files" "$scratch/down-aws/files") s"
echo "rclone copy download: $(seconds env -u AWS_CA_BUNDLE rclone copy "moto:folder-rclone-$suffix/files" "$scratch/down-rclone/files") s"
diff -r "$scratch/files" "$scratch/down-cairnbox/files" >/dev/null && echo "Cairnbox download matches the source"
'
