#!/bin/sh
# Builds everything and runs every test, side by side, then ends with a
# short summary: how many passed, failed and were skipped, and the names of
# the failed ones.  Installs the Debian packages first where it may.
# Exit status 0 when no test failed.
set -e
. "$(dirname "$0")/common.sh"
sh scripts/install-packages.sh
configure
build
results="$BUILD/Testing/test-results.xml"
rm -f "$results"
progress=""
[ -t 1 ] && progress="--progress"  # one line that updates, on a terminal
started=$(date +%s)
status=0
ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure $progress --output-junit "$PWD/$results" ||
    status=$?
seconds=$(( $(date +%s) - started ))
echo
python3 - "$results" "$seconds" "$BUILD" <<'PYTHON' || { echo "dravik tests: no results ($status)"; exit 1; }
import sys, xml.etree.ElementTree as tree
results, seconds, build = sys.argv[1:4]
suite = tree.parse(results).getroot()
cases = suite.findall("testcase")
failed = [c.get("name") for c in cases if c.find("failure") is not None or c.find("error") is not None]
skipped = [c.get("name") for c in cases if c.find("skipped") is not None and c.get("name") not in failed]
passed = len(cases) - len(failed) - len(skipped)
line = f"{passed} passed, {len(failed)} failed, {len(skipped)} skipped in {seconds} s"
print("-" * 78)
if failed:
    print(f"dravik tests: FAILED: {line}")
    for name in failed[:20]:
        print(f"  {name if len(name) <= 76 else name[:73] + '...'}")
    if len(failed) > 20:
        print(f"  and {len(failed) - 20} more")
    print(f"  (their output is above, and in {build}/Testing/Temporary/LastTest.log)")
else:
    print(f"dravik tests: PASSED: {line}")
PYTHON
exit $status
