#!/usr/bin/env bash
# Lists 10,000 keys from a local moto server with Cairnbox's client and with aws CLI v2
# (s3api list-objects-v2, which pages the same way), several runs each, and prints the ratio.
#   bench/listing-vs-aws.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/../tests/support/moto-python.sh"
build=${1:?usage: bench/listing-vs-aws.sh BUILD_DIR}
aws=/usr/bin/aws # Debian's v2; an older v1 may come first on PATH
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m moto.server -H 127.0.0.1 -p "$port" >/dev/null 2>&1 &
moto=$!
trap 'kill $moto' EXIT
until curl -s -o /dev/null "http://127.0.0.1:$port/moto-api/"; do sleep 0.1; done

endpoint=http://127.0.0.1:$port
"$build/bench/bench_listing" "$endpoint" bench --seed 10000

export AWS_ACCESS_KEY_ID=bench AWS_SECRET_ACCESS_KEY=bench AWS_DEFAULT_REGION=us-east-1
now() { date +%s%N; }
runs=5
ours=0 theirs=0
for _ in $(seq $runs); do
    t=$(now); "$build/bench/bench_listing" "$endpoint" bench >/dev/null; ours=$((ours + $(now) - t))
    t=$(now)
    "$aws" --endpoint-url "$endpoint" s3api list-objects-v2 --bucket bench --query 'length(Contents)' >/dev/null
    theirs=$((theirs + $(now) - t))
done
echo "Cairnbox client: $((ours / runs / 1000000)) ms per full listing of 10000 keys"
echo "aws CLI v2:      $((theirs / runs / 1000000)) ms per full listing of 10000 keys"
python3 -c "print(f'ratio Cairnbox / aws: {$ours / $theirs:.2f}')"
